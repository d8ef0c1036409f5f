// Services of the application shell that the data path and the document call. The Qt
// program implements them over its main frame; tests use a fake that records calls.
#pragma once

#include <cstdint>
#include <string>

struct MessageRecord;

// Private window messages between the parts (WM_USER = 1024).
enum WindowMessage {
  kNewRecord = 1027,
  kDocumentClosed = 1028,
  kPreferencesSaved = 1029,
  kMeasuredSourceEnded = 1030,  // WM_USER+6
  kSettingsSaved = 1033,        // WM_USER+9
  kDataActivity = 1034,         // WM_USER+10
  kAlmanacComplete = 1039,      // WM_USER+15
  kEphemerisComplete = 1040,    // WM_USER+16
};

enum MessageBoxStyle {
  kBoxOk = 0x0,
  kBoxOkCancel = 0x1,
  kBoxYesNoCancel = 0x3,
  kBoxYesNo = 0x4,
  kBoxIconStop = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconExclamation = 0x30,
  kBoxIconInformation = 0x40,
};

enum MessageBoxAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

class AppServices {
 public:
  virtual ~AppServices() = default;
  // Calls the notification handler of every open document.
  virtual void NotifyDocuments(int code, const MessageRecord* record) = 0;
  // Queued to the main frame, handled later.
  virtual void PostToMainFrame(int message, intptr_t wparam = 0, intptr_t lparam = 0) = 0;
  // Handled by the main frame before the call returns.
  virtual intptr_t SendToMainFrame(int message, intptr_t wparam = 0, intptr_t lparam = 0) = 0;
  // Modal box captioned "Corvane Demo"; returns a MessageBoxAnswer.
  virtual int MessageBox(const std::string& text, int style) = 0;
  // Shown only when no one-shot box is up and the notice is armed.
  virtual void ShowOneShotMessage(const std::string& text, int style) = 0;
  virtual void UpdateTitle() = 0;
  // Returns after at least ms milliseconds, processing no window messages.
  virtual void BusyWait(int ms) = 0;
  // The modal "Selection of Target Receiver Software" dialog: sets the receiver
  // software generation and the auto-detection flag of the program state.
  virtual void SelectTargetSoftware() = 0;
};
