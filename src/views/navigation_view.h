// The latest measured navigation solution, field by field: ECEF position and velocity,
// latitude, longitude and altitude, mode, DOP, validation, week, time and the
// satellites used in the fix.
#pragma once

#include <cstdint>
#include <string>

#include "views/feed_view.h"
#include "views/paint_throttle.h"

class QLabel;
class ValueBoxWidget;

class CNavigationView : public CFeedView {
 public:
  static constexpr const char* kTitle = "Measured Navigation Message View";
  static constexpr const char* kPlacementKey = "NavMsgView";

  CNavigationView(ProgramCore& core, QWidget* parent = nullptr);

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  QSize DefaultFrameSize() const override;

 private:
  enum Field {
    kX,
    kY,
    kZ,
    kVelocityX,
    kVelocityY,
    kVelocityZ,
    kLatitude,
    kLongitude,
    kAltitude,
    kMode,
    kWeek,
    kDop,
    kFix,
    kTime,
    kSatellitesUsed,
    kFieldCount,
  };

  void AddLabel(const char* text, int x, int y, int w, int h);
  ValueBoxWidget* AddEdit(const char* name, int x, int y, int w, int h, bool right);
  void Show(Field field, const char* text);
  void ShowValues();

  ValueBoxWidget* edits_[kFieldCount] = {};
  QLabel* satelliteList_ = nullptr;
  PaintThrottle throttle_{this};

  // The values last shown.
  int32_t x_ = 0, y_ = 0, z_ = 0;
  float velocity_[3] = {};
  double latitude_ = 0, longitude_ = 0, altitude_ = 0;
  uint8_t mode_ = 0, flags_ = 0;
  float dop_ = 0;
  uint16_t week_ = 0;
  double time_ = 0;
  int satellitesUsed_ = 0;
  std::string satellites_;
  bool updated_ = false;
};
