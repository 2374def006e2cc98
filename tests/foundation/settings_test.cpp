// What is kept between runs and what the command line asks for: a settings file that is missing,
// broken, read-only or cannot be written gives defaults or this run's values, never a crash.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
