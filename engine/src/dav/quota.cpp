#include "engine/src/dav/quota.h"

namespace nimbrale::dav {

Quota read_quota(const JsonAnswer& user) {
  Quota quota;
  quota.used = user.integer("/ocs/data/quota/used");
  // The server tells of an unlimited space by a negative quota.
  if (const auto total = user.integer("/ocs/data/quota/quota"); total && *total >= 0) {
    quota.total = total;
    quota.free = user.integer("/ocs/data/quota/free");
  }
  return quota;
}

}  // namespace nimbrale::dav
