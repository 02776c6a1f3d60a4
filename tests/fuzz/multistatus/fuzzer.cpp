// A server's answer to PROPFIND, followed as far as the local paths that its names would be given.

#include <cstddef>
#include <cstdint>

#include "base/src/unicode.h"
#include "engine/src/dav/lister.h"
#include "engine/src/dav/multistatus.h"
#include "engine/src/dav/xml.h"
#include "engine/src/paths.h"
#include "tests/fuzz/require.h"

namespace nimbrale::dav {
namespace {

void check_entry(const DavEntry& entry) {
  // An entry without a usable checksum gives an empty text, which passes the check below.
  const std::string sha256 = parse_sha256_checksum(entry).value_or("");
  for (const std::string* text : {&entry.href, &entry.etag, &entry.fileid, &sha256,
                                  &entry.trash_filename, &entry.trash_original_location}) {
    require(is_valid_utf8(*text), "every text is valid UTF-8");
  }
  // Normalising again must change nothing, so an href that is not yet in NFC is caught by a plain
  // comparison.
  require(normalize_nfc(entry.href) == entry.href, "an href is in NFC");
  require(entry.mtime >= 0, "no date precedes 1970");
}

// The namespaces that a server declares are sent back to it.
void check_next_request(const Namespaces& declared) {
  // Ignores what it is given: only whether read_xml gets through the whole request matters.
  struct : XmlVisitor {
    void start(const XmlTag& /*tag*/) override {}
    void end(std::string_view /*text*/) override {}
  } ignored;
  require(read_xml(propfind_body(declared), ignored).has_value(), "a request is well formed");
}

void check_child(const std::string& name) {
  // A name equal to its own last segment has no folder in front of it.
  require(!name.empty() && rel_name(name) == name && check_rel(name), "a child is one segment");
  const platform::Path root("/protected");
  const auto path = local_path_of(root, name);
  // Giving no path is an accepted answer; giving one outside the root is not.
  require(!path || path->parent() == root, "a child is restored inside its folder");
}

void check_document(std::string_view text) {
  auto document = parse_multistatus(text);
  // A refused document is a valid outcome, and front() below needs at least one entry.
  if (!document || document->entries.empty()) return;
  for (const DavEntry& entry : document->entries) check_entry(entry);
  check_next_request(document->declared);

  // A copy, because the entries are moved away on the next line. Taking the first href as the
  // folder guarantees that the listing contains it, so direct_children has no reason to refuse.
  const std::string folder = document->entries.front().href;
  const auto children = direct_children(folder, std::move(document->entries));
  require(children.has_value(), "a listing that names its folder is accepted");
  for (const auto& [name, entry] : *children) check_child(name);
}

}  // namespace
}  // namespace nimbrale::dav

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nimbrale::dav::check_document({reinterpret_cast<const char*>(data), size});
  return 0;
}
