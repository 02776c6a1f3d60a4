/*
 * Drives the task queue with one GLib source, whose ready time serves as the wake signal: `wake`
 * sets it to now, and each dispatch runs one task.
 */
#include "platform/src/desktop/linux/glib_loop.h"

namespace nimbrale::platform {
namespace {

constexpr gint64 kAtOnce = 0;
constexpr gint64 kNever = -1;

gboolean dispatch(GSource* source, GSourceFunc callback, gpointer data) {
  // Disarmed before the task runs, so that a `wake` during the task is kept.
  g_source_set_ready_time(source, kNever);
  return callback(data);
}

GSourceFuncs source_functions{.dispatch = dispatch};

}  // namespace

GlibLoop::GlibLoop() : source_(g_source_new(&source_functions, sizeof(GSource))) {
  const GSourceFunc on_wake = [](gpointer self) -> gboolean {
    static_cast<GlibLoop*>(self)->run_next_task();
    return G_SOURCE_CONTINUE;
  };
  g_source_set_callback(source_, on_wake, this, nullptr);
  // Lets a dialog opened by a task dispatch further tasks from its own loop.
  g_source_set_can_recurse(source_, TRUE);
  g_source_attach(source_, nullptr);
}

GlibLoop::~GlibLoop() {
  g_source_destroy(source_);
  g_source_unref(source_);
}

void GlibLoop::wake() { g_source_set_ready_time(source_, kAtOnce); }

void GlibLoop::turn() {
  while (!ended()) g_main_context_iteration(nullptr, TRUE);
}

// Makes a blocked iteration return, so that `turn` checks `ended` again.
void GlibLoop::interrupt() { g_main_context_wakeup(nullptr); }

}  // namespace nimbrale::platform
