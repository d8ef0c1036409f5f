// The map view's status bar: "Clear" and "Center" buttons and the fields of the latest
// solution. Placed from a dialog-unit template, but every column is made wide enough
// for the widest text it can show in the font in use, so no value loses its sign or
// its first digits and no label runs into its neighbour.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class MapStatusWidget : public QWidget {
 public:
  // The changing fields, in the order of their object names.
  enum Field {
    kTime,
    kWeek,
    kFix,
    kDop,
    kMode,
    kCount,
    kSatellites,
    kLatitude,
    kLongitude,
    kAltitude,
    kHeading,
    kSpeed,
    kFields
  };

  explicit MapStatusWidget(QWidget* parent = nullptr);

  QLabel* field(int index) const { return fields_[index]; }
  QPushButton* clearButton() const { return clear_; }
  QPushButton* centerButton() const { return center_; }

  // The widest text a field can show, digits set to the font's widest digit.
  static QString WidestText(int field, const QFontMetrics& metrics);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void LayOut();

  QPushButton* clear_ = nullptr;
  QPushButton* center_ = nullptr;
  QLabel* fields_[kFields] = {};
  QList<QLabel*> fixedLabels_;
  bool built_ = false;
};
