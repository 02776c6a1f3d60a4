#include "engine/src/sync/verify_pass.h"

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "base/src/log.h"
#include "engine/src/sync/file_failure.h"
#include "engine/src/sync/sync_pass.h"
#include "platform/src/system/file_system.h"

namespace nimbrale {
namespace {

constexpr log::Target kLog{"nimbrale_sync::verify"};

std::optional<std::string_view> discrepancy(const Entry& entry, const DavEntry* remote) {
  if (remote == nullptr) return "absent de Nimbrale";
  if (remote->is_dir != entry.is_dir) return "type différent sur Nimbrale";
  if (entry.is_dir) return std::nullopt;
  if (std::cmp_not_equal(remote->size, entry.size)) return "taille différente sur Nimbrale";
  const auto stored = parse_sha256_checksum(*remote);
  if (!stored) return "contenu remplacé sur Nimbrale";
  if (stored != entry.sha256) return "contenu modifié sur Nimbrale";
  return std::nullopt;
}

class VerifyPass {
 public:
  VerifyPass(const PassContext& pass, std::uint64_t budget)
      : pass_(pass), cloud_(pass.engine.cloud), budget_(budget) {}

  EngineResult<VerifyReport> run() && {
    if (!platform::is_directory(pass_.folder.local_path)) {
      report_.sync = TRY(sync_pass(pass_, std::nullopt));
      return std::move(report_);
    }
    // No sync pass follows such a failure, so the folder's last state can no longer be vouched for.
    if (auto checked = check_copy(); !checked) return fail(record_failure(pass_, checked.error()));
    const bool read_all = listing_.unreadable.empty();
    report_.sync = TRY(sync_pass(pass_, std::nullopt, std::move(listing_)));
    if (failed_check_) return fail(*failed_check_);
    // A folder that the server could not list is checked at the next timed pass.
    if (report_.sync.state != FolderState::RootMissing && read_all) {
      TRY(pass_.record(&Index::set_folder_verified));
    }
    return std::move(report_);
  }

 private:
  using Entries = std::map<std::string, Entry>;
  using Candidates = std::vector<const Entries::value_type*>;

  EngineResult<void> check_copy() {
    // Read before the listing, which cannot show what a restore records after it was taken.
    const Entries entries = TRY(pass_.engine.index.entries(pass_.folder.id));
    TRY(list_server());
    auto checked = check_contents(TRY(compare(entries)));
    // A server that asks to be left alone is not sent the sync pass either.
    if (checked || checked.error().is<EngineError::Cancelled>() || checked.error().asked_wait()) {
      return checked;
    }
    // The pass will fail, but only after its sync pass: every timed pass is a verify pass until one
    // succeeds, so a server out of reach for its checks would otherwise stop the backup too.
    failed_check_ = checked.error();
    return {};
  }

  EngineResult<void> list_server() {
    auto survey = TRY(cloud_.survey_remote_tree(pass_.folder.remote_path, pass_.stop));
    if (survey) {
      listing_ = std::move(*survey);
    } else {
      cloud_.forget_dir(pass_.folder.remote_path);
    }
    return {};
  }

  /// Gives the files that look right.
  EngineResult<Candidates> compare(const Entries& entries) {
    Candidates candidates;
    RelSet forgotten_dirs;
    for (const auto& indexed : entries) {
      const auto& [rel, entry] = indexed;
      if (rel_is_within_any(rel, forgotten_dirs) || is_below_unreadable(rel)) continue;
      ++report_.compared;
      const auto found = listing_.tree.find(rel);
      const auto wrong =
          discrepancy(entry, found == listing_.tree.end() ? nullptr : &found->second);
      if (!wrong) {
        if (!entry.is_dir) candidates.push_back(&indexed);
        continue;
      }
      TRY(forget(rel, *wrong));
      if (entry.is_dir) {
        cloud_.forget_dir(pass_.remote_path(rel));
        forgotten_dirs.insert(rel);
      }
    }
    return candidates;
  }

  // Unseen, not missing: what lies there stays as it is recorded.
  [[nodiscard]] bool is_below_unreadable(std::string_view rel) const {
    for (const auto& [folder, error] : listing_.unreadable) {
      if (rel != folder && rel_is_within(rel, folder)) return true;
    }
    return false;
  }

  EngineResult<void> check_contents(Candidates candidates) {
    // A proof dated ahead of the clock tells nothing of when it was made.
    const std::int64_t now = pass_.engine.clock.now_unix_secs();
    std::ranges::stable_sort(candidates, {}, [now](const auto* file) {
      return past_or_never(file->second.verified_at.value_or(0), now);
    });
    for (const auto* file : candidates) {
      if (report_.content_bytes >= budget_) break;
      TRY(check_content(file->first, file->second));
    }
    return {};
  }

  EngineResult<void> check_content(const std::string& rel, const Entry& entry) {
    TRY(pass_.checkpoint());
    pass_.report(Activity::Verify, rel);
    auto checksum = cloud_.server_checksum(pass_.remote_path(rel));
    // One copy that the server will not re-hash must not keep the others from being proved. Never
    // proved, it comes first again at the next check.
    if (!checksum && !ends_the_pass(pass_, checksum.error())) {
      return record_unchecked(rel, checksum.error());
    }
    const std::string actual = TRY(std::move(checksum));
    report_.content_bytes += static_cast<std::uint64_t>(entry.size);
    ++report_.content_checked;
    if (actual == entry.sha256) return pass_.record(&Index::set_verified, rel);

    // The listed checksum has just proved false: the sync pass must not adopt the file on its word.
    listing_.tree.erase(rel);
    return forget(rel, "empreinte différente sur Nimbrale");
  }

  EngineResult<void> record_unchecked(const std::string& rel, const EngineError& error) {
    kLog.warn("{} : {}", rel, error.text());
    report_.unchecked.emplace_back(rel, unproven_text(error));
    return pass_.record(&Index::record_check_error, rel, report_.unchecked.back().second);
  }

  EngineResult<void> forget(const std::string& rel, std::string_view reason) {
    report_.discrepancies.emplace_back(rel, reason);
    return pass_.record(&Index::remove_entry, rel);
  }

  const PassContext& pass_;
  DavClient& cloud_;
  std::uint64_t budget_;
  RemoteSurvey listing_;
  std::optional<EngineError> failed_check_;
  VerifyReport report_;
};

}  // namespace

EngineResult<VerifyReport> verify_pass(const PassContext& pass, std::uint64_t budget) {
  return VerifyPass(pass, budget).run();
}

}  // namespace nimbrale
