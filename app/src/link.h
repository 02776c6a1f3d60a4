#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "base/src/clock.h"
#include "core/src/backend/backend.h"
#include "core/src/ipc/client.h"
#include "platform/src/desktop/opener.h"

namespace nimbrale::link {

struct InProcess {
  std::shared_ptr<Backend> backend;
};

/// Looked for anew at each call, so a service that starts or restarts is found.
struct Service {
  platform::Path data_dir;
};

using BackendLink = std::variant<InProcess, Service>;

/// The one way to the backend, wherever it runs. Never changes; any thread may use it.
struct App {
  /// When the service gives no usable state, a state that says so.
  [[nodiscard]] UiState state() const;

  /// Waits for the answer, however long it takes.
  TextResult<Json> call(const Request& request) const;

  /// As `call`, telling a request that the service took and never answered from a refusal.
  [[nodiscard]] tl::expected<Json, ipc::CallError> exchange(const Request& request) const;

  /// Null when the backend is the service's.
  [[nodiscard]] Backend* own_backend() const;

  platform::Path data_dir;
  std::string server;
  std::string computer;
  BackendLink link;
  Kind kind;
  Clock& clock;
};

/// "support" and "offre" are the maker's pages; any other name is the user's space on the server.
TextResult<void> open_web(platform::Opener& opener, const App& app, std::string_view page);

}  // namespace nimbrale::link
