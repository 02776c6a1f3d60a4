#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/src/clock.h"
#include "base/src/guarded.h"
#include "devserver/src/store/content.h"
#include "devserver/src/store/file_tree.h"
#include "devserver/src/store/trash_bin.h"

namespace nimbrale::devserver {

/// What the protocol gives in place of an amount when there is no quota.
inline constexpr std::int64_t kUnlimited = -3;

using Chunks = std::map<std::uint64_t, Content>;

struct Holdings {
  FileTree files;
  std::optional<std::uint64_t> quota;
  TrashBin trash{};
  std::map<std::string, Chunks, std::less<>> uploads{};

  [[nodiscard]] std::int64_t free_bytes() const {
    if (!quota) return kUnlimited;
    return static_cast<std::int64_t>(*quota - std::min(*quota, files.used()));
  }
};

/// All that one user keeps on the server. Contents are read and written outside its lock.
class Space {
 public:
  Space(ContentStore& contents, const Clock& clock, std::optional<std::uint64_t> quota)
      : contents_(contents), clock_(clock), holdings_(Holdings{FileTree(clock), quota}) {}

  [[nodiscard]] auto access() { return holdings_.access(); }
  [[nodiscard]] std::int64_t now() const { return clock_.now_unix_secs(); }
  Outcome<Content> receive(const ByteSource& source) { return contents_.write(source); }

 private:
  ContentStore& contents_;
  const Clock& clock_;
  Guarded<Holdings> holdings_;
};

}  // namespace nimbrale::devserver
