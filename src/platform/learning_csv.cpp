// Every answer of one child as CSV (RFC 4180, UTF-8), for a spreadsheet or another program.
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/learning_store.h"

namespace platform {
namespace {

// Quoted where it must be; a name that a spreadsheet would take for a formula starts with an
// apostrophe, which spreadsheets show as text and do not run.
std::string Field(const std::string& text) {
  std::string field = text;
  if (!field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos)
    field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string LocalTime(std::int64_t seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string FactText(const Fact& f) { return std::to_string(f.a) + "+" + std::to_string(f.b); }

}  // namespace

bool LearningStore::SaveCsv(const std::string& child, const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << "\xEF\xBB\xBF"  // so that spreadsheets read the names as UTF-8
      << "child,time,sum,fact,held,attempt,answer,clicked,ms\r\n";
  for (const AnswerRecord& r : Answers(child)) {
    out << Field(r.child) << ',' << LocalTime(r.at) << ',' << r.asked.Sum() << ','
        << FactText(r.asked) << ',' << r.held << ',' << r.attempt << ',' << AnswerKindName(r.kind)
        << ',' << (r.clickedPond ? "pond" : FactText(r.clicked)) << ',' << r.ms << "\r\n";
  }
  out.close();
  return bool(out);
}

}  // namespace platform
