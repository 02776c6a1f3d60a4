#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "devserver/src/outcome.h"

namespace nimbrale::devserver {

/// Gives a stream's next piece, which is valid until the next call and empty at the end.
using ByteSource = std::function<Outcome<std::string_view>()>;

ByteSource text_source(std::string text);

template <class Consumer>
Outcome<void> for_each_piece(const ByteSource& source, Consumer consume) {
  for (;;) {
    const std::string_view piece = TRY(source());
    if (piece.empty()) return {};
    consume(piece);
  }
}

Outcome<std::string> read_all(const ByteSource& source);

}  // namespace nimbrale::devserver
