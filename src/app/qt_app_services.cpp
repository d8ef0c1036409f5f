/*
 * Routes the shell's service calls to the main frame and the program core, which Attach supplies.
 * Every method checks for a missing frame or core and then does nothing or returns 0. MessageBox
 * is also the path for ShowOneShotMessage. Two flags stop nested re-entry while a modal window
 * runs its own event loop: oneShotOnScreen_ for the one-shot box and the core's
 * targetSelectionShowing for the receiver software dialog.
 */
#include "app/qt_app_services.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include "app/main_frame.h"
#include "app/target_software_dialog.h"
#include "feeds/feed_doc.h"
#include "feeds/program_core.h"
#include "platform/busy_wait.h"
#include "platform/one_shot_message.h"
#include "platform/title_text.h"

void QtAppServices::NotifyDocuments(int code, const MessageRecord* record) {
  if (frame_ && frame_->document()) frame_->document()->OnNotify(code, record);
}

void QtAppServices::PostToMainFrame(int message, intptr_t wparam, intptr_t lparam) {
  if (!frame_) return;
  // The QPointer is captured instead of the raw pointer, so a frame destroyed before the queued
  // call runs is skipped.
  QPointer<CMainFrame> frame(frame_);
  QMetaObject::invokeMethod(
      frame_,
      [frame, message, wparam, lparam] {
        if (frame) frame->OnWindowMessage(message, wparam, lparam);
      },
      Qt::QueuedConnection);
}

intptr_t QtAppServices::SendToMainFrame(int message, intptr_t wparam, intptr_t lparam) {
  return frame_ ? frame_->OnWindowMessage(message, wparam, lparam) : 0;
}

int QtAppServices::MessageBox(const std::string& text, int style) {
  // When a test installs a hook, no box is built and the hook's answer is returned directly.
  if (boxHook) return boxHook(text, style);
  QMessageBox box(frame_);
  box.setWindowTitle(QStringLiteral("Corvane Demo"));
  box.setText(QString::fromStdString(text));
  // The high four bits of style select the icon and the low four select the buttons. An unmatched
  // icon shows none, and unmatched buttons fall back to a lone OK.
  switch (style & 0xF0) {
    case kBoxIconStop:
      box.setIcon(QMessageBox::Critical);
      break;
    case kBoxIconQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case kBoxIconExclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case kBoxIconInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  switch (style & 0x0F) {
    case kBoxOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case kBoxYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case kBoxYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  // Any result that is not Yes, No or Cancel, including OK, is reported as kAnswerOk.
  switch (box.exec()) {
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    case QMessageBox::Cancel:
      return kAnswerCancel;
    default:
      return kAnswerOk;
  }
}

void QtAppServices::ShowOneShotMessage(const std::string& text, int style) {
  if (!core_ || !ShouldShowOneShot(core_->state.noticeArmed, oneShotOnScreen_)) return;
  // Stays true for as long as the modal box is open, so a nested request made from its event loop
  // sees it through ShouldShowOneShot.
  oneShotOnScreen_ = true;
  MessageBox(text, style);
  oneShotOnScreen_ = false;
}

void QtAppServices::UpdateTitle() {
  if (!frame_ || !core_) return;
  const MessageLog& log = core_->log;
  frame_->setWindowTitle(QString::fromStdString(
      MainWindowTitle(profile_, log.IsOpen(), log.OpenTime(), log.OpenDate())));
}

void QtAppServices::BusyWait(int ms) {
  ::BusyWait(clock_, ms);
}

void QtAppServices::SelectTargetSoftware() {
  if (!core_ || core_->state.targetSelectionShowing) return;
  CTargetSoftwareDialog dialog(core_->state, frame_);
  // Set before the modal run and cleared after it, so a call arriving during exec returns at the
  // check above instead of opening a second dialog.
  core_->state.targetSelectionShowing = true;
  if (frame_) {
    frame_->ExecDialog(dialog);
  } else {
    dialog.exec();
  }
  core_->state.targetSelectionShowing = false;
}
