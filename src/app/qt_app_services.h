// The shell's services over the main frame: the document broadcast, posted (queued)
// and sent (direct) window messages, message boxes captioned "Corvane Demo", the
// one-shot box, the title, the busy wait and the receiver software dialog.
#pragma once

#include <functional>

#include "platform/app_services.h"

class CMainFrame;
class Clock;
class Profile;
class ProgramCore;

class QtAppServices : public AppServices {
 public:
  QtAppServices(Profile& profile, const Clock& clock) : profile_(profile), clock_(clock) {}
  // Both set once the program core and the main frame exist.
  void Attach(ProgramCore* core, CMainFrame* frame) {
    core_ = core;
    frame_ = frame;
  }

  void NotifyDocuments(int code, const MessageRecord* record) override;
  void PostToMainFrame(int message, intptr_t wparam = 0, intptr_t lparam = 0) override;
  intptr_t SendToMainFrame(int message, intptr_t wparam = 0, intptr_t lparam = 0) override;
  int MessageBox(const std::string& text, int style) override;
  void ShowOneShotMessage(const std::string& text, int style) override;
  void UpdateTitle() override;
  void BusyWait(int ms) override;
  void SelectTargetSoftware() override;

  // Tests answer boxes here instead of on screen; returns a MessageBoxAnswer.
  std::function<int(const std::string& text, int style)> boxHook;
  bool OneShotBoxOnScreen() const { return oneShotOnScreen_; }

 private:
  Profile& profile_;
  const Clock& clock_;
  ProgramCore* core_ = nullptr;
  CMainFrame* frame_ = nullptr;
  bool oneShotOnScreen_ = false;
};
