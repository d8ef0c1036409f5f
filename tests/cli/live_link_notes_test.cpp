// corvane-log --port tells its user about the link on stderr: a port silent at the
// chosen rate, a device that goes away, and its return under the same name.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "log_child.h"
#include "platform/pseudo_terminal.h"
#include "temp_dir.h"

namespace {

TEST(LiveLinkNotes, SilenceUnplugAndReturnAreSaidOnceInOrder) {
  TempDir dir;
  const std::string link = dir.File("gps");
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(link), "");
  const std::string err = dir.File("live.err");
  LogChild child({"--port", link, "--baud", "4800"}, dir.File("live.out"), err);
  ASSERT_TRUE(child.Started());

  const std::string silent = "corvane-log: no frame from " + link +
                             " for 5 s at 4800 baud; try another rate (1200, 2400, 9600, 19200, "
                             "38400, 57600) or NMEA\n";
  const std::string gone = "corvane-log: " + link + " has gone; waiting for it to come back\n";
  const std::string back = "corvane-log: " + link + " is back\n";
  auto said = [&err](const std::string& note) {
    return [&err, note] { return TempDir::Read(err).find(note) != std::string::npos; };
  };
  // The program's own watchdog paces these; the deadlines only guard against a hang.
  ASSERT_TRUE(WaitFor(said(silent), 60000)) << TempDir::Read(err);
  pty.Close();
  ASSERT_TRUE(WaitFor(said(gone), 60000)) << TempDir::Read(err);
  ASSERT_EQ(pty.Reopen(), "");
  ASSERT_TRUE(WaitFor(said(back), 60000)) << TempDir::Read(err);
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(30000), 0);

  const std::string notes = TempDir::Read(err);
  const size_t silentAt = notes.find(silent);
  const size_t goneAt = notes.find(gone);
  const size_t backAt = notes.find(back);
  EXPECT_LT(silentAt, goneAt) << notes;
  EXPECT_LT(goneAt, backAt) << notes;
  EXPECT_EQ(notes.find(silent, silentAt + 1), std::string::npos) << notes;
  EXPECT_EQ(notes.find(gone, goneAt + 1), std::string::npos) << notes;
  EXPECT_EQ(notes.find(back, backAt + 1), std::string::npos) << notes;
}

}  // namespace
