#pragma once

namespace nimbrale {

/// A static that is never destroyed, for what detached threads may touch while the process exits.
template <class T>
union Immortal {
  Immortal() : value() {}
  ~Immortal() {}  // NOLINT(modernize-use-equals-default): a defaulted one would be deleted.

  T value;
};

}  // namespace nimbrale
