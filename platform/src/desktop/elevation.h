#pragma once

#include <memory>
#include <string_view>

#include "platform/src/system/path.h"

namespace nimbrale::platform {

class Elevation {
 public:
  virtual ~Elevation() = default;

  virtual bool is_administrator() = 0;

  /// Asks the user to let `program` run with administrator rights; `parameters` is the rest of its
  /// command line. True when it was started, which never happens on Linux.
  virtual bool launch_elevated(const Path& program, std::string_view parameters) = 0;
};

std::unique_ptr<Elevation> make_elevation();

}  // namespace nimbrale::platform
