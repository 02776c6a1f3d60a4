#include "engine/src/sync/names.h"

#include <fmt/core.h>

#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/paths.h"
#include "engine/src/scan/refused_names.h"

namespace nimbrale {
namespace {

constexpr std::string_view kNameless = "Dossier";

// A name that the server would refuse gets a mark that it accepts at the end. The number that
// tells two folders of one name apart comes last, and the name is cut to make room for it.
std::string accepted_by_server(std::string_view name, std::string_view number = "") {
  const std::size_t room = kLongestServerName - number.size();
  std::string accepted = std::string(whole_chars_within(name, room)).append(number);
  if (server_refuses_name(accepted)) {
    accepted = std::string(whole_chars_within(name, room - 1)).append("_").append(number);
  }
  return accepted;
}

}  // namespace

std::string sanitize_name(std::string_view text) {
  constexpr std::u32string_view kForbidden = U"/\\:*?\"<>|";
  std::string name;
  while (!text.empty()) {
    const char32_t character = take_char(text);
    const bool allowed =
        !is_control(character) && kForbidden.find(character) == std::u32string_view::npos;
    append_char(name, allowed ? character : U'_');
  }
  return name;
}

std::string safe_remote_name(std::string_view text) {
  const std::string sanitized = sanitize_name(text);
  const std::string_view name = trim_end(trim_white_space(sanitized), ".");
  // The server lists names in NFC, and the trash bin is matched against this one.
  return accepted_by_server(normalize_nfc(name.empty() ? kNameless : name));
}

std::string numbered_remote_name(std::string_view name, int number) {
  return accepted_by_server(name, fmt::format(" ({})", number));
}

std::string folder_display_name(const platform::Path& path) {
  const std::string_view name = path.file_name();
  return std::string(!name.empty() && is_valid_utf8(name) ? name : kNameless);
}

std::string remote_root(std::string_view computer) {
  return join_rel("Sauvegardes PC", safe_remote_name(computer));
}

}  // namespace nimbrale
