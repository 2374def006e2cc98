// What is kept between runs and what the command line asks for: a settings file that is missing,
// broken, read-only or cannot be written gives defaults or this run's values, never a crash, and
// what stands in the way of writing it (its lock) never holds up the game.
#include <gtest/gtest.h>

#include <QLockFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/application.h"
#include "platform/settings.h"
#include "platform/testing.h"

namespace {

using platform::ReadSetting;
using platform::WriteSetting;

class Settings : public testing::Test {
 protected:
  void TearDown() override { platform::test::UseSettingsFile({}); }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }
  // A lock file as the toolkit writes it, naming another machine, made `ageSeconds` ago.
  static void ForeignLock(const std::string& path, int ageSeconds) {
    Write(path, "4242\nzindys-quorble\nanother-machine.example\n");
    const timeval now = [] {
      timeval t{};
      gettimeofday(&t, nullptr);
      return t;
    }();
    const timeval times[2] = {{now.tv_sec - ageSeconds, 0}, {now.tv_sec - ageSeconds, 0}};
    utimes(path.c_str(), times);
  }
  static void StaleLock(const std::string& path) { ForeignLock(path, 60); }
  // Waits for what the settings' own thread does, for far longer than it ever takes.
  static bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  QTemporaryDir dir;
};

TEST_F(Settings, WhatIsWrittenIsThereInTheNextRun) {
  const std::string path = Path("zq.ini");
  platform::test::UseSettingsFile(path);
  WriteSetting("scale", 3);
  WriteSetting("fullScreen", 1);
  platform::test::UseSettingsFile(path);  // a new run: only the file remembers
  EXPECT_EQ(ReadSetting("scale", 0), 3);
  EXPECT_EQ(ReadSetting("fullScreen", 0), 1);
  EXPECT_EQ(ReadSetting("captions", 1), 1);  // never written: the default
}

