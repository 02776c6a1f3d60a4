#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/src/api/json.h"

namespace nimbrale {

/// Resolves the page's promise, or rejects it with a text that is shown as it stands.
using CommandResult = TextResult<Json>;

/// To be called exactly once, from any thread.
using Answer = std::function<void(const CommandResult&)>;

/// One call of the page.
struct Call {
  /// An argument is checked for its kind only. The error is the whole text of the rejection.
  [[nodiscard]] TextResult<std::int64_t> integer(const char* key) const;
  [[nodiscard]] TextResult<std::string> string(const char* key) const;
  [[nodiscard]] TextResult<bool> boolean(const char* key) const;

  std::string command;
  Json arguments;
  Answer answer;
};

}  // namespace nimbrale
