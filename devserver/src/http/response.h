#pragma once

#include <cstdint>
#include <string>

#include "devserver/src/byte_source.h"
#include "devserver/src/message.h"

namespace nimbrale::devserver {

struct Response {
  int status = 200;
  Headers headers{};
  std::uint64_t body_size = 0;
  ByteSource body = text_source("");

  static Response with_body(int status, Headers headers, std::string body);
  static Response xml(int status, const std::string& root_element);
  static Response json(std::string document);

  /// The status line and the headers, up to the empty line.
  [[nodiscard]] std::string head() const;

  /// True when the headers announce the body's length themselves, rightly or not.
  [[nodiscard]] bool has_own_framing() const;
};

}  // namespace nimbrale::devserver
