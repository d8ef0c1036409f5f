// Bulk transfers against corvane-sim: almanac and ephemeris saved to files and sent
// back, and a firmware upload of S-records made by the system's own tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "integration_rig.h"
#include "platform/posix_serial_port.h"
#include "upload/flash_transfer.h"

namespace integration {
namespace {

// The data lines of an almanac or ephemeris file: everything after the five header
// lines, without line ends.
std::vector<std::string> DataLines(const std::string& path) {
  std::istringstream in(TempDir::Read(path));
  std::vector<std::string> lines;
  std::string line;
  for (int i = 0; std::getline(in, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (i >= 5) lines.push_back(line);
  }
  return lines;
}

// A file in the program's own layout, written here from numbers of the test's choosing.
std::string CollectionFile(const std::vector<std::vector<long>>& rows) {
  std::string text = "//\n// Collection written by the test\n//\n//\n//\n";
  for (const auto& row : rows) {
    for (size_t k = 0; k < row.size(); ++k) text += (k ? ", " : "") + std::to_string(row[k]);
    text += "\n";
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  std::string line;
  for (int i = 0; std::getline(in, line); ++i) {
    if (i >= 5) rows.push_back(line);
  }
  return rows;
}

class IntegrationCollections : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fast enough that three full collections of each kind take a moment.
    ASSERT_TRUE(rig_.Start({"--baud", "115200"}, "115200")) << rig_.SimNotes();
    ASSERT_TRUE(rig_.PumpUntil([&] { return rig_.core->state.RxSoftwareGeneration == 2; }))
        << rig_.SimNotes();
  }

  // Polls with a save to `name`; the lines written, or none when nothing was written.
  std::vector<std::string> SaveAlmanac(const std::string& name) {
    const std::string path = rig_.dir.File(name);
    rig_.files->PollAlmanacWithSave(path);
    if (!rig_.PumpUntil([&] { return rig_.core->state.pendingAlmanacFile.empty(); })) return {};
    return DataLines(path);
  }
  std::vector<std::string> SaveEphemeris(const std::string& name) {
    const std::string path = rig_.dir.File(name);
    rig_.files->PollEphemerisWithSave(path);
    if (!rig_.PumpUntil([&] { return rig_.core->state.pendingEphemerisFile.empty(); })) return {};
    return DataLines(path);
  }
  // Sends a file and waits until the receiver acknowledged `count` messages `id`.
  bool Acknowledged(int id, size_t count, size_t mark) {
    return rig_.PumpUntil([&] {
      const std::vector<int> acks = rig_.Acks(mark);
      return static_cast<size_t>(std::count(acks.begin(), acks.end(), id)) >= count;
    });
  }

  LinkRig rig_;
};

TEST_F(IntegrationCollections, AlmanacSavedAndSentBackIsWhatTheReceiverHolds) {
  const std::vector<std::string> factory = SaveAlmanac("factory.alm");
  ASSERT_EQ(factory.size(), 32u) << rig_.SimNotes();

  // Other words, negative ones among them, from a file of the test's own.
  std::vector<std::vector<long>> rows;
  for (int sv = 1; sv <= kCollectionSatellites; ++sv) {
    std::vector<long> row;
    for (int k = 0; k < kAlmanacWords; ++k)
      row.push_back(static_cast<int16_t>((sv * 4099 + k * 257 + 12345) & 0xFFFF));
    rows.push_back(row);
  }
  const std::string changedText = CollectionFile(rows);
  size_t mark = rig_.Mark();
  rig_.commands->SendSetAlmanac(rig_.dir.Write("changed-in.alm", changedText));
  ASSERT_TRUE(Acknowledged(130, 1, mark)) << rig_.SimNotes();
  const std::vector<std::string> changed = SaveAlmanac("changed.alm");
  EXPECT_EQ(changed, Lines(changedText));
  EXPECT_NE(changed, factory);

  // The program's own file goes back word for word.
  mark = rig_.Mark();
  rig_.commands->SendSetAlmanac(rig_.dir.File("factory.alm"));
  ASSERT_TRUE(Acknowledged(130, 1, mark)) << rig_.SimNotes();
  EXPECT_EQ(SaveAlmanac("back.alm"), factory);
  EXPECT_TRUE(rig_.services.boxes.empty());
  EXPECT_EQ(rig_.hooks->checksumErrors, 0);
}

TEST_F(IntegrationCollections, EphemerisSavedAndSentBackIsWhatTheReceiverHolds) {
  const std::vector<std::string> factory = SaveEphemeris("factory.eph");
  ASSERT_EQ(factory.size(), 32u) << rig_.SimNotes();

  std::vector<std::vector<long>> rows;
  for (int sv = 1; sv <= kCollectionSatellites; ++sv) {
    std::vector<long> row{sv};  // the first word names the satellite
    for (int k = 1; k < kEphemerisWords; ++k) row.push_back((sv * 7919 + k * 131) & 0xFFFF);
    rows.push_back(row);
  }
  const std::string changedText = CollectionFile(rows);
  size_t mark = rig_.Mark();
  rig_.commands->SendSetEphemeris(rig_.dir.Write("changed-in.eph", changedText));
  ASSERT_TRUE(Acknowledged(149, 32, mark)) << rig_.SimNotes();
  const std::vector<std::string> changed = SaveEphemeris("changed.eph");
  EXPECT_EQ(changed, Lines(changedText));
  EXPECT_NE(changed, factory);

  mark = rig_.Mark();
  rig_.commands->SendSetEphemeris(rig_.dir.File("factory.eph"));
  ASSERT_TRUE(Acknowledged(149, 32, mark)) << rig_.SimNotes();
  EXPECT_EQ(SaveEphemeris("back.eph"), factory);
  EXPECT_TRUE(rig_.services.boxes.empty());
  EXPECT_EQ(rig_.hooks->checksumErrors, 0);
}

// A serial port that remembers every write and how many received bytes were still
// unread at that moment: a record sent while an old reply waits would be acknowledged
// by that reply.
class WatchedPort : public SerialPort {
 public:
  struct Sent {
    std::string bytes;
    int unreadBefore;
  };

