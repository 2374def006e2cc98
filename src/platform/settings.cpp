// The user's settings in an INI file in the configuration folder, in the form the toolkit's own
// settings class writes ("[General]", then key=value lines) and under its lock file, so that a
// run of an older version of the game reads the file and keeps out of the way of this one.
//
// The file is read once, on the caller's thread, without ever waiting on what stands in its
// place. Writing is left to a thread of the module's own: it takes the lock or, when another run
// holds it, tries again a little later (the toolkit's settings class waits for a lock for ever,
// and half a minute for one another machine left behind); it merges what another run may have
// written meanwhile and replaces the file whole, so the file is never seen half written.
#include "platform/settings.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/application.h"
#include "platform/testing.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using Values = std::map<std::string, int, std::less<>>;

// Every setting the game keeps, with the values it can take. Nothing else is read from the file
// or written to it.
struct Known {
  std::string_view key;
  int min, max;
};
constexpr Known kKnown[] = {
    {"scale", 0, kMaxScale},  // the window's factor; 0: the largest that fits
    {"fullScreen", 0, 1},
    {"wholePixels", 0, 1},
    {"captions", 0, 1},
    {"sound", 0, 1},
    {"volume", 0, 100},  // percent
};

bool Keeps(std::string_view key, int value) {
  return std::any_of(std::begin(kKnown), std::end(kKnown), [&](const Known& k) {
    return k.key == key && value >= k.min && value <= k.max;
  });
}

// The game's own file is a few dozen bytes: one far larger was never written by it.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
// A lock another run holds is tried again this often, this many times; after that, at the next
// setting written. The toolkit's lock files count as stale when their process is gone, or, for a
// lock of another machine, after 30 s.
constexpr std::chrono::seconds kRetryEvery{1};
constexpr int kRetries = 60;
// How long the end of the run waits for the file to be written.
constexpr std::chrono::seconds kFinishWait{1};

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The known settings with values in range in an INI text; nothing for what is no INI text at all
// (a binary file; a line that is no section, comment or key=value), which is not trusted for any
// of its values.
std::optional<Values> Parse(std::string_view text) {
  Values values;
  std::string_view section;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (std::any_of(line.begin(), line.end(), [](char c) {
          return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        })) {
      return std::nullopt;
    }
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return std::nullopt;
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    if (section != "General") continue;
    const std::string_view key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    int number = 0;
    const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && last == value.data() + value.size() && Keeps(key, number)) {
      values[std::string(key)] = number;
    }
  }
  return values;
}

// Only a regular file may be opened or replaced (for the settings file, a link to one too);
// nothing there yet is made by the first write. Anything else in its place (a FIFO, whose open
// would wait for a writer for ever; a device, which writing would replace with a file; a folder)
// is left alone.
bool Usable(const std::string& path, bool followLink) {
  struct stat info {};
  if (followLink ? stat(path.c_str(), &info) != 0 : lstat(path.c_str(), &info) != 0) {
    // A link that leads nowhere is not "nothing there".
    return errno == ENOENT && (!followLink || lstat(path.c_str(), &info) != 0);
  }
  return S_ISREG(info.st_mode);
}

struct Descriptor {
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  const int fd;
};

struct Contents {
  enum class State { Missing, Ours, Unreadable, NoFile } state = State::Missing;
  Values values;
};

// What the file holds. It is opened without waiting (should a FIFO have taken its place since
// it was looked at) and read only when it is a regular file of a settings file's size.
Contents ReadFile(const std::string& path) {
  Contents contents;
  if (!Usable(path, true)) {
    contents.state = Contents::State::NoFile;
    return contents;
  }
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) {
    contents.state = errno == ENOENT ? Contents::State::Missing : Contents::State::NoFile;
    return contents;
  }
  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    contents.state = Contents::State::NoFile;
    return contents;
  }
  std::string text(kMaxFileBytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(file.fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      contents.state = Contents::State::NoFile;
      return contents;
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  text.resize(got);
  std::optional<Values> values;
  if (got <= kMaxFileBytes) values = Parse(text);
  contents.state = values ? Contents::State::Ours : Contents::State::Unreadable;
  if (values) contents.values = std::move(*values);
  return contents;
}

QString Name(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Where the user's settings live: the folder the toolkit's settings class takes for them.
std::string UserFile() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (path.isEmpty()) return {};
  return QFile::encodeName(path + QStringLiteral("/zindys-quorble/zindys-quorble.ini")).toStdString();
}

enum class Saved { Done, LockHeld, Failed };

// Writes this run's settings into the file at `path`, beside those it holds that this run did not
// change.
Saved Save(const std::string& path, const Values& written) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  // The toolkit's lock has a second file while a stale lock is being removed.
  const std::string lockPath = path + ".lock";
  if (!Usable(lockPath, false) || !Usable(lockPath + ".rmlock", false) || !Usable(path, true)) {
    return Saved::Failed;
  }
  QLockFile lock(Name(lockPath));
  if (!lock.tryLock(0)) {
    return lock.error() == QLockFile::LockFailedError ? Saved::LockHeld : Saved::Failed;
  }
  // The file a link leads to is replaced; the link stays.
  fs::path target = fs::canonical(path, error);
  if (error) target = path;
  Contents now = ReadFile(target.string());
  if (now.state == Contents::State::NoFile) return Saved::Failed;
  if (now.state == Contents::State::Unreadable) {
    // Whatever it is, it is not lost: it is kept beside the file written in its place.
    const std::string aside = target.string() + ".unreadable";
    if (std::rename(target.c_str(), aside.c_str()) != 0) return Saved::Failed;
    std::fprintf(stderr,
                 "zindys-quorble: %s is no settings file the game can read; it is kept as %s\n",
                 target.c_str(), aside.c_str());
  }
  for (const auto& [key, value] : written) {
    if (Keeps(key, value)) now.values[key] = value;
  }
  std::string text = "[General]\n";
  for (const Known& known : kKnown) {
    if (const auto it = now.values.find(known.key); it != now.values.end()) {
      text += std::string(known.key) + "=" + std::to_string(it->second) + "\n";
    }
  }
  QSaveFile file(Name(target.string()));
  if (!file.open(QIODevice::WriteOnly)) return Saved::Failed;
  file.write(text.data(), qint64(text.size()));
  return file.commit() ? Saved::Done : Saved::Failed;
}

