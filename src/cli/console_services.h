// The shell services of the headless decoder: message boxes become lines on stderr.
#pragma once

#include <functional>
#include <string>

#include "platform/app_services.h"

struct ProgramState;

class ConsoleServices : public AppServices {
 public:
  explicit ConsoleServices(ProgramState* state = nullptr) : state_(state) {}
  void SetState(ProgramState* state) { state_ = state; }

  void NotifyDocuments(int code, const MessageRecord* record) override;
  void PostToMainFrame(int, intptr_t, intptr_t) override {}
  intptr_t SendToMainFrame(int, intptr_t, intptr_t) override { return 0; }
  int MessageBox(const std::string& text, int style) override;
  void ShowOneShotMessage(const std::string& text, int style) override;
  void UpdateTitle() override {}
  void BusyWait(int ms) override;
  // Without a user to ask, the generation stays as detected.
  void SelectTargetSoftware() override {}

  // Called with every record the measured feed delivers.
  std::function<void(const MessageRecord&)> onRecord;
  bool sourceEnded = false;
  int errors = 0;

 private:
  ProgramState* state_;
};
