#include "feeds/true_feed.h"

#include "document/data_source_settings.h"
#include "feeds/serial_source.h"
#include "feeds/text_file_source.h"
#include "protocol/gps_time.h"
#include "protocol/program_state.h"

namespace {
// Truth at or after a measured record by less than this (hundredths of a second) pairs.
constexpr long long kPairingWindow = 1000;

long long GpsTimeHundredths(const MessageRecord& r) {
  return static_cast<long long>(r.Week()) * kGpsWeekHundredths + r.Tow();
}
}  // namespace

int CTrueFeed::Open() {
  DataSourceSettings settings;
  settings.LoadDataSources(context_.profile, context_.state.developerOptions != 0);
  source.reset();
  pendingTruth = false;
  if (settings.TrueSource == 0) {
    source = std::make_unique<CTextFileSource>(this, context_, settings.TrueFileName);
  } else if (settings.TrueSource == 1) {
    source = std::make_unique<CSerialSource>(this, context_, settings.TrueSerialPort,
                                             settings.TrueSerialBaud,
                                             context_.truthSerialReceiver);
  } else {
    return 0;
  }
  // A truth file that cannot be opened has said so; its source stays and yields nothing.
  source->Open(kModePulled, "");
  source->Start();
  return 1;
}

const MessageRecord* CTrueFeed::MatchTrue(const MessageRecord& measured) {
  if (!source) return nullptr;
  for (;;) {
    if (!pendingTruth) {
      if (!source->ReadRecord()) return nullptr;
      pendingTruth = true;
    }
    const MessageRecord& truth = source->record;
    const bool typesPair = truth.type == measured.type || truth.type + 1 == measured.type;
    if (!typesPair && !truth.HasTime()) {
      pendingTruth = false;  // nothing would ever tell when it is stale
      continue;
    }
    // Without times on both sides there is nothing to compare; the truth record waits
    // for a measured record that has one.
    if (!truth.HasTime() || !measured.HasTime()) return nullptr;
    long long ahead = GpsTimeHundredths(truth) - GpsTimeHundredths(measured);
    if (!typesPair) {
      // Truth of another type (a position beside a measured tracker record) waits for
      // a measured record of its own type. A tracker's time may lie a little after the
      // fix of its epoch, so the truth goes only once the measured data is a whole
      // pairing window past it.
      if (ahead <= -kPairingWindow) {
        pendingTruth = false;
        continue;
      }
      return nullptr;
    }
    if (ahead < 0) {
      pendingTruth = false;  // behind the measured data: it can never match
      continue;
    }
    if (ahead >= kPairingWindow) return nullptr;  // ahead: kept for a later measured record
    pendingTruth = false;
    return &truth;
  }
}
