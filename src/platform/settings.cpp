// The user's settings in an INI file in the configuration folder, read through QSettings. What
// this run wrote is remembered apart from the file, so a file that cannot be written still holds
// for the rest of the run.
#include "platform/settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/testing.h"

namespace platform {
namespace {

struct Store {
  std::optional<std::string> testFile;  // set by a test: that file, or none at all when empty
  std::unique_ptr<QSettings> file;
  bool opened = false;
  std::map<std::string, int, std::less<>> written;
};

Store& TheStore() {
  static Store store;
  return store;
}

QString Key(std::string_view key) {
  return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// Where the user's settings live: the folder QSettings itself takes for the user's INI files.
QString UserFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/zindys-quorble/zindys-quorble.ini");
}

// Only a regular file, or a link to one, is a settings file; a file not there yet is made by the
// first write. Anything else in its place (a FIFO, whose open would wait for a writer for ever; a
// device, which writing would replace with a file) is left alone.
bool UsableFile(const QString& path) {
  struct stat info {};
  if (stat(path.toLocal8Bit().constData(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

// The file, opened at the first use; null when there is none to use.
QSettings* File() {
  Store& s = TheStore();
  if (!s.opened) {
    s.opened = true;
    const QString path = s.testFile ? QString::fromStdString(*s.testFile) : UserFile();
    if (!path.isEmpty() && UsableFile(path)) {
      s.file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
  }
  return s.file.get();
}

}  // namespace

int ReadSetting(std::string_view key, int fallback) {
  Store& s = TheStore();
  if (const auto it = s.written.find(key); it != s.written.end()) return it->second;
  QSettings* file = File();
  // A file that does not parse is not trusted for any of its values.
  if (!file || file->status() != QSettings::NoError) return fallback;
  const QVariant value = file->value(Key(key));
  bool ok = false;
  const int number = value.toInt(&ok);
  return value.isValid() && ok ? number : fallback;
}

void WriteSetting(std::string_view key, int value) {
  Store& s = TheStore();
  s.written[std::string(key)] = value;
  QSettings* file = File();
  // What stood there at the start may have been replaced since.
  if (file && UsableFile(file->fileName())) {
    file->setValue(Key(key), value);
    file->sync();  // a failed write leaves the file as it was: nothing more to do about it
  }
}

}  // namespace platform

namespace platform::test {

void UseSettingsFile(std::string path) {
  Store& s = TheStore();
  s.file.reset();
  s.opened = false;
  s.written.clear();
  s.testFile = std::move(path);
}

}  // namespace platform::test
