// Records every call the data path makes on the application shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app_services.h"
#include "protocol/message_record.h"

class FakeAppServices : public AppServices {
 public:
  struct Notification {
    int code;
    MessageRecord record;  // copy of what was passed, type 0 when none
    bool hadRecord;
  };
  struct Box {
    std::string text;
    int style;
  };
  std::vector<Notification> notifications;
  std::vector<int> posted;
  std::vector<int> sent;
  std::vector<Box> boxes;          // MessageBox calls
  std::vector<Box> oneShotBoxes;   // ShowOneShotMessage calls that reached the screen
  int oneShotRequests = 0;
  int titleUpdates = 0;
  std::vector<int> busyWaits;
  int nextAnswer = kAnswerOk;
  // The gate of the one-shot box; point it at the program state under test.
  int* noticeArmed = nullptr;
  // Called from NotifyDocuments, e.g. to let a document react synchronously.
  std::function<void(int, const MessageRecord*)> onNotify;
  bool keepRecords = true;

  void NotifyDocuments(int code, const MessageRecord* record) override {
    Notification n{code, {}, record != nullptr};
    if (record && keepRecords) n.record = *record;
    notifications.push_back(n);
    if (onNotify) onNotify(code, record);
  }
  void PostToMainFrame(int message, intptr_t, intptr_t) override { posted.push_back(message); }
  intptr_t SendToMainFrame(int message, intptr_t, intptr_t) override {
    sent.push_back(message);
    return 0;
  }
  int MessageBox(const std::string& text, int style) override {
    boxes.push_back({text, style});
    return nextAnswer;
  }
  void ShowOneShotMessage(const std::string& text, int style) override {
    ++oneShotRequests;
    if (noticeArmed) {
      if (!*noticeArmed) return;
      *noticeArmed = 0;
    }
    oneShotBoxes.push_back({text, style});
  }
  void UpdateTitle() override { ++titleUpdates; }
  void BusyWait(int ms) override { busyWaits.push_back(ms); }
  void SelectTargetSoftware() override {
    ++targetSelections;
    if (onSelectTarget) onSelectTarget();
  }
  int targetSelections = 0;
  std::function<void()> onSelectTarget;

  int CountNotifications(int code) const {
    int n = 0;
    for (const auto& x : notifications) n += x.code == code;
    return n;
  }
};
