#include "platform/src/desktop/task_loop.h"

#include <utility>

namespace nimbrale::platform {

void TaskLoop::post(std::function<void()> task) {
  auto queue = queue_.access();
  if (queue->closed) return;
  queue->tasks.push_back(std::move(task));
  // Under the lock, since the task may be the one after which the loop is destroyed.
  wake();
}

void TaskLoop::exit(int code) {
  post([this, code] { end(code); });
}

WindowResult<int> TaskLoop::run() {
  running_ = true;
  wake();
  turn();
  return *outcome_;
}

void TaskLoop::end(WindowResult<int> outcome) {
  if (ended()) return;
  outcome_ = std::move(outcome);
  queue_.exchange({.closed = true});
  if (running_) interrupt();
}

void TaskLoop::run_next_task() {
  if (!running_) return;
  if (const auto task = take_task()) task();
}

// One task for each wake: a task that opens a dialog leaves the others to the dialog's own loop.
std::function<void()> TaskLoop::take_task() {
  auto queue = queue_.access();
  if (queue->tasks.empty()) return nullptr;
  auto task = std::move(queue->tasks.front());
  queue->tasks.pop_front();
  if (!queue->tasks.empty()) wake();
  return task;
}

}  // namespace nimbrale::platform
