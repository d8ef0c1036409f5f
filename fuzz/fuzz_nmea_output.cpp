// Arbitrary receiver payloads decoded and turned into NMEA sentences: every sentence
// must keep the 82-character limit and carry a checksum that matches its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "protocol/dispatch.h"
#include "protocol/nmea_output.h"
#include "protocol/nmea_sentences.h"
#include "protocol/receive_hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 256) return 0;
  // The first byte picks the software generation, which changes how fixes are read.
  const int generation = data[0] % 4 - 1;
  MessageRecord record;
  ProgramState state;
  state.RxSoftwareGeneration = generation;
  NullReceiveHooks hooks;
  DispatchBinary(record, data + 1, static_cast<int>(size - 1), nullptr, state, hooks);
  for (const std::string& sentence : NmeaSentencesFor(record, generation)) {
    if (sentence.size() > 82 || !NmeaChecksumValid(sentence.data(), sentence.size())) std::abort();
  }
  return 0;
}
