/*
 * Default behaviour of data sources and feeds: opening a replay file, with messages to the user on
 * failure, and a feed that stops its source and copies in the records it is handed.
 */
#include "feeds/feed.h"

#include "platform/app_services.h"

#include <system_error>

int CDataSource::Open(int newMode, const std::string& newName) {
  mode = newMode;
  if (!newName.empty()) name = newName;
  return 1;
}

std::FILE* CDataSource::OpenReplayFile(const char* fileMode) {
  // Set before the attempt and cleared on failure, so open stays 1 only for a file that opened.
  open = 1;
  std::FILE* file = std::fopen(name.c_str(), fileMode);
  if (!file) {
    context_.services.MessageBox("Source file could not be opened: " + name, kBoxIconExclamation);
    open = 0;
  }
  return file;
}

void CDataSource::ReplayReadFailed(int error) {
  context_.services.MessageBox(
      "Source file could not be read: " + name + "\n" + std::system_category().message(error),
      kBoxIconExclamation);
}

CFeed::~CFeed() {
  if (source) source->Stop();
}

int CFeed::Close() {
  if (source) source->Stop();
  return 1;
}

int CFeed::TakeRecord(const MessageRecord* incoming) {
  // A source decoding straight into the feed's own record needs no copy; null leaves the copy
  // unchanged.
  if (incoming && incoming != &record) record = *incoming;
  return 0;
}

void CFeed::RestartSource() {
  if (source) source->Restart();
}