class Store {
 public:
  static Store& The() {
    // Never destroyed: its thread may be writing when the program ends.
    static Store* const store = new Store;
    return *store;
  }

  int Read(std::string_view key, int fallback) {
    std::lock_guard lock(mutex_);
    Load();
    if (const auto it = written_.find(key); it != written_.end()) return it->second;
    if (const auto it = fromFile_.find(key); it != fromFile_.end()) return it->second;
    return fallback;
  }

  void Write(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    Load();
    written_[std::string(key)] = value;
    dirty_ = true;
    retries_ = 0;
    if (!thread_) {
      thread_ = true;
      std::thread([this] { Run(); }).detach();
    }
    wake_.notify_one();
  }

  // The last chance for a setting that waits for a lock held elsewhere.
  void Finish() {
    std::unique_lock lock(mutex_);
    if (retryAt_) {
      retryAt_.reset();
      dirty_ = true;
      wake_.notify_one();
    }
    idle_.wait_for(lock, kFinishWait, [this] { return Settled(); });
  }

  void Settle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return Settled(); });
  }

  // A new run, for a test: the file is read afresh at the next use.
  void UseFile(std::string path) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return Settled(); });
    testFile_ = std::move(path);
    loaded_ = false;
    fromFile_.clear();
    written_.clear();
    retryAt_.reset();
  }

 private:
  Store() = default;

  // A lock that is held and will be tried again counts as settled: the attempt was made.
  bool Settled() const { return !dirty_ && !busy_; }

  // Under the lock.
  void Load() {
    if (loaded_) return;
    loaded_ = true;
    path_ = testFile_ ? *testFile_ : UserFile();
    if (path_.empty()) return;
    const Contents contents = ReadFile(path_);
    fromFile_ = contents.values;
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto due = [this] { return dirty_ || (retryAt_ && Clock::now() >= *retryAt_); };
      if (retryAt_) {
        wake_.wait_until(lock, *retryAt_, due);
      } else {
        wake_.wait(lock, due);
      }
      if (!due()) continue;
      dirty_ = false;
      retryAt_.reset();
      busy_ = true;
      const std::string path = path_;
      const Values written = written_;
      lock.unlock();
      const Saved saved = path.empty() ? Saved::Done : Save(path, written);
      lock.lock();
      busy_ = false;
      if (saved == Saved::LockHeld && !dirty_ && ++retries_ <= kRetries) {
        retryAt_ = Clock::now() + kRetryEvery;
      }
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<std::string> testFile_;  // set by a test: that file, or none at all when empty
  bool loaded_ = false;
  std::string path_;
  Values fromFile_;  // the known settings the file held at the start
  Values written_;  // what this run wrote, which holds for the rest of the run
  bool thread_ = false, dirty_ = false, busy_ = false;
  std::optional<Clock::time_point> retryAt_;
  int retries_ = 0;
};

}  // namespace

int ReadSetting(std::string_view key, int fallback) { return Store::The().Read(key, fallback); }
void WriteSetting(std::string_view key, int value) { Store::The().Write(key, value); }
void FinishSettings() { Store::The().Finish(); }

}  // namespace platform

namespace platform::test {

void UseSettingsFile(std::string path) { Store::The().UseFile(std::move(path)); }
void SettleSettings() { Store::The().Settle(); }

}  // namespace platform::test
