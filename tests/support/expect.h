#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "base/src/result.h"

namespace nimbrale {

/// An error is a text, or has one.
template <class E>
std::string error_text(const E& error) {
  if constexpr (std::is_convertible_v<E, std::string>) {
    return error;
  } else {
    return error.text();
  }
}

/// The value of a result that must have one; otherwise the test ends with the error's text.
template <class T, class E>
T must(Result<T, E> result) {
  if (!result) throw std::runtime_error("unexpected failure: " + error_text(result.error()));
  return detail::take_value(result);
}

/// The error of a result that must have failed.
template <class T, class E>
E must_fail(Result<T, E> result) {
  if (result) throw std::runtime_error("unexpected success");
  return std::move(result.error());
}

/// Polls, in real time, for what another thread or process brings about. The limit is generous
/// because it only matters to a test that fails.
[[nodiscard]] bool eventually(const std::function<bool()>& condition,
                              std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace nimbrale
