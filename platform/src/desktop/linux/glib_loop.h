#pragma once

#include <glib.h>

#include "platform/src/desktop/task_loop.h"

namespace nimbrale::platform {

/// Runs the tasks from GLib's default context, which is also GTK's.
class GlibLoop final : public TaskLoop {
 public:
  GlibLoop();
  ~GlibLoop() override;

 private:
  void wake() override;
  void turn() override;
  void interrupt() override;

  GSource* source_;
};

}  // namespace nimbrale::platform
