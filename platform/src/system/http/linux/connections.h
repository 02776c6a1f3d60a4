#pragma once

#include <curl/curl.h>

#include <memory>
#include <vector>

#include "base/src/guarded.h"

namespace nimbrale::platform::http {

/// libcurl keeps live connections in a multi handle, which only one thread may drive. Each transfer
/// thus borrows a whole one; the last returned is lent first, since its connection is the freshest.
class Connections {
 public:
  struct GiveBack {
    Connections* owner;
    void operator()(CURLM* multi) const { owner->idle_.access()->emplace_back(multi); }
  };
  using Loan = std::unique_ptr<CURLM, GiveBack>;

  /// Null when libcurl is out of memory.
  Loan borrow() {
    auto idle = idle_.access();
    if (idle->empty()) return {curl_multi_init(), {this}};
    Loan loan(idle->back().release(), {this});
    idle->pop_back();
    return loan;
  }

 private:
  struct Cleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };

  Guarded<std::vector<std::unique_ptr<CURLM, Cleanup>>> idle_;
};

}  // namespace nimbrale::platform::http
