// Pieces several command dialogs build alike: their "Send"/"Cancel" buttons and a box
// of exclusive mode buttons.
#pragma once

#include <QString>
#include <initializer_list>

class QBoxLayout;
class QDialog;
class QGroupBox;
class QPushButton;
class QRadioButton;

class DialogParts {
 public:
  // A button row at the foot of `layout`: "Send" (object name "sendButton", the
  // default) accepts, "Cancel" ("cancelButton") rejects. Returns "Send".
  static QPushButton* AddSendCancelRow(QDialog* dialog, QBoxLayout* layout);
  // The same two buttons stacked in a column beside the controls, pushed to the top.
  static QPushButton* AddSendCancelColumn(QDialog* dialog, QBoxLayout* layout);
  // A group box of radio buttons, one a line, exclusive among themselves with ids 0, 1,
  // … in the order of `names`; added to `layout`, the buttons stored in `buttons`.
  static QGroupBox* AddRadioColumn(QDialog* dialog, QBoxLayout* layout, const QString& title,
                                   std::initializer_list<const char*> names,
                                   QRadioButton** buttons);
};
