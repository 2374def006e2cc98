// The user's settings in an INI file in the configuration folder, read through QSettings. What
// this run wrote is remembered apart from the file, so a file that cannot be written still holds
// for the rest of the run.
#include "platform/settings.h"

#include <QSettings>
#include <QString>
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

// The file, opened at the first use; null when there is none to use.
QSettings* File() {
  Store& s = TheStore();
  if (!s.opened) {
    s.opened = true;
    if (!s.testFile) {
      s.file = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("zindys-quorble"),
                                           QStringLiteral("zindys-quorble"));
    } else if (!s.testFile->empty()) {
      s.file = std::make_unique<QSettings>(QString::fromStdString(*s.testFile),
                                           QSettings::IniFormat);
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
  if (QSettings* file = File()) {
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
