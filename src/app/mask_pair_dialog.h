// The frame of the two mask dialogs: a tracking and a navigation value in one unit,
// the tracking one shown but not changeable (the receiver's is fixed), then "Send" and
// "Cancel". The dialogs fill the edits and read them back.
#pragma once

#include <QDialog>

class QLineEdit;

class CMaskPairDlg : public QDialog {
  Q_OBJECT

 protected:
  // `intro1` and `intro2`: the two lines above the edits.
  CMaskPairDlg(const QString& title, const QString& intro1, const QString& intro2,
               const QString& unit, QWidget* parent);

  QLineEdit* tracking_;
  QLineEdit* navigation_;
};
