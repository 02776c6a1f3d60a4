#include "engine/src/dav/json_answer.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "base/src/text.h"

namespace nimbrale::dav {
namespace {

/// Real answers take a few kilobytes.
constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 20;

}  // namespace

EngineResult<JsonAnswer> JsonAnswer::parse(std::string_view text) {
  auto root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    // The parser's own message would quote the document, which may hold a password.
    return fail(EngineError::Network{
        {platform::HttpError::Kind::Transport, "la réponse n'est pas un document JSON"}});
  }
  return JsonAnswer(std::make_shared<const nlohmann::json>(std::move(root)));
}

EngineResult<JsonAnswer> JsonAnswer::read(platform::HttpResponse& response) {
  const std::string body = TRY(over_network(response.read_all(kMaxAnswerBytes)));
  return parse(body);
}

std::optional<std::string> JsonAnswer::text(std::string_view path) const {
  const nlohmann::json* value = find(path);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> JsonAnswer::integer(std::string_view path) const {
  const nlohmann::json* value = find(path);
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned() && !std::in_range<std::int64_t>(value->get<std::uint64_t>())) {
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

bool JsonAnswer::is_true(std::string_view path) const {
  const nlohmann::json* value = find(path);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

const nlohmann::json* JsonAnswer::find(std::string_view path) const {
  const nlohmann::json* value = root_.get();
  for (const std::string_view name : split(path, "/")) {
    const auto member = value->find(name);
    if (member == value->end()) return nullptr;
    value = &*member;
  }
  return value;
}

}  // namespace nimbrale::dav
