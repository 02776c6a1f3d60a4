#pragma once

namespace nimbrale::platform {

/// From now on, debuggers and crash dumps show the name of each new `Thread`. Programs call this
/// first thing.
void publish_thread_names();

}  // namespace nimbrale::platform
