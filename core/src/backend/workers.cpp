#include "core/src/backend/workers.h"

namespace nimbrale {

TextResult<std::future<void>> Workers::start(std::string name, std::function<void()> body) {
  // After an exception, the promise is broken instead, which makes its future ready too.
  auto over = std::make_shared<std::promise<void>>();
  auto future = over->get_future();
  auto owning_body = [owner = owner_.lock(), over = std::move(over), body = std::move(body)] {
    body();
    over->set_value();
  };

  const auto threads = threads_.access();
  std::erase_if(*threads, [](Thread& thread) { return thread.join_within({}); });
  threads->push_back(TRY(Thread::start(std::move(name), std::move(owning_body))));
  return future;
}

void Workers::join() {
  for (auto left = threads_.exchange({}); !left.empty(); left = threads_.exchange({})) {
    for (Thread& thread : left) thread.join();
  }
}

}  // namespace nimbrale
