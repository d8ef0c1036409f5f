// corvane-log as a child process with its output and errors in files.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

inline const std::string& LogBinary() {
  static const std::string path = std::string(CORVANE_BIN_DIR) + "/corvane-log";
  return path;
}

class LogChild {
 public:
  // `beforeExec` runs in the child (limits, signal dispositions) just before exec.
  LogChild(const std::vector<std::string>& args, const std::string& out, const std::string& err,
           const std::function<void()>& beforeExec = {}) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
      if (beforeExec) beforeExec();
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(LogBinary().c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(LogBinary().c_str(), argv.data());
      _exit(127);
    }
  }
  ~LogChild() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  LogChild(const LogChild&) = delete;
  LogChild& operator=(const LogChild&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int sig) { kill(pid_, sig); }
  // The exit code, -2 when a signal ended it, or -1 when it did not end in time (it is
  // then left to the destructor).
  int Wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

// Polls `done` every few milliseconds until it holds or `timeoutMs` passes.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
