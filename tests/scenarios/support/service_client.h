#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/src/api/request.h"
#include "core/src/api/state.h"
#include "devserver/src/server.h"

namespace nimbrale {

/// Speaks to whichever service owns a data folder, as the desktop program does. Failures throw.
class ServiceClient {
 public:
  explicit ServiceClient(platform::Path data_dir) : data_dir_(std::move(data_dir)) {}

  [[nodiscard]] const platform::Path& data_dir() const { return data_dir_; }

  Json ask(const Request& request) const;

  /// The first state that meets the condition. The service need not be listening yet.
  UiState wait_for(const std::function<bool(const UiState&)>& condition) const;
  UiState wait_until_protected() const;

  /// Through the login flow, to which the server's user consents.
  void log_in(devserver::Server& server) const;

  /// Gives the folder's card, without waiting for the copy.
  FolderView add_folder(const platform::Path& folder) const;

  /// The program's own log lines, not the backend's, each as "INFO nimbrale_service: text".
  [[nodiscard]] std::vector<std::string> host_log() const;

 private:
  platform::Path data_dir_;
};

}  // namespace nimbrale
