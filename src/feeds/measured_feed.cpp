/*
 * Runs the measured feed. Open builds one data source from freshly loaded settings and starts it,
 * and the source hands each record back through TakeRecord. A null record there ends the feed.
 * When Open built a serial source, that source also serves as the command port that receiver
 * commands write to.
 */
#include "feeds/measured_feed.h"

#include "document/message_log.h"
#include "feeds/binary_file_source.h"
#include "feeds/random_source.h"
#include "feeds/record_taps.h"
#include "feeds/serial_source.h"
#include "feeds/text_file_source.h"
#include "platform/app_services.h"
#include "protocol/program_state.h"

int CMeasuredFeed::Open() {
  settings.LoadDataSources(context_.profile, context_.state.developerOptions != 0);
  source.reset();
  link = LinkCounters{};
  // DataSource 0 means generated data, whatever MeasSource says. Otherwise MeasSource 0 picks a
  // file source and 1 picks the serial port.
  if (settings.DataSource == 0) {
    source = std::make_unique<CRandomSource>(this, context_);
  } else if (settings.MeasSource == 0) {
    if (settings.MeasBFileType == "CSV")
      source = std::make_unique<CTextFileSource>(this, context_, settings.MeasBFileName);
    else
      source = std::make_unique<CBinaryFileSource>(this, context_, settings.MeasBFileName);
  } else if (settings.MeasSource == 1) {
    source = std::make_unique<CSerialSource>(this, context_, settings.MeasSerialPort,
                                             settings.MeasSerialBaud, context_.serialReceiver);
  } else {
    // The old source was already discarded above, so this leaves the feed with none, and the title
    // is not updated.
    context_.services.MessageBox("Error: for measured data, check either file or serial",
                                 kBoxIconExclamation);
    return 0;
  }
  // A source that fails to open is dropped, so Open returns 0 and CommandPort finds nothing.
  if (source->Open(kModeSelfPaced, ""))
    source->Start();
  else
    source.reset();
  context_.services.UpdateTitle();
  return source ? 1 : 0;
}

int CMeasuredFeed::Close() {
  if (source) source->Stop();
  source.reset();
  return 1;
}

int CMeasuredFeed::TakeRecord(const MessageRecord* incoming) {
  if (!incoming) {
    // The source is destroyed here, possibly from inside its own timer tick.
    Close();
    context_.services.NotifyDocuments(kMeasuredSourceEnded, nullptr);
    return 0;
  }
  ++link.records;
  // Only the section of the record's type holds data: copy that, not the whole record.
  if (incoming != &record) record.CopyCurrentFrom(*incoming);
  context_.log.WriteMessage(record);
  if (context_.recordTaps) context_.recordTaps->Take(record, context_.state);
  // The log and the taps above run even while paused; only the document notice is skipped.
  if (!paused) context_.services.NotifyDocuments(kNewRecord, &record);
  return 1;
}

CSerialSource* CMeasuredFeed::CommandPort() {
  // Settings are reloaded on each call. If they have moved away from the serial port since Open,
  // commands stop at once, even though the serial source is still running.
  settings.LoadDataSources(context_.profile, context_.state.developerOptions != 0);
  if (settings.MeasSource != 1) return nullptr;
  auto* serial = dynamic_cast<CSerialSource*>(source.get());
  return serial && serial->port.IsOpen() ? serial : nullptr;
}

void CMeasuredFeed::PollSoftwareVersion() {
  if (CSerialSource* serial = CommandPort()) {
    const uint8_t poll[] = {0x84, 0x00};
    serial->SendBinaryMessage(poll, sizeof poll);
  }
}
