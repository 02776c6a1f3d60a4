#pragma once

#include "app/src/shell.h"

namespace nimbrale {

/// Closing only hides the window. The first time that protection goes on behind it, a notice says
/// so.
void on_close_request(const Shell& shell);

/// After a login from this program: protection resumes with each session from now on, and the
/// window comes back from behind the browser.
void desktop_on_change(const Shell& shell);

}  // namespace nimbrale
