/*
 * Installs a namer that passes a thread's name to the system. It names the calling thread, so it
 * must run on the thread concerned.
 */
#include "platform/src/system/thread_names.h"

#include <pthread.h>

#include "base/src/thread.h"

namespace nimbrale::platform {

void publish_thread_names() {
  Thread::set_namer([](const std::string& name) {
    // Linux refuses a name longer than 15 bytes instead of cutting it.
    constexpr std::size_t kLongestName = 15;
    pthread_setname_np(pthread_self(), name.substr(0, kLongestName).c_str());
  });
}

}  // namespace nimbrale::platform
