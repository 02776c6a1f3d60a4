#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/src/error.h"

namespace nimbrale::dav {

/// A JSON document from the server. Members are named by their path, as in "/ocs/data/id"; one
/// that is missing or of another type reads as nothing.
class JsonAnswer {
 public:
  /// What is not JSON is a network failure: the page of a captive portal, most often.
  static EngineResult<JsonAnswer> parse(std::string_view text);
  static EngineResult<JsonAnswer> read(platform::HttpResponse& response);

  [[nodiscard]] std::optional<std::string> text(std::string_view path) const;

  /// Only a number without fraction or exponent that fits.
  [[nodiscard]] std::optional<std::int64_t> integer(std::string_view path) const;

  [[nodiscard]] bool is_true(std::string_view path) const;

 private:
  explicit JsonAnswer(std::shared_ptr<const nlohmann::json> root) : root_(std::move(root)) {}

  [[nodiscard]] const nlohmann::json* find(std::string_view path) const;

  // Shared, because copying a document recurses as deep as the server cares to nest it.
  std::shared_ptr<const nlohmann::json> root_;
};

}  // namespace nimbrale::dav
