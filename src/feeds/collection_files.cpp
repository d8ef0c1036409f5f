/*
 * Arms an almanac or ephemeris save by storing the chosen path in the shared program state and
 * polling the receiver. When the completion arrives, it writes the pending file and reports the
 * outcome to the user. The pending path in the state is the only link between the poll and its
 * completion.
 */
#include "feeds/collection_files.h"

#include "document/almanac_files.h"
#include "feeds/feed_context.h"
#include "feeds/receiver_commands.h"
#include "platform/app_services.h"
#include "protocol/program_state.h"

CollectionFiles::CollectionFiles(ReceiverCommands& commands, FeedContext& context,
                                 const Clock& clock)
    : commands_(commands), context_(context), clock_(clock) {}

void CollectionFiles::PollAlmanacWithSave(const std::string& path) {
  if (path.empty()) return;
  context_.state.pendingAlmanacFile = path;
  commands_.PollAlmanac();
}

void CollectionFiles::PollEphemerisWithSave(const std::string& path) {
  if (path.empty()) return;
  context_.state.pendingEphemerisFile = path;
  commands_.PollEphemeris();
}

void CollectionFiles::OnAlmanacComplete() {
  // A second completion queued behind the one that wrote the file has nothing to do.
  if (context_.state.pendingAlmanacFile.empty()) return;
  // The path is copied before the write, which may clear the pending name, so the notice can still
  // show where the file went.
  const std::string path = context_.state.pendingAlmanacFile;
  const std::string error = WritePendingAlmanacFile(context_.state, clock_);
  if (!error.empty()) {
    context_.services.MessageBox(error, kBoxOk | kBoxIconExclamation);
    return;
  }
  context_.services.ShowOneShotMessage(AlmanacWrittenNotice(path), kBoxOk | kBoxIconInformation);
}

void CollectionFiles::OnEphemerisComplete() {
  // This follows the same flow as the almanac: with no pending name there is nothing to write.
  if (context_.state.pendingEphemerisFile.empty()) return;
  const std::string path = context_.state.pendingEphemerisFile;
  const std::string error = WritePendingEphemerisFile(context_.state, clock_);
  if (!error.empty()) {
    context_.services.MessageBox(error, kBoxOk | kBoxIconExclamation);
    return;
  }
  context_.services.ShowOneShotMessage(EphemerisWrittenNotice(path), kBoxOk | kBoxIconInformation);
}
