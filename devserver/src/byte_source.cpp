/*
 * Turns a text into a stream of one piece, and gathers a stream into one text.
 */
#include "devserver/src/byte_source.h"

#include <utility>

namespace nimbrale::devserver {

ByteSource text_source(std::string text) {
  return [text = std::move(text), given = false]() mutable -> Outcome<std::string_view> {
    // The view points into the closure's own text.
    return std::exchange(given, true) ? std::string_view() : std::string_view(text);
  };
}

Outcome<std::string> read_all(const ByteSource& source) {
  std::string text;
  TRY(for_each_piece(source, [&](std::string_view piece) { text += piece; }));
  return text;
}

}  // namespace nimbrale::devserver
