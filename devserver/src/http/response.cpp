/*
 * Builds responses whose body size is known beforehand, and writes their heads.
 */
#include "devserver/src/http/response.h"

#include <fmt/core.h>

namespace nimbrale::devserver {

Response Response::with_body(int status, Headers headers, std::string body) {
  // Braces evaluate from left to right, so the size is read before the body is moved away; the
  // order of these members matters.
  return {status, std::move(headers), body.size(), text_source(std::move(body))};
}

Response Response::xml(int status, const std::string& root_element) {
  return with_body(status, {{"Content-Type", "application/xml; charset=utf-8"}},
                   "<?xml version=\"1.0\"?>\n" + root_element + "\n");
}

Response Response::json(std::string document) {
  return with_body(200, {{"Content-Type", "application/json; charset=utf-8"}}, std::move(document));
}

std::string Response::head() const {
  // The phrase is only a rough one: 207 gives "OK" and 404 gives "Error".
  std::string text = fmt::format("HTTP/1.1 {} {}\r\n", status, status < 400 ? "OK" : "Error");
  for (const auto& [name, value] : headers) text += fmt::format("{}: {}\r\n", name, value);
  // A 204 must not carry a length. Elsewhere the client needs it to find the body's end on a
  // connection that stays open.
  if (status != 204 && !has_own_framing()) text += fmt::format("Content-Length: {}\r\n", body_size);
  return text + "\r\n";
}

bool Response::has_own_framing() const {
  return find_header(headers, "Content-Length") || find_header(headers, "Transfer-Encoding");
}

}  // namespace nimbrale::devserver
