// The simulated receiver's side of the link: whatever a host writes goes through its
// deframer, every command into its handler, and the same bytes into the flash loader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command_deframer.h"
#include "command_handler.h"
#include "firmware_mode.h"

namespace {
class HandlingSink : public CommandSink {
 public:
  explicit HandlingSink(CommandHandler& handler) : handler_(handler) {}
  void OnCommand(const std::vector<uint8_t>& payload) override { handler_.Handle(payload); }
  void OnSentence(const std::string&) override {}
  void OnBadChecksum() override {}

 private:
  CommandHandler& handler_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReceiverSettings settings;
  CommandHandler handler(settings);
  HandlingSink sink(handler);
  CommandDeframer deframer;
  deframer.Receive(data, size, sink);
  // Commands are also fed whole, as the deframer would hand them over.
  if (size > 0) handler.Handle(std::vector<uint8_t>(data, data + size));
  FirmwareMode loader(FirmwareMode::Replies{});
  loader.Receive(data, size);
  return 0;
}
