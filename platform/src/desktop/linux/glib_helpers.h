/*
 * Small helpers that tie GLib's reference counts, errors and signals to C++ types.
 */
#pragma once

#include <glib-object.h>

#include <memory>

#include "platform/src/system/error.h"

namespace nimbrale::platform {

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Takes over one reference and drops it at the end.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

// The error must be set: it is read unchecked.
[[nodiscard]] inline auto glib_failure(const GError* error) {
  return fail(SystemError{.message = error->message});
}

/// Connects a lambda without captures. Its last parameter receives `data`.
template <class Lambda>
void connect(gpointer object, const char* signal, gpointer data, Lambda handler) {
  // The plus turns the lambda into a plain function pointer. The cast hides its parameters from
  // the compiler, so they must match the signal's.
  g_signal_connect(object, signal, G_CALLBACK(+handler), data);
}

}  // namespace nimbrale::platform
