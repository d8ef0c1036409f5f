#include "feeds/feed.h"

int CDataSource::Open(int newMode, const std::string& newName) {
  mode = newMode;
  if (!newName.empty()) name = newName;
  return 1;
}

CFeed::~CFeed() {
  if (source) source->Stop();
}

int CFeed::Close() {
  if (source) source->Stop();
  return 1;
}

int CFeed::TakeRecord(const MessageRecord* incoming) {
  if (incoming && incoming != &record) record = *incoming;
  return 0;
}

void CFeed::RestartSource() {
  if (source) source->Restart();
}
