/*
 * Turns property maps into the XML of a 207 answer. for_request reads the body and settles which
 * properties are asked for, each add appends one finished response element to a string, and
 * response wraps that string. Hrefs and property values are inserted as they come, so callers must
 * hand over content that is already fit for XML.
 */
#include "devserver/src/dav/multistatus.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "base/src/calendar.h"
#include "base/src/encoding.h"

namespace nimbrale::devserver {
namespace {

std::string element(std::string_view name, std::string_view content) {
  if (content.empty()) return fmt::format("<{}/>", name);
  return fmt::format("<{0}>{1}</{0}>", name, content);
}

// A known namespace gives "<oc:size/>" and none at all gives the bare local name. A foreign one is
// declared on the element itself: "color" in "urn:x" becomes `<x1:color xmlns:x1="urn:x"/>`.
std::string empty_element(const PropertyName& name) {
  if (!name.qualified().empty()) return element(name.qualified(), "");
  if (name.uri.empty()) return element(name.local, "");
  return fmt::format(R"(<x1:{} xmlns:x1="{}"/>)", name.local, xml_escape(name.uri));
}

std::string propstat(std::string_view properties, std::string_view status) {
  // A group without properties is left out instead of being sent empty.
  if (properties.empty()) return "";
  return fmt::format("<d:propstat><d:prop>{}</d:prop><d:status>HTTP/1.1 {}</d:status></d:propstat>",
                     properties, status);
}

}  // namespace

Properties folder_properties() { return {{"d:resourcetype", "<d:collection/>"}}; }

Properties file_properties(std::uint64_t size, std::int64_t mtime, std::string_view etag) {
  return {{"d:resourcetype", ""},
          {"d:getcontentlength", std::to_string(size)},
          {"d:getlastmodified", http_date(mtime)},
          {"d:getetag", etag_property(etag)}};
}

std::string etag_property(std::string_view etag) { return fmt::format("&quot;{}&quot;", etag); }

std::string http_date(std::int64_t unix_secs) {
  // Day 0 of Unix time was a Thursday. For 691200 seconds the day is 8, and 8 % 7 = 1 gives "Fri".
  static constexpr std::array kDaysFromEpoch = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr std::array kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Earlier times are shown as the epoch. A negative day would leave a negative remainder, and
  // at() would throw on the index made from it.
  const std::int64_t seconds = std::max<std::int64_t>(unix_secs, 0);
  const UtcTime time = utc_from_unix(seconds);
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT",
                     kDaysFromEpoch.at(static_cast<std::size_t>(seconds / 86400 % 7)), time.day,
                     kMonths.at(static_cast<std::size_t>(time.month - 1)), time.year, time.hour,
                     time.minute, time.second);
}

Outcome<Multistatus> Multistatus::for_request(const Request& request, const ByteSource& body) {
  const std::string document = TRY(read_all(body));
  const std::vector<PropertyName> names = TRY(parse_propfind(document));
  Multistatus answer;
  // A missing header also counts as asking for children, as do "1" and "infinity".
  answer.wants_children_ = request.header("Depth") != "0";
  for (const PropertyName& name : names) {
    answer.asked_.push_back({name.qualified(), empty_element(name)});
  }
  return answer;
}

void Multistatus::add(std::string_view href, const Properties& properties) {
  std::string present;
  std::string absent;
  // With no names given, everything goes into the 200 group and the loop below has nothing to do.
  if (asked_.empty()) {
    for (const auto& [name, content] : properties) present += element(name, content);
  }
  for (const Asked& asked : asked_) {
    // The qualified name is empty for a foreign namespace. No item has a property of that name, so
    // it ends up in the 404 group.
    const auto found = properties.find(asked.qualified_name);
    if (found == properties.end()) {
      absent += asked.empty_element;
    } else {
      present += element(found->first, found->second);
    }
  }
  responses_ += fmt::format("<d:response><d:href>{}</d:href>{}{}</d:response>", href,
                            propstat(present, "200 OK"), propstat(absent, "404 Not Found"));
}

Response Multistatus::response() const {
  return Response::xml(207, fmt::format("<d:multistatus{}>{}</d:multistatus>",
                                        namespace_declarations(), responses_));
}

}  // namespace nimbrale::devserver