  std::string Open(const std::string& name, int baud) override { return port_.Open(name, baud); }
  bool IsOpen() const override { return port_.IsOpen(); }
  void Close() override { port_.Close(); }
  int BytesWaitingIn() override { return port_.BytesWaitingIn(); }
  int BytesWaitingOut() override { return port_.BytesWaitingOut(); }
  int Read(uint8_t* buffer, size_t capacity) override { return port_.Read(buffer, capacity); }
  int Write(const uint8_t* bytes, size_t count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    writes_.push_back(
        {std::string(reinterpret_cast<const char*>(bytes), count), port_.BytesWaitingIn()});
    return port_.Write(bytes, count);
  }
  bool SetBreak(bool on) override { return port_.SetBreak(on); }
  void Purge() override { port_.Purge(); }
  bool SetBaud(int baud) override { return port_.SetBaud(baud); }

  std::vector<Sent> writes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
  }

 private:
  PosixSerialPort port_;
  std::mutex mutex_;
  std::vector<Sent> writes_;
};

// Runs a tool found on the PATH; its exit status, or -1 when it cannot be started.
int RunTool(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ToolAvailable(const std::string& tool) {
  return RunTool({tool, "--version"}) == 0;
}

// S-records of `image` made by `tool`, with the line ends chosen.
std::string MakeSRecords(const std::string& tool, const TempDir& dir, const std::string& name,
                         const std::vector<uint8_t>& image, const std::string& eol) {
  const std::string bin = dir.Write(name + ".bin", std::string(image.begin(), image.end()));
  const std::string raw = dir.File(name + ".raw");
  const int status = tool == "objcopy"
                         ? RunTool({"objcopy", "-I", "binary", "-O", "srec", bin, raw})
                         : RunTool({"srec_cat", bin, "-binary", "-o", raw, "-motorola",
                                    "-execution-start-address=0"});
  if (status != 0) return std::string();
  std::string text;
  for (char c : TempDir::Read(raw)) {
    if (c == '\r') continue;
    text += c == '\n' ? eol : std::string(1, c);
  }
  return dir.Write(name + ".s", text);
}

// The records of a file as they go on the wire, CR LF included.
std::vector<std::string> Records(const std::string& path) {
  std::vector<std::string> records;
  const std::string text = TempDir::Read(path);
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    records.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return records;
}

// Records the receiver answers: all but the end records of types 7 and 9.
int Answered(const std::vector<std::string>& records) {
  int n = 0;
  for (const std::string& r : records) n += r[1] != '7' && r[1] != '9';
  return n;
}

std::vector<uint8_t> Image(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

class IntegrationUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool objcopy = ToolAvailable("objcopy");
    const bool srecCat = ToolAvailable("srec_cat");
    if (!objcopy && !srecCat) {
      GTEST_SKIP() << "neither objcopy (binutils) nor srec_cat (srecord) is installed; "
                      "scripts/setup.sh installs both";
    }
    loaderTool_ = objcopy ? "objcopy" : "srec_cat";
    targetTool_ = srecCat ? "srec_cat" : "objcopy";
  }

  // Uploads the two files to a first-generation receiver with a valid target, the way
  // the dialog does, and collects the message boxes of the transfer.
  std::vector<std::string> Upload(const std::string& loader, const std::string& target) {
    FlashTransfer::Settings settings;
    settings.portName = rig_.sim->path();
    settings.baud = 19200;
    settings.targetLoaderFile = loader;
    settings.targetFile = target;
    FlashTransfer transfer(port_, clock_);
    const std::string error = transfer.Start(settings);
    if (!error.empty()) return {"start: " + error};
    std::vector<std::string> messages;
    const auto deadline = Steady::now() + std::chrono::seconds(30);
    for (;;) {
      FlashTransfer::Status status = transfer.Snapshot();
      messages.insert(messages.end(), status.messages.begin(), status.messages.end());
      if (!status.running) break;
      if (Steady::now() > deadline) {
        transfer.RequestStop();
        messages.push_back("test: the upload did not end in time");
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    transfer.Join();
    const FlashTransfer::Status last = transfer.Snapshot();
    messages.insert(messages.end(), last.messages.begin(), last.messages.end());
    return messages;
  }

  LinkRig rig_;
  SystemClock clock_;
  WatchedPort port_;
  std::string loaderTool_, targetTool_;
};

TEST_F(IntegrationUpload, EveryRecordIsAcknowledgedInTurn) {
  const std::string counts = rig_.dir.File("counts.txt");
  ASSERT_TRUE(rig_.StartSim({"--count-file", counts})) << rig_.SimNotes();
  const std::string loader = MakeSRecords(loaderTool_, rig_.dir, "loader", Image(200, 1), "\r\n");
  const std::string target = MakeSRecords(targetTool_, rig_.dir, "target", Image(300, 2), "\r\n");
  ASSERT_FALSE(loader.empty());
  ASSERT_FALSE(target.empty());
  const std::vector<std::string> loaderRecords = Records(loader);
  const std::vector<std::string> targetRecords = Records(target);
  ASSERT_GE(loaderRecords.size(), 5u);
  ASSERT_EQ(loaderRecords.back().substr(0, 2), "S9");
  ASSERT_EQ(targetRecords.back().substr(0, 2), "S9");

  EXPECT_EQ(Upload(loader, target), std::vector<std::string>{"Finished uploading target software"})
      << rig_.SimNotes();

  // The flash update, then each file record by record, each one sent with nothing
  // unread: every acknowledgement was taken for the record it answers.
  const std::vector<WatchedPort::Sent> writes = port_.writes();
  std::vector<std::string> expected = {std::string(FlashTransfer::kFlashUpdateFrame.begin(),
                                                   FlashTransfer::kFlashUpdateFrame.end())};
  expected.insert(expected.end(), loaderRecords.begin(), loaderRecords.end());
  expected.insert(expected.end(), targetRecords.begin(), targetRecords.end());
  std::vector<std::string> written;
  for (const WatchedPort::Sent& w : writes) written.push_back(w.bytes);
  EXPECT_EQ(written, expected);
  for (size_t i = 1; i < writes.size(); ++i)
    EXPECT_EQ(writes[i].unreadBefore, 0) << "before " << writes[i].bytes;

  // The loader answered the flash update and each record but the two end records, and
  // rejected none.
  std::map<std::string, long> sent = rig_.StopSim(counts);
  EXPECT_EQ(sent["replies"], 1 + Answered(loaderRecords) + Answered(targetRecords))
      << rig_.SimNotes();
  EXPECT_NE(rig_.SimNotes().find("firmware loader at 38400 baud"), std::string::npos);
}

// Linux tools end records with a bare LF; the loader still gets each one with CR LF.
TEST_F(IntegrationUpload, LineFeedOnlyFileGoesOutWithCrLf) {
  const std::string counts = rig_.dir.File("counts.txt");
  ASSERT_TRUE(rig_.StartSim({"--count-file", counts})) << rig_.SimNotes();
  const std::string loader = MakeSRecords(loaderTool_, rig_.dir, "loader", Image(200, 3), "\n");
  const std::string target = MakeSRecords(targetTool_, rig_.dir, "target", Image(100, 4), "\r\n");
  ASSERT_FALSE(loader.empty());
  ASSERT_FALSE(target.empty());
  std::vector<std::string> loaderRecords = Records(loader);
  for (std::string& record : loaderRecords) record.insert(record.size() - 1, "\r");
  const std::vector<std::string> targetRecords = Records(target);

  EXPECT_EQ(Upload(loader, target), std::vector<std::string>{"Finished uploading target software"})
      << rig_.SimNotes();
  std::vector<std::string> written;
  for (const WatchedPort::Sent& w : port_.writes()) written.push_back(w.bytes);
  std::vector<std::string> expected = {std::string(FlashTransfer::kFlashUpdateFrame.begin(),
                                                   FlashTransfer::kFlashUpdateFrame.end())};
  expected.insert(expected.end(), loaderRecords.begin(), loaderRecords.end());
  expected.insert(expected.end(), targetRecords.begin(), targetRecords.end());
  EXPECT_EQ(written, expected);
  std::map<std::string, long> sent = rig_.StopSim(counts);
  EXPECT_EQ(sent["replies"], 1 + Answered(loaderRecords) + Answered(targetRecords))
      << rig_.SimNotes();
}

}  // namespace
}  // namespace integration
