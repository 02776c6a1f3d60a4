#include "platform/src/desktop/loop_folder_dialog.h"

#include <future>
#include <memory>
#include <utility>

namespace nimbrale::platform {
namespace {

// Answers when it is released, so that a task that the loop drops frees its caller too.
struct Question {
  ~Question() { answer.set_value(std::move(choice)); }

  std::promise<std::optional<Path>> answer;
  std::optional<Path> choice;
};

}  // namespace

std::optional<Path> LoopFolderDialog::pick_folder(std::string title) {
  auto question = std::make_shared<Question>();
  auto answer = question->answer.get_future();
  loop_.post([this, question = std::move(question), title = std::move(title)] {
    question->choice = show(title);
  });
  return answer.get();
}

}  // namespace nimbrale::platform
