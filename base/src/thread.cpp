/*
 * Runs a body on its own thread and signals its end through a promise, whose future the handle
 * keeps. The new thread sets its name, runs the body behind a catch-all, releases the body and
 * then fulfils the promise. The queries and the timed wait look at that future, not at the thread
 * itself.
 */
#include "base/src/thread.h"

#include <atomic>
#include <exception>
#include <system_error>

#include "base/src/log.h"

namespace nimbrale {
namespace {

constexpr log::Target kLog{"nimbrale_core::thread"};

std::atomic<Thread::Namer> installed_namer{nullptr};

void name_this_thread(const std::string& name) {
  if (const Thread::Namer namer = installed_namer.load()) namer(name);
}

void run_contained(const std::string& name, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& fault) {
    kLog.error("fil « {} » interrompu : {}", name, fault.what());
  } catch (...) {
    kLog.error("fil « {} » interrompu", name);
  }
}

}  // namespace

void Thread::set_namer(Namer namer) { installed_namer = namer; }

TextResult<Thread> Thread::start(std::string name, std::function<void()> body) {
  std::promise<void> ending;
  auto end = ending.get_future();
  auto top = [name = std::move(name), body = std::move(body),
              ending = std::move(ending)]() mutable {
    if (!name.empty()) name_this_thread(name);
    run_contained(name, body);
    // Destroys the captures before the promise is fulfilled, so that whoever sees the end can
    // count on it.
    body = nullptr;
    ending.set_value();
  };
  try {
    return Thread(std::thread(std::move(top)), std::move(end));
  } catch (const std::system_error& refusal) {
    return fail(refusal.what());
  }
}

Thread::Thread(std::thread thread, std::future<void> end)
    : thread_(std::move(thread)), end_(std::move(end)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  // Assigning to a std::thread that is still joinable would call std::terminate.
  let_go();
  thread_ = std::move(other.thread_);
  end_ = std::move(other.end_);
  return *this;
}

Thread::~Thread() { let_go(); }

bool Thread::ended() const {
  return end_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool Thread::join_within(std::chrono::milliseconds limit) {
  // The future gives the time limit that std::thread::join lacks; after it, the join is short.
  if (end_.wait_for(limit) != std::future_status::ready) return false;
  join();
  return true;
}

void Thread::join() {
  if (thread_.joinable()) thread_.join();
}

void Thread::let_go() {
  if (thread_.joinable()) thread_.detach();
}

}  // namespace nimbrale