TEST_F(Settings, AFileThatCannotBeReadGivesTheDefaults) {
  struct Case {
    const char* what;
    const char* text;  // null: no file at all
  } cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"not a settings file", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage [[[ =\n=\n"},
      {"a broken section", "[General\nscale=3\n"},
      {"values that are no numbers", "[General]\nscale=big\nfullScreen=@Invalid()\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path(c.what);
    if (c.text) Write(path, c.text);
    platform::test::UseSettingsFile(path);
    EXPECT_EQ(ReadSetting("scale", 0), 0);
    EXPECT_EQ(ReadSetting("fullScreen", 0), 0);
    // What this run writes holds for the run, and the file is a good one afterwards.
    WriteSetting("scale", 2);
    EXPECT_EQ(ReadSetting("scale", 0), 2);
    platform::test::UseSettingsFile(path);
    EXPECT_EQ(ReadSetting("scale", 0), 2);
  }
}

TEST_F(Settings, AFileThatCannotBeWrittenKeepsThisRunsValuesOnly) {
  // A read-only file: read as it is; a change holds for this run and leaves the file alone.
  const std::string readOnly = Path("read-only.ini");
  Write(readOnly, "[General]\nscale=1\n");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
  platform::test::UseSettingsFile(readOnly);
  EXPECT_EQ(ReadSetting("scale", 0), 1);
  WriteSetting("scale", 4);
  EXPECT_EQ(ReadSetting("scale", 0), 4);
  platform::test::SettleSettings();
  if (geteuid() != 0) {  // the superuser writes read-only files all the same
    EXPECT_EQ(Read(readOnly), "[General]\nscale=1\n");
  }
  chmod(dir.path().toLocal8Bit().constData(), 0755);

  // A folder that cannot be made, whoever runs the test.
  platform::test::UseSettingsFile("/dev/null/zindys-quorble/zq.ini");
  EXPECT_EQ(ReadSetting("fullScreen", 0), 0);
  WriteSetting("fullScreen", 1);
  EXPECT_EQ(ReadSetting("fullScreen", 0), 1);
}

// What stands in the file's place and is no file: it is neither opened (a FIFO would wait for a
// writer for ever) nor replaced by a write (a device node would become a file); the defaults and
// this run's values hold.
TEST_F(Settings, WhatIsNoFileIsLeftAlone) {
  // A node of our own where we may make one: should the game replace it, /dev/null stays whole.
  const std::string device = Path("null-device");
  const bool ownDevice = geteuid() == 0 && mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const std::string target = ownDevice ? device : "/dev/null";
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> make;
    mode_t type;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, S_IFIFO},
      {"a link to a device",
       [&](const std::string& p) { return symlink(target.c_str(), p.c_str()) == 0; }, S_IFLNK},
      {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }, S_IFDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path(c.what);
    ASSERT_TRUE(c.make(path));
    platform::test::UseSettingsFile(path);
    EXPECT_EQ(ReadSetting("scale", 5), 5);
    WriteSetting("scale", 2);
    EXPECT_EQ(ReadSetting("scale", 5), 2);
    platform::test::SettleSettings();
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.type);
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
  // A link to a regular file is a settings file like the file itself.
  const std::string file = Path("real.ini"), link = Path("link.ini");
  Write(file, "[General]\nscale=3\n");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  platform::test::UseSettingsFile(link);
  EXPECT_EQ(ReadSetting("scale", 0), 3);
}

// What stands in the lock file's place and is no file is never opened (the toolkit's lock, opened
// on a FIFO, would wait for a writer for ever) nor removed: the setting holds for the run, and
// the settings file is left as it was.
TEST_F(Settings, ALockThatIsNoFileIsLeftAloneAndNeverWaitedFor) {
  const std::string device = geteuid() == 0 && mknod(Path("null").c_str(), S_IFCHR | 0666,
                                                      makedev(1, 3)) == 0
                                 ? Path("null")
                                 : "/dev/null";
  struct Case {
    const char* what;
    const char* suffix;  // of the file put in place: the lock, or the second file of its removal
    std::function<bool(const std::string&)> make;
  } cases[] = {
      {"a FIFO", ".lock", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
      {"a folder", ".lock", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
      {"a link to a device", ".lock",
       [&](const std::string& p) { return symlink(device.c_str(), p.c_str()) == 0; }},
      {"a FIFO beside a stale lock", ".lock.rmlock",
       [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path(c.what), placed = path + c.suffix;
    Write(path, "[General]\nscale=1\n");
    if (std::string(c.suffix) != ".lock") StaleLock(path + ".lock");
    ASSERT_TRUE(c.make(placed));
    struct stat before {};
    ASSERT_EQ(lstat(placed.c_str(), &before), 0);
    platform::test::UseSettingsFile(path);
    WriteSetting("scale", 2);
    EXPECT_EQ(ReadSetting("scale", 0), 2);
    platform::test::SettleSettings();
    EXPECT_EQ(Read(path), "[General]\nscale=1\n");
    struct stat after {};
    ASSERT_EQ(lstat(placed.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
  }
}

// A lock that another run holds, or that another machine left behind, is not waited for: the
// setting holds for the run at once, and is written once the lock can be taken, by itself or at
// the next setting written.
TEST_F(Settings, ALockHeldElsewhereIsTriedAgainLater) {
  {
    SCOPED_TRACE("held by a run on this machine");
    const std::string path = Path("held.ini");
    Write(path, "[General]\nscale=1\n");
    QLockFile other(QString::fromStdString(path + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    platform::test::UseSettingsFile(path);
    WriteSetting("scale", 2);
    EXPECT_EQ(ReadSetting("scale", 0), 2);
    platform::test::SettleSettings();
    EXPECT_EQ(Read(path), "[General]\nscale=1\n");
    other.unlock();
    EXPECT_TRUE(Eventually([&] { return Read(path) == "[General]\nscale=2\n"; }))
        << "the setting was not written once the lock was free: " << Read(path);
  }
  {
    SCOPED_TRACE("held, then the next setting written");
    const std::string path = Path("next.ini");
    QLockFile other(QString::fromStdString(path + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    platform::test::UseSettingsFile(path);
    WriteSetting("captions", 0);
    platform::test::SettleSettings();
    EXPECT_EQ(Read(path), "");
    other.unlock();
    WriteSetting("sound", 0);
    platform::test::SettleSettings();
    EXPECT_EQ(Read(path), "[General]\ncaptions=0\nsound=0\n");
  }
  {
    SCOPED_TRACE("held, then the end of the run");
    const std::string path = Path("end.ini");
    QLockFile other(QString::fromStdString(path + ".lock"));
    ASSERT_TRUE(other.tryLock(0));
    platform::test::UseSettingsFile(path);
    WriteSetting("fullScreen", 1);
    platform::test::SettleSettings();
    other.unlock();
    platform::FinishSettings();
    platform::test::SettleSettings();
    EXPECT_EQ(Read(path), "[General]\nfullScreen=1\n");
  }
  {
    SCOPED_TRACE("left by another machine");
    const std::string path = Path("foreign.ini");
    Write(path, "[General]\nscale=1\n");
    ForeignLock(path + ".lock", 0);
    platform::test::UseSettingsFile(path);
    WriteSetting("scale", 3);
    EXPECT_EQ(ReadSetting("scale", 0), 3);
    platform::test::SettleSettings();
    EXPECT_EQ(Read(path), "[General]\nscale=1\n");
    // Old enough, the lock is taken as stale and removed.
    ForeignLock(path + ".lock", 60);
    EXPECT_TRUE(Eventually([&] { return Read(path) == "[General]\nscale=3\n"; }))
        << "the setting was not written once the lock was stale: " << Read(path);
    EXPECT_TRUE(Eventually([&] { return access((path + ".lock").c_str(), F_OK) != 0; }));
  }
}

// Only the settings the game knows, with values in their range, are read and written back; what
// another run wrote meanwhile is kept. A file that is no settings file at all is not rewritten as
// junk: it is kept aside, whole, and the settings are written anew beside it.
TEST_F(Settings, OnlyKnownSettingsInRangeAreReadAndWrittenBack) {
  const std::string path = Path("ranges.ini");
  Write(path,
        "[General]\nscale=999\nvolume=-7\nfullScreen=1\nwholePixels=2\ncaptions=0\n"
        "sound=1\nsecret=3\n\n; a comment\n[Other]\nscale=4\n");
  platform::test::UseSettingsFile(path);
  struct Case {
    const char* key;
    int expected;
  } const read[] = {{"scale", 5},    {"volume", 5}, {"fullScreen", 1},
                    {"wholePixels", 5}, {"captions", 0}, {"sound", 1}, {"secret", 5}};
  for (const Case& c : read) EXPECT_EQ(ReadSetting(c.key, 5), c.expected) << c.key;
  // Another run changes the file after this one read it.
  Write(path, "[General]\nfullScreen=1\ncaptions=0\nsound=0\n");
  WriteSetting("volume", 100);
  WriteSetting("scale", 8);
  WriteSetting("captions", 1);
  WriteSetting("secret", 4);      // held for the run, never written
  WriteSetting("wholePixels", 9);  // likewise
  EXPECT_EQ(ReadSetting("secret", 0), 4);
  platform::test::SettleSettings();
  EXPECT_EQ(Read(path), "[General]\nscale=8\nfullScreen=1\ncaptions=1\nsound=0\nvolume=100\n");

  // A megabyte of binary data, and a text that is no settings file.
  const std::string binary = [] {
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 13);
    return "[General]\nscale=2\n" + bytes;
  }();
  for (const std::string& junk : {binary, std::string("scale: 2\nvolume: 50\n")}) {
    SCOPED_TRACE(junk.size());
    const std::string file = Path("junk.ini");
    Write(file, junk);
    platform::test::UseSettingsFile(file);
    EXPECT_EQ(ReadSetting("scale", 0), 0);
    WriteSetting("volume", 50);
    platform::test::SettleSettings();
    EXPECT_EQ(Read(file), "[General]\nvolume=50\n");
    EXPECT_EQ(Read(file + ".unreadable"), junk);
    platform::test::UseSettingsFile(file);
    EXPECT_EQ(ReadSetting("volume", 0), 50);
  }
}

TEST(CommandLine, OptionsChooseTheScaleAndFullScreen) {
  struct Case {
    std::vector<const char*> args;
    bool runs;
    int scale;
    std::optional<bool> fullScreen;
    bool failed;
  } cases[] = {
      {{}, true, 0, std::nullopt, false},
      {{"--scale", "1"}, true, 1, std::nullopt, false},
      {{"--scale=3", "--fullscreen"}, true, 3, true, false},
      {{"--fullscreen", "--windowed"}, true, 0, false, false},
      {{"--help"}, false, 0, std::nullopt, false},
      {{"--scale"}, false, 0, std::nullopt, true},
      {{"--scale", "0"}, false, 0, std::nullopt, true},
      {{"--scale", "9"}, false, 0, std::nullopt, true},
      {{"--scale", "2x"}, false, 0, std::nullopt, true},
      {{"--bigger"}, false, 0, std::nullopt, true},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"zindys-quorble"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    platform::CommandLine line;
    EXPECT_EQ(platform::ParseCommandLine(int(argv.size()), argv.data(), line), c.runs);
    EXPECT_EQ(line.failed, c.failed);
    EXPECT_EQ(line.message.empty(), c.runs);
    if (c.runs) {
      EXPECT_EQ(line.options.scale, c.scale);
      EXPECT_EQ(line.options.fullScreen, c.fullScreen);
    } else {
      EXPECT_NE(line.message.find("Usage: zindys-quorble"), std::string::npos);
    }
  }
}

}  // namespace
