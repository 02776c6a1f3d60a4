#pragma once

#include <string>

#include "base/src/result.h"

namespace nimbrale::devserver {

/// Why a request is not carried out, as its client will be told.
struct Refusal {
  int status = 500;
  std::string message;
};

template <class T>
using Outcome = Result<T, Refusal>;

inline auto refuse(int status, std::string message) {
  return fail(Refusal{status, std::move(message)});
}

inline auto not_found() { return refuse(404, "Nothing stands at this address"); }
inline auto method_not_allowed() { return refuse(405, "This method does not apply here"); }

}  // namespace nimbrale::devserver
