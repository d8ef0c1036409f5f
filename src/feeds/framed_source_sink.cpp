/*
 * Each recovered frame or text line is decoded into the source's record and copied to the owning
 * feed. It then arms the notice flag and runs the subclass hook. Each chunk raises a data-activity
 * notice.
 */
#include "feeds/framed_source_sink.h"

#include "feeds/feed.h"
#include "platform/app_services.h"
#include "protocol/dispatch.h"
#include "protocol/program_state.h"

void FramedSourceSink::OnChunk() {
  context_.services.NotifyDocuments(kDataActivity, nullptr);
}

void FramedSourceSink::OnFrame(const uint8_t* payload, int n) {
  DispatchBinary(source_.record, payload, n, port_, context_.state, context_.hooks);
  source_.owner->TakeRecord(&source_.record);
  context_.state.noticeArmed = 1;
  AfterDelivery();
}

void FramedSourceSink::OnLine(const uint8_t* line, int n) {
  DispatchText(source_.record, line, n, context_.state, context_.hooks);
  source_.owner->TakeRecord(&source_.record);
  context_.state.noticeArmed = 1;
  AfterDelivery();
}

void FramedSourceSink::OnChecksumError() {
  // Counts the dropped frame for the link indicator and writes the same line to both the log and
  // the trace.
  ++source_.owner->link.checksumErrors;
  context_.hooks.LogText("Comm: Checksum Error\n");
  context_.hooks.TraceText("Comm: Checksum Error\n");
}
