#pragma once

#include <cstdint>
#include <string>

#include "base/src/guarded.h"
#include "core/src/backend/context.h"

namespace nimbrale {

/// Tells the server how this computer's folders fare: soon after a change, and now and then to
/// show that the computer is still there.
class StatusReport {
 public:
  explicit StatusReport(BackendContext& context) : context_(context) {}

  /// Sends the report if it is due, on a thread of its own. For one caller at a time.
  void report_status(const UiState& state);

 private:
  struct ReportState {
    std::string last_payload;  ///< The last report that the server accepted.
    std::int64_t last_ok_at = 0;
    std::int64_t last_try_at = 0;
    bool in_flight = false;

    /// Forgets the times that lie ahead of `now`.
    [[nodiscard]] bool is_due(const std::string& payload, std::int64_t now);
  };

  void send(const Account& account, const std::string& payload);

  BackendContext& context_;
  Guarded<ReportState> report_;
};

}  // namespace nimbrale
