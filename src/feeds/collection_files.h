// Saving the receiver's almanac and ephemeris: a poll armed with the file the
// collection is to be written to, and the writing once satellite 32 has arrived.
#pragma once

#include <string>

class Clock;
class ReceiverCommands;
struct FeedContext;

class CollectionFiles {
 public:
  CollectionFiles(ReceiverCommands& commands, FeedContext& context, const Clock& clock);

  // `path` is what the save dialog gave; empty (cancelled) stores and sends nothing.
  // A new poll while one is pending replaces the name.
  void PollAlmanacWithSave(const std::string& path);
  void PollEphemerisWithSave(const std::string& path);
  // The main frame's reaction to 1039 and 1040: writes the pending file and tells
  // the user where, or why not (the name then stays for the next collection).
  void OnAlmanacComplete();
  void OnEphemerisComplete();

 private:
  ReceiverCommands& commands_;
  FeedContext& context_;
  const Clock& clock_;
};
