#include "platform/src/system/change_source.h"

namespace nimbrale::platform {

ChangeSource::News ChangeSource::wait(std::chrono::milliseconds limit,
                                      const std::stop_token& stop) {
  using std::chrono::steady_clock;
  const steady_clock::time_point until = steady_clock::now() + limit;
  for (;;) {
    const News news = wait_once(limit, stop);
    limit = std::chrono::duration_cast<std::chrono::milliseconds>(until - steady_clock::now());
    if (news != News::None || stop.stop_requested() || limit <= limit.zero()) return news;
    if (has_volume_notice()) return news;
  }
}

}  // namespace nimbrale::platform
