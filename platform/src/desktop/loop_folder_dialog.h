#pragma once

#include <optional>
#include <string>

#include "platform/src/desktop/folder_dialog.h"
#include "platform/src/desktop/task_loop.h"

namespace nimbrale::platform {

/// Carries the question to the loop thread and the answer back.
class LoopFolderDialog final : public FolderDialog {
 public:
  explicit LoopFolderDialog(TaskLoop& loop) : loop_(loop) {}

  std::optional<Path> pick_folder(std::string title) override;

 private:
  /// Each system's own dialog. It returns when it is closed or when the loop ends.
  std::optional<Path> show(const std::string& title);

  TaskLoop& loop_;
};

}  // namespace nimbrale::platform
