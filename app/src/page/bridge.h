#pragma once

#include "app/src/shell.h"

// How the page calls the program. Both directions carry JSON text, never script:
//
//   page -> program   {"id": "…", "command": "list_remote", "args": {"id": 3, "rel": ""}}
//   program -> page   {"id": "…", "ok": […]}   or   {"id": "…", "err": "…"}
namespace nimbrale {

/// The embedded page, confined to its origin and given `window.nimbrale.invoke(command, args)`.
/// Its `on_message` is left to the caller, who knows the shell.
platform::Page embedded_page(const platform::PageHosting& hosting);

/// Answers a call of the embedded page, now or later. Any other message is dropped.
void on_page_message(const Shell& shell, const platform::PageMessage& message);

}  // namespace nimbrale
