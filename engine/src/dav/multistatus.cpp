#include "engine/src/dav/multistatus.h"

#include <fmt/core.h>

#include <optional>
#include <utility>

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "base/src/unicode.h"
#include "engine/src/dav/http_date.h"
#include "engine/src/dav/xml.h"
#include "engine/src/paths.h"

namespace nimbrale::dav {
namespace {

struct Property {
  std::string name;
  std::string value;
};

/// The values of one "propstat", which count only if its status, that comes last, is a success.
struct PropertyGroup {
  std::vector<Property> properties;
  bool successful = true;
};

void apply(const Property& property, DavEntry& entry) {
  const auto& [name, value] = property;
  if (name == "getcontentlength" || (name == "size" && !(entry.is_dir && entry.size != 0))) {
    entry.size = parse_integer<std::uint64_t>(value).value_or(0);
  } else if (name == "getlastmodified") {
    entry.mtime = parse_http_date(value).value_or(0);
  } else if (name == "getetag") {
    entry.etag = trim(value, "\"");
  } else if (name == "fileid") {
    entry.fileid = value;
  } else if (name == "checksum") {
    entry.checksums = value;
  } else if (name == "quota-available-bytes") {
    entry.quota_available = parse_integer<std::int64_t>(value);
  } else if (name == "trashbin-filename") {
    entry.trash_filename = value;
  } else if (name == "trashbin-original-location") {
    entry.trash_original_location = value;
  } else if (name == "trashbin-deletion-time") {
    entry.trash_deleted_at = parse_integer<std::int64_t>(value).value_or(0);
  }
}

/// Empty too when a reference has put in it a character that XML forbids: the namespace is sent
/// back in every later request, which the server could then no longer read.
std::string declared_namespace(const XmlTag& tag, std::string_view attribute) {
  const auto found = tag.attributes.find(attribute);
  if (found == tag.attributes.end()) return "";
  for (std::string_view rest = found->second; !rest.empty();) {
    const char32_t character = take_char(rest);
    if (is_control(character) || character == 0xFFFE || character == 0xFFFF) return "";
  }
  return found->second;
}

class MultistatusBuilder final : public XmlVisitor {
 public:
  void start(const XmlTag& tag) override {
    if (open_.empty()) start_root(tag);
    if (tag.name == "collection" && open_resource_types_ > 0 && entry_) entry_->is_dir = true;
    if (tag.self_closing) return;

    open_.emplace_back(tag.name);
    if (tag.name == "response") entry_ = DavEntry{};
    if (tag.name == "propstat") group_ = PropertyGroup{};
    if (tag.name == "resourcetype") ++open_resource_types_;
  }

  void end(std::string_view text) override {
    std::string name = std::move(open_.back());
    open_.pop_back();
    const std::string_view value = trim_white_space(text);

    if (name == "resourcetype") {
      --open_resource_types_;
    } else if (name == "propstat") {
      end_group();
    } else if (name == "status" && inside("propstat")) {
      if (group_) group_->successful = value.find(" 200 ") != std::string_view::npos;
    } else if (entry_) {
      end_in_entry(*entry_, std::move(name), value);
    }
  }

  EngineResult<Multistatus> finish() && {
    if (!is_multistatus_) return fail(EngineError::BadResponse{"document multistatus attendu"});
    return std::move(document_);
  }

 private:
  void start_root(const XmlTag& tag) {
    is_multistatus_ = tag.name == "multistatus";
    document_.declared = {declared_namespace(tag, "xmlns:oc"), declared_namespace(tag, "xmlns:nc")};
  }

  void end_in_entry(DavEntry& entry, std::string name, std::string_view value) {
    if (name == "response") {
      document_.entries.push_back(std::move(entry));
      entry_.reset();
    } else if (name == "href" && inside("response")) {
      entry.href = decode_href(value);
    } else if (!value.empty()) {
      Property property{std::move(name), std::string(value)};
      if (group_) {
        group_->properties.push_back(std::move(property));
      } else {
        apply(property, entry);
      }
    }
  }

  void end_group() {
    if (entry_ && group_ && group_->successful) {
      for (const Property& property : group_->properties) apply(property, *entry_);
    }
    group_.reset();
  }

  [[nodiscard]] bool inside(std::string_view parent) const {
    return !open_.empty() && open_.back() == parent;
  }

  Multistatus document_;
  bool is_multistatus_ = false;
  std::vector<std::string> open_;
  std::size_t open_resource_types_ = 0;
  std::optional<DavEntry> entry_;
  std::optional<PropertyGroup> group_;
};

}  // namespace

std::string propfind_body(const Namespaces& namespaces) {
  return fmt::format(
      "<?xml version=\"1.0\"?>\n"
      "<d:propfind xmlns:d=\"DAV:\" xmlns:oc=\"{}\" xmlns:nc=\"{}\"><d:prop>\n"
      "<d:resourcetype/><d:getcontentlength/><d:getlastmodified/><d:getetag/>"
      "<oc:fileid/><oc:checksums/><oc:size/>\n"
      "<d:quota-available-bytes/><nc:trashbin-filename/><nc:trashbin-original-location/>"
      "<nc:trashbin-deletion-time/>\n"
      "</d:prop></d:propfind>",
      xml_escape(namespaces.oc), xml_escape(namespaces.nc));
}

EngineResult<Multistatus> parse_multistatus(std::string_view document) {
  MultistatusBuilder builder;
  if (auto read = read_xml(document, builder); !read) {
    return fail(EngineError::BadResponse{std::move(read.error())});
  }
  return std::move(builder).finish();
}

}  // namespace nimbrale::dav
