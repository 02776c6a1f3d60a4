/*
 * Translates between request addresses and the area, user and path that they name. Parsing expects
 * a path that is already percent-decoded and yields a normalised one; `href` goes the other way
 * and encodes the result. A move or copy target goes through the same parsing, then must stay
 * within the same user and the expected area.
 */
#include "devserver/src/dav/address.h"

#include <fmt/core.h>

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "base/src/unicode.h"
#include "devserver/src/store/remote_path.h"

namespace nimbrale::devserver {
namespace {

std::string_view path_of_url(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return url;
  const std::size_t start = url.find('/', scheme_end + 3);
  return start == std::string_view::npos ? "" : url.substr(start);
}

std::string encode_with_lower_case_digits(std::string_view path) {
  std::string text = percent_encode(path, "/-_.~():@");
  for (auto at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    // A literal percent sign is itself encoded, so each one found starts an escape of three
    // characters. "É" becomes "%c3%89", while letters outside escapes keep their case.
    text.replace(at, 3, ascii_lower(text.substr(at, 3)));
  }
  return text;
}

}  // namespace

Outcome<DavAddress> DavAddress::parse(const std::string& root, std::string_view decoded_path) {
  if (!decoded_path.starts_with(root + "/")) return not_found();
  if (!is_valid_utf8(decoded_path)) return refuse(400, "The address is not valid UTF-8");
  const auto names = split(decoded_path.substr(root.size()), "/");
  if (names.size() < 2) return not_found();

  std::string path;
  // The first two names are the area and the user. After root, "/area/user/a/b" leaves "a" and "b"
  // for the path, and "/area/user" leaves it empty.
  for (std::size_t i = 2; i < names.size(); ++i) {
    if (names[i] == "." || names[i] == "..") return refuse(400, "The address has a dot segment");
    path = child_of(path, names[i]);
  }
  // Composed and decomposed spellings of an accented name end up as the same path.
  return DavAddress{root, std::string(names[0]), std::string(names[1]), normalize_nfc(path)};
}

Outcome<std::string> DavAddress::destination(const Request& request,
                                             std::string_view expected_area) const {
  const auto url = request.header("Destination");
  if (!url) return refuse(400, "The Destination header is missing");
  const auto target = parse(root, percent_decode(path_of_url(*url)));
  // A target that fails to parse is refused like one outside the allowed space, with 403 rather
  // than its own error.
  if (!target || target->area != expected_area || target->user != user) {
    return refuse(403, "This destination is not allowed");
  }
  return target->path;
}

std::string DavAddress::href(bool is_folder, std::string_view child) const {
  std::string text = fmt::format("{}/{}/{}", root, area, user);
  if (!path.empty()) text = child_of(text, path);
  if (!child.empty()) text = child_of(text, child);
  if (is_folder) text += '/';
  // Encoding comes last, over the whole address; slashes are among the characters kept, so the
  // separators survive.
  return encode_with_lower_case_digits(text);
}

}  // namespace nimbrale::devserver
