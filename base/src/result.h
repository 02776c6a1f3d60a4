#pragma once

#include <string>
#include <tl/expected.hpp>
#include <type_traits>
#include <utility>

namespace nimbrale {

/// A value, or the reason why there is none.
template <class T, class E>
using Result = tl::expected<T, E>;

/// A result whose error is a sentence ready to be shown.
template <class T>
using TextResult = Result<T, std::string>;

template <class E>
[[nodiscard]] tl::unexpected<std::decay_t<E>> fail(E&& error) {
  return tl::unexpected<std::decay_t<E>>(std::forward<E>(error));
}

[[nodiscard]] inline tl::unexpected<std::string> fail(const char* text) {
  return tl::unexpected<std::string>(text);
}

namespace detail {
template <class T, class E>
T take_value(Result<T, E>& result) {
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}
}  // namespace detail

}  // namespace nimbrale

/// Gives the value of a `Result`, or returns its error from the enclosing function.
/// Keep it out of aggregate initialisers: an early return would leak the members already built.
#define TRY(...) NIMBRALE_TRY_AS(NIMBRALE_JOIN(try_result_, __COUNTER__), __VA_ARGS__)

#define NIMBRALE_TRY_AS(result, ...)                                 \
  __extension__({                                                    \
    auto result = (__VA_ARGS__);                                     \
    if (!result) return ::nimbrale::fail(std::move(result.error())); \
    ::nimbrale::detail::take_value(result);                          \
  })
#define NIMBRALE_JOIN(a, b) NIMBRALE_JOIN_EXPANDED(a, b)
#define NIMBRALE_JOIN_EXPANDED(a, b) a##b
