// corvane-sim as a child process, for the tests that talk to it: its first line of
// output is the device path, its notes on stderr go to a file.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

inline std::string SimBinary() {
  return std::string(CORVANE_BIN_DIR) + "/corvane-sim";
}

class SimChild {
 public:
  // `notesFile` takes the child's stderr; the device path is waited for up to
  // `pathTimeoutMs`.
  SimChild(std::vector<std::string> args, const std::string& notesFile, int pathTimeoutMs) {
    const std::string binary = SimBinary();
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, notesFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
    if (pid_ > 0) {
      bool whole = false;
      std::string line = ReadLine(pathTimeoutMs, &whole);
      if (whole) path_ = line;
    }
  }
  ~SimChild() {
    Stop();
    if (out_ >= 0) close(out_);
  }
  SimChild(const SimChild&) = delete;
  SimChild& operator=(const SimChild&) = delete;

  // Empty when the child printed no whole first line in time.
  const std::string& path() const { return path_; }

  // A further line of output (a new device path after an unplug without --link), or
  // what came of it before the timeout or the end of the output; `whole` tells which.
  std::string ReadLine(int timeoutMs, bool* whole = nullptr) {
    using Steady = std::chrono::steady_clock;
    if (whole) *whole = false;
    std::string line;
    const auto end = Steady::now() + std::chrono::milliseconds(timeoutMs);
    while (Steady::now() < end) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      if (read(out_, &c, 1) != 1) break;
      if (c == '\n') {
        if (whole) *whole = true;
        return line;
      }
      line.push_back(c);
    }
    return line;
  }

  // True once the child has ended (it is then reaped).
  bool Exited() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  void Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  // Waits for the child to end by itself; its exit status, or -1.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    Wait();
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string path_;
};
