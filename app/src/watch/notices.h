#pragma once

#include <map>
#include <vector>

#include "app/src/shell.h"

namespace nimbrale {

/// Decides what the user is told: each trouble that needs an action, once, when it begins.
class Notices {
 public:
  explicit Notices(Kind kind);

  /// What is new in this state since the one given before.
  std::vector<DesktopNotice> raised_by(const UiState& state);

 private:
  bool has_changed(const FolderView& folder);

  std::string place_;

  // Never pruned: folders vanish while the service is out of reach, and their return is no news.
  std::map<FolderId, FolderState> seen_states_;
  bool last_auth_lost_ = false;
};

}  // namespace nimbrale
