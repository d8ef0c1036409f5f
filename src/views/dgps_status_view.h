// The latest DGPS status: the correction source, the internal beacon receiver's state
// and up to twelve satellites with their corrections.
#pragma once

#include "views/feed_view.h"
#include "views/paint_throttle.h"

class ValueBoxWidget;

class CDgpsStatusView : public CFeedView {
 public:
  static constexpr const char* kTitle = "DGPS Status View";
  static constexpr const char* kPlacementKey = "DGPSStatusView";

  CDgpsStatusView(ProgramCore& core, QWidget* parent = nullptr);

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  QSize DefaultFrameSize() const override;

 private:
  enum Field {
    kSatellite0 = 0,    // 12 satellites
    kCorrection0 = 12,  // 12 corrections
    kSource = 24,
    kLocked,
    kFrequency,
    kBitRate,
    kMagnitude,
    kStrength,
    kSnr,
    kFieldCount,  // 31
  };

  void AddLabel(const char* text, int x, int y, int w, int h);
  void AddEdit(Field field, const QString& name, int x, int y, int w, int h);
  void Show(Field field, const char* text);
  void ShowAll(const char* text);

  ValueBoxWidget* edits_[kFieldCount] = {};
  PaintThrottle throttle_{this};
};
