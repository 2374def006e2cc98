// Settings held for this run only, until they are kept in a file.
#include "platform/settings.h"

#include <map>
#include <string>

namespace platform {
namespace {

std::map<std::string, int, std::less<>>& Values() {
  static std::map<std::string, int, std::less<>> values;
  return values;
}

}  // namespace

int ReadSetting(std::string_view key, int fallback) {
  const auto it = Values().find(key);
  return it != Values().end() ? it->second : fallback;
}

void WriteSetting(std::string_view key, int value) { Values()[std::string(key)] = value; }

}  // namespace platform
