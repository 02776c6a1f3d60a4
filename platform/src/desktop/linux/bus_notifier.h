#pragma once

#include "platform/src/desktop/notifier.h"

namespace nimbrale::platform {

/// Asks the session's notification daemon.
class BusNotifier final : public Notifier {
 public:
  SystemResult<void> notify(std::string_view title, std::string_view body) override;
};

}  // namespace nimbrale::platform
