/*
 * Reads an XML document with Expat and hands its tags and texts to a visitor in document order.
 * `read_xml` cuts the document into blocks and feeds them to one `Reader`, which escapes each
 * block before parsing it. The parser's callbacks gather character data in `text_` until an end
 * tag, then resolve it and pass it on. The visitor is called while parsing goes on, so it may have
 * received part of a document that is refused in the end.
 */
#include "engine/src/dav/xml.h"

#include <expat.h>
#include <fmt/core.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "base/src/unicode.h"

// Expat never sees a reference of the document's: every "&" is escaped on the way in, and resolved
// here on the way out. So it has no entity to expand, and no unknown one to reject the listing for.
// This holds inside CDATA too, where the escape comes through unread and `resolve` undoes it.
namespace nimbrale::dav {
namespace {

// Keeps the length given to Expat well within an `int`: even a block made only of "&" grows
// fivefold, to 327,680 bytes.
constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;

// Works on one byte at a time, so a reference cut by the end of a block does no harm: `&lt;`
// becomes `&amp;lt;` wherever the cut falls, Expat gives back `&lt;`, and `resolve` makes it `<`.
std::string escape_ampersands(std::string_view text) {
  std::string escaped;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&')) {
    escaped.append(text.substr(0, at)).append("&amp;");
    text.remove_prefix(at + 1);
  }
  return escaped.append(text);
}

char32_t numbered_character(std::string_view digits, int base) {
  std::uint32_t code = 0;
  const char* end = digits.data() + digits.size();
  const auto parsed = std::from_chars(digits.data(), end, code, base);
  // The whole of `digits` must be read: an empty text, a stray letter or an overflow gives "?". So
  // do zero, surrogates such as D800 and anything above 10FFFF, which are not characters.
  const bool valid = parsed.ec == std::errc() && parsed.ptr == end && code > 0 &&
                     code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return valid ? code : U'?';
}

char32_t referenced_character(std::string_view name) {
  // Must come before the test for "#" alone, which would read "x41" as decimal and give "?".
  if (name.starts_with("#x")) return numbered_character(name.substr(2), 16);
  if (name.starts_with('#')) return numbered_character(name.substr(1), 10);
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "amp") return U'&';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  return U'?';
}

/// None when a reference is left open.
std::optional<std::string> resolve(std::string_view text) {
  std::string resolved;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&')) {
    // Stopping at "&" as well as ";" catches a reference that another one interrupts: `&a&lt;` is
    // left open, not a reference named "a&lt".
    const std::size_t end = text.find_first_of("&;", at + 1);
    if (end == std::string_view::npos || text[end] != ';') return std::nullopt;
    resolved += text.substr(0, at);
    append_char(resolved, referenced_character(text.substr(at + 1, end - at - 1)));
    // Goes past the reference, so what it gave is not read again: `&amp;lt;` ends as the text
    // `&lt;`, not as `<`.
    text.remove_prefix(end + 1);
  }
  resolved += text;
  return resolved;
}

std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

class Reader {
 public:
  explicit Reader(XmlVisitor& visitor) : visitor_(visitor) {
    if (!parser_) throw std::bad_alloc();
    // Expat keeps this address for its callbacks, so a `Reader` must not be moved once built.
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(
        parser_.get(),
        [](void* self, const char* name, const char** attributes) {
          static_cast<Reader*>(self)->on_start(name, attributes);
        },
        [](void* self, const char* /*name*/) { static_cast<Reader*>(self)->on_end(); });
    XML_SetCharacterDataHandler(parser_.get(), [](void* self, const char* text, int size) {
      static_cast<Reader*>(self)->text_.append(text, static_cast<std::size_t>(size));
    });
  }

  TextResult<void> feed(std::string_view block, bool last) {
    const std::string escaped = escape_ampersands(block);
    if (XML_Parse(parser_.get(), escaped.data(), static_cast<int>(escaped.size()), last ? 1 : 0) !=
        XML_STATUS_OK) {
      // Escaping adds no line break, so the line number is that of the original document.
      return fail(fmt::format("{} (ligne {})", XML_ErrorString(XML_GetErrorCode(parser_.get())),
                              XML_GetCurrentLineNumber(parser_.get())));
    }
    // Callbacks cannot return a failure, so `resolved` leaves this flag for `feed` to report after
    // the block.
    if (open_reference_) return fail("référence non terminée");
    return {};
  }

 private:
  void on_start(std::string_view name, const char** attributes) {
    self_closing_ = current_markup().ends_with("/>");
    // The names in the tag point into Expat's memory and hold only during the callback: a visitor
    // that keeps one must copy it.
    XmlTag tag{.name = local_name(name), .attributes = {}, .self_closing = self_closing_};
    for (; *attributes != nullptr; attributes += 2) {
      tag.attributes.emplace(attributes[0], resolved(attributes[1]));
    }
    // A self-closing tag leaves the text around it whole: in `<a>x<b/>y</a>`, the end of `a` gets
    // "xy".
    if (!self_closing_) text_.clear();
    visitor_.start(tag);
  }

  void on_end() {
    // Expat reports an end for `<b/>` too, right after its start; the flag swallows that one and
    // is reset for the next end.
    if (std::exchange(self_closing_, false)) return;
    // Resolved only here because Expat may deliver one text in several pieces, with a reference
    // split between them.
    visitor_.end(resolved(text_));
    text_.clear();
  }

  std::string resolved(std::string_view text) {
    std::optional<std::string> value = resolve(text);
    if (!value) open_reference_ = true;
    return std::move(value).value_or("");
  }

  // Expat reports `<b/>` and `<b></b>` alike, so the raw markup has to tell them apart. It can be
  // read only from within a callback.
  [[nodiscard]] std::string_view current_markup() const {
    int offset = 0;
    int size = 0;
    const char* input = XML_GetInputContext(parser_.get(), &offset, &size);
    return {input + offset, static_cast<std::size_t>(XML_GetCurrentByteCount(parser_.get()))};
  }

  XmlVisitor& visitor_;
  // Naming the encoding here overrides whatever the document declares.
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser_{XML_ParserCreate("UTF-8"),
                                                                  XML_ParserFree};
  std::string text_;
  bool self_closing_ = false;
  bool open_reference_ = false;
};

}  // namespace

TextResult<void> read_xml(std::string_view document, XmlVisitor& visitor) {
  // A null byte could make Expat switch to UTF-16, where an escaped "&" is a reference again.
  if (document.find('\0') != std::string_view::npos) return fail("caractère nul");
  Reader reader(visitor);
  // Stops with at most one block left, so the call after the loop is the one that ends the
  // document. An empty document goes straight there, and Expat refuses it for having no element.
  for (; document.size() > kBlockBytes; document.remove_prefix(kBlockBytes)) {
    TRY(reader.feed(document.substr(0, kBlockBytes), /*last=*/false));
  }
  return reader.feed(document, /*last=*/true);
}

}  // namespace nimbrale::dav
