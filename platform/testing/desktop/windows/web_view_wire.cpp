/*
 * Writes records as lines of encoded fields and reads them back.
 */
#include "platform/testing/desktop/windows/web_view_wire.h"

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "platform/src/system/file.h"
#include "tests/support/expect.h"

namespace nimbrale::platform::test::wire {

// The mark in front of each field keeps an empty one from vanishing.
void append(const Path& file, const Record& record) {
  std::string line;
  // A record of "post" and an empty field becomes "=post = ".
  for (const std::string& field : record) line += "=" + percent_encode(field, "\"{}:/.,-_") + " ";
  // The line break goes last, marking the record as complete.
  must(must(File::open_append(file)).write_all(line + "\n"));
}

std::vector<Record> read_all(const Path& file) {
  std::string text = read_file(file).value_or("");
  // Without any line break, rfind() gives npos, and adding 1 wraps to 0: everything is erased.
  text.erase(text.rfind('\n') + 1);
  std::vector<Record> records;
  for (const std::string_view line : split(text, "\n")) {
    Record& record = records.emplace_back();
    for (const std::string_view field : split(line, " ")) {
      record.push_back(percent_decode(field.substr(1)));
    }
  }
  return records;
}

}  // namespace nimbrale::platform::test::wire
