// The feed of what the receiver reports: it picks its source from the settings, copies
// every record, logs it and tells the document unless the display is paused.
#pragma once

#include "document/data_source_settings.h"
#include "feeds/feed.h"

class CMeasuredFeed : public CFeed {
 public:
  using CFeed::CFeed;

  int Open() override;
  int Close() override;
  int TakeRecord(const MessageRecord* record) override;

  // The serial source, when the settings say the receiver is on a serial port and the
  // port is open; what every receiver command needs first.
  class CSerialSource* CommandPort();
  // Message 132: the receiver answers with its software version.
  void PollSoftwareVersion();

  // Reloaded on every Open.
  DataSourceSettings settings;
};
