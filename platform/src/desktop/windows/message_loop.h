#pragma once

#include "platform/src/desktop/task_loop.h"
#include "platform/src/desktop/windows/native_window.h"

namespace nimbrale::platform {

/// Runs the tasks from the thread's message queue. It is woken through a window of its own, since
/// menus and dialogs drop the messages that are addressed to the thread alone.
class MessageLoop final : public TaskLoop {
 public:
  SystemResult<void> open();

 private:
  void wake() override;
  void turn() override;
  void interrupt() override;

  NativeWindow window_;
};

}  // namespace nimbrale::platform
