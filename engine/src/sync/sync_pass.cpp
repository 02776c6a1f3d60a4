#include "engine/src/sync/sync_pass.h"

#include <fmt/core.h>

#include <algorithm>
#include <deque>

#include "base/src/log.h"
#include "base/src/text.h"
#include "engine/src/scan/refused_names.h"
#include "engine/src/sync/changes.h"
#include "engine/src/sync/file_failure.h"
#include "engine/src/sync/file_sender.h"
#include "engine/src/sync/given_up.h"

namespace nimbrale {
namespace {

constexpr log::Target kLog{"nimbrale_sync::sync"};

/// The re-hashes of one unproven copy, the first failure included, that passes ask for, and how
/// long after the last one: a re-hash that a proxy cuts off lasts as long every time.
constexpr std::int64_t kProofAttempts = 3;
constexpr std::int64_t kProofIntervalSecs = 600;

class SyncPass {
 public:
  SyncPass(const PassContext& pass, std::optional<DeletionAnswer> answer,
           std::optional<RemoteSurvey> listing)
      : pass_(pass), engine_(pass.engine), answer_(answer), listing_(std::move(listing)) {}

  EngineResult<PassReport> run() {
    pass_.report(Activity::Scan, "");
    // An unplugged disk must never look like a deletion.
    if (!platform::is_directory(pass_.folder.local_path)) {
      report_.state = FolderState::RootMissing;
      return std::move(report_);
    }
    TRY(take_in_given_up(pass_));
    TRY(survey());
    // At once, so that the window counts what is really missing while the rest of the pass runs.
    TRY(forget_what_came_back());
    if (answered_) TRY(pass_.record(&Index::confirm_held, *answered_));
    if (must_hold_deletions()) TRY(hold_deletions());
    if (!(holding() && found_nothing())) {
      TRY(update_copy());
    } else {
      TRY(delete_missing_items());
    }

    if (holding()) {
      report_.state = FolderState::ConfirmDeletions;
    } else if (!report_.errors.empty() || !report_.unverified.empty() ||
               !report_.unlisted.empty() || report_.unrestored > 0) {
      report_.state = FolderState::Partial;
    }
    if (holding() || confirmed_ || (was_holding_ && !changes_.has_unseen_files)) {
      held_count_ = static_cast<std::int64_t>(report_.pending_deletions);
    }
    return std::move(report_);
  }

  /// The deletions that await the user after `run`; none to leave the count as it is, since a pass
  /// that could not see all the files settles nothing.
  [[nodiscard]] std::optional<std::int64_t> held_count() const { return held_count_; }

 private:
  EngineResult<void> update_copy() {
    TRY(engine_.cloud.ensure_dir(pass_.folder.remote_path));
    TRY(look_at_server());
    TRY(hold_back_what_awaits_restore());
    TRY(clear_replaced_items());
    TRY(create_directories());
    TRY(take_lost_folders());
    TRY(record_unreadable_items());
    FileSender sender(pass_, scan_);
    TRY(send_changed_files(sender));
    TRY(prove_unproven_copies(sender));
    if (refused_directory_) return fail(*refused_directory_);
    TRY(delete_missing_items());
    return forget_stale_records();
  }

  // The index is read as it was before the scan: a file that a restore writes and records in the
  // meantime is then not taken for one that has disappeared.
  EngineResult<void> survey() {
    return engine_.index.read_under(pass_.folder, [&]() -> EngineResult<void> {
      const Folder current = TRY(engine_.index.folder(pass_.folder.id)).value_or(pass_.folder);
      was_holding_ = current.pending_deletions > 0;
      weigh_answer(current);
      // What went after the question was asked is not part of the answer.
      const RelSet held = confirmed_ ? TRY(engine_.index.held_items(pass_.folder.id)) : RelSet();
      const platform::Path& root = pass_.folder.local_path;
      scan_ =
          TRY(scan_folder(root, list_held_directory, platform::LeftOut(root, engine_.own_folder)));
      unrestored_ = Unrestored(TRY(engine_.index.unrestored_items(pass_.folder.id)));
      changes_ = TRY(find_changes(scan_, engine_.index, pass_.folder.id, held, unrestored_));
      TRY(count_unrestored());
      report_.skipped = std::move(scan_.skipped);
      return {};
    });
  }

  // An answer to a question that has since been asked again otherwise is no answer: the user has
  // not seen what changed in it. One that was accepted before the service stopped still holds.
  void weigh_answer(const Folder& current) {
    const DeletionAnswer asked{current.pending_deletions, current.held_revision};
    if (was_holding_ && answer_ == asked) {
      confirmed_ = true;
      if (current.confirmed_revision != asked.revision) answered_ = asked.revision;
      return;
    }
    confirmed_ = was_holding_ && current.confirmed_revision == asked.revision;
    if (answer_) {
      kLog.info("dossier {} : confirmation de {} suppression(s) ({}) ignorée, {} en attente ({})",
                pass_.folder.id, answer_->count, answer_->revision, asked.count, asked.revision);
    }
  }

  // Once the question is asked it stands until it is answered or no file is missing: bringing half
  // of the files back must not delete the other half. An answer covers what was asked about, and
  // the rest is weighed as in any pass, against what remains once the confirmed files are gone.
  [[nodiscard]] bool must_hold_deletions() const {
    if (was_holding_ && !confirmed_) return true;
    const std::uint64_t missing = unconfirmed_files();
    if (found_nothing()) return missing > 0;
    return missing >= engine_.mass_delete_min &&
           static_cast<double>(missing) >
               engine_.mass_delete_ratio *
                   static_cast<double>(changes_.indexed_files - changes_.confirmed_files);
  }

  [[nodiscard]] std::uint64_t unconfirmed_files() const {
    return changes_.missing_files - changes_.confirmed_files;
  }

  // Recorded before anything is sent: the new files of a pass that is cut short would otherwise
  // dilute the missing ones until the next pass found them too few to ask about.
  EngineResult<void> hold_deletions() {
    report_.pending_deletions = unconfirmed_files();
    if (!holding()) return {};
    std::vector<std::string> asked;
    for (const std::string& rel : changes_.missing) {
      if (!rel_is_within_any(rel, changes_.confirmed)) asked.push_back(rel);
    }
    return pass_.record(&Index::hold_items, static_cast<std::int64_t>(report_.pending_deletions),
                        asked);
  }

  [[nodiscard]] bool holding() const { return report_.pending_deletions > 0; }
  [[nodiscard]] bool found_nothing() const { return scan_.entries.empty() && scan_.kept.empty(); }

  // With an empty index the server may hold anything, such as the copy made before a reinstall.
  EngineResult<void> look_at_server() {
    if (!listing_ && changes_.index_is_empty) {
      listing_ = TRY(engine_.cloud.survey_remote_tree(pass_.folder.remote_path, pass_.stop));
    }
    const auto note_other_type = [&](const ScannedItem& item) {
      const DavEntry* remote = listed(item.rel);
      if (!remote || remote->is_dir == item.state.is_dir) return;
      RelSet& list = unrestored_.protects(item.rel) ? changes_.awaiting_restore : changes_.replaced;
      list.insert(item.rel);
    };
    for (const ScannedItem* directory : changes_.new_dirs) note_other_type(*directory);
    for (const ChangedFile& file : changes_.files) note_other_type(*file.item);
    return {};
  }

  [[nodiscard]] const DavEntry* listed(std::string_view rel) const {
    if (!listing_) return nullptr;
    const auto found = listing_->tree.find(rel);
    return found == listing_->tree.end() ? nullptr : &found->second;
  }

  // Sending it would take the place of a copy that is all the user has until it is restored.
  EngineResult<void> hold_back_what_awaits_restore() {
    for (const std::string& rel : changes_.awaiting_restore) {
      blocked_.insert(rel);
      TRY(record_file_error(
          rel,
          EngineError::Other{"non envoyé : Nimbrale garde sous ce nom un élément qui n'a pas "
                             "encore été restauré ; restaurez-le, ou renoncez à le restaurer"}));
    }
    return {};
  }

  EngineResult<void> clear_replaced_items() {
    if (!holding()) return delete_items(changes_.replaced);
    TRY(delete_items(confirmed_among(changes_.replaced)));
    for (const std::string& rel : changes_.replaced) {
      if (!changes_.confirmed.contains(rel)) blocked_.insert(rel);
    }
    return {};
  }

  [[nodiscard]] RelSet confirmed_among(const RelSet& items) const {
    RelSet confirmed;
    for (const std::string& rel : items) {
      if (changes_.confirmed.contains(rel)) confirmed.insert(rel);
    }
    return confirmed;
  }

  EngineResult<void> create_directories() {
    for (const ScannedItem* directory : changes_.new_dirs) {
      if (rel_is_within_any(directory->rel, blocked_)) continue;
      TRY(pass_.checkpoint());
      auto created = create_directory(directory->rel);
      if (created) continue;
      if (ends_the_pass(pass_, created.error())) return created;
      blocked_.insert(directory->rel);
      // Failed by a server that answers the rest, it is that folder's error, as for a file.
      if (created.error().is_server_fault()) {
        TRY(record_file_error(directory->rel, created.error()));
        continue;
      }
      // The pass will fail, but one name that the server refuses must not leave all the other
      // files unprotected for good.
      if (!refused_directory_) refused_directory_ = created.error();
    }
    return {};
  }

  EngineResult<void> create_directory(const std::string& rel) {
    if (const DavEntry* remote = listed(rel); !remote || !remote->is_dir) {
      TRY(engine_.cloud.ensure_dir(pass_.remote_path(rel)));
      ++report_.dirs_created;
    }
    Entry entry;
    entry.is_dir = true;
    return pass_.record(&Index::put_entry, rel, entry);
  }

  // After the directories, since recording one clears its error. What the server could not list
  // is that folder's trouble: it is tried again at the next pass, and the rest goes on.
  EngineResult<void> record_unreadable_items() {
    for (const auto& [rel, error] : scan_.unreadable) TRY(record_file_error(rel, error));
    if (!listing_) return {};
    for (const auto& [rel, error] : listing_->unreadable) {
      kLog.warn("{} : {}", rel, error.text());
      report_.unlisted.emplace_back(rel, unlisted_text(error));
      TRY(pass_.record(&Index::record_file_error, rel, report_.unlisted.back().second));
    }
    return {};
  }

  EngineResult<void> send_changed_files(FileSender& sender) {
    report_.unchanged = changes_.unchanged_files;
    for (const ChangedFile& file : changes_.files) pending_.insert(file.item->rel);
    for (const ChangedFile& file : changes_.files) TRY(send_in_turn(sender, file));
    return send_lost_files(sender);
  }

  EngineResult<void> send_lost_files(FileSender& sender) {
    while (!lost_files_.empty()) {
      const ChangedFile file = std::move(lost_files_.front());
      lost_files_.pop_front();
      TRY(send_in_turn(sender, file));
    }
    return {};
  }

  // The file itself went up after its folder was made again, and needs no second copy.
  EngineResult<void> send_in_turn(FileSender& sender, const ChangedFile& file) {
    TRY(send_file(sender, file));
    sent_.insert(file.item->rel);
    return take_lost_folders(file.item->rel);
  }

  // A copy that the server did not re-hash is asked about again in the passes that follow, a few
  // times, before only the daily check asks: the content is on the server, and sending it again
  // would cost the whole file for what one re-hash can tell.
  EngineResult<void> prove_unproven_copies(FileSender& sender) {
    const std::int64_t now = engine_.clock.now_unix_secs();
    std::vector<std::string> unproven;
    for (const FileError& error : TRY(engine_.index.check_errors(pass_.folder.id))) {
      if (error.attempts >= kProofAttempts || pending_.contains(error.rel)) continue;
      if (now - past_or_never(error.last_at, now) < kProofIntervalSecs) continue;
      if (rel_is_within_any(error.rel, blocked_) || !scan_.has_file(error.rel)) continue;
      unproven.push_back(error.rel);
    }
    if (unproven.empty()) return {};
    const auto entries = TRY(engine_.index.entries(pass_.folder.id));
    for (const std::string& rel : unproven) {
      const auto known = entries.find(rel);
      if (known == entries.end()) continue;
      TRY(pass_.checkpoint());
      if (TRY(sender.prove(rel, known->second))) continue;
      TRY(send_again(rel, known->second));
    }
    return send_lost_files(sender);
  }

  // In doubt meanwhile, so that a pass cut short leaves it to the next one. A file that this pass
  // has sent already goes again: its copy may be what the server has lost.
  EngineResult<void> send_again(const std::string& rel, const Entry& entry) {
    const ScannedItem* item = scanned(rel);
    if (item == nullptr || (pending_.contains(rel) && !sent_.contains(rel))) return {};
    pending_.insert(rel);
    sent_.erase(rel);
    TRY(pass_.record(&Index::set_in_doubt, rel));
    // The server is known not to hold this content, so it is sent without asking; but it may hold
    // another at the name, which an upload that it refuses must leave recorded.
    auto known = std::make_unique<Entry>(entry);
    known->mtime_ns = Entry::kInDoubt;
    known->sha256.reset();
    lost_files_.push_back({item, std::move(known)});
    return {};
  }

  EngineResult<void> send_file(FileSender& sender, const ChangedFile& file) {
    const ScannedItem& item = *file.item;
    if (rel_is_within_any(item.rel, blocked_)) return {};
    TRY(pass_.checkpoint());
    TRY(sender.check_space(item.state.size));
    const auto outcome = sender.send(file, changes_.index_is_empty ? listed(item.rel) : nullptr);
    if (outcome) {
      count(*outcome, item.state.size);
      return {};
    }
    if (ends_the_pass(pass_, outcome.error())) return fail(outcome.error());
    return record_file_error(item.rel, outcome.error());
  }

  // A folder that the server held has gone from it, with all that was sent below it: what the
  // index holds there is sent again in this pass, though nothing changed it on the disk.
  // `just_sent`: a file that went up after the folder was made again.
  EngineResult<void> take_lost_folders(std::string_view just_sent = {}) {
    const std::string_view root = trim(pass_.folder.remote_path, "/");
    for (const std::string& remote : engine_.cloud.take_remade_dirs()) {
      if (rel_is_within(root, remote)) {
        TRY(send_again_below("", just_sent));
      } else if (rel_is_within(remote, root)) {
        TRY(send_again_below(std::string_view(remote).substr(root.size() + 1), just_sent));
      }
    }
    return {};
  }

  EngineResult<void> send_again_below(std::string_view lost, std::string_view just_sent) {
    kLog.info("dossier {} : « {} » a disparu de Nimbrale, son contenu est renvoyé", pass_.folder.id,
              lost);
    const auto entries = TRY(engine_.index.entries(pass_.folder.id));
    for (const auto& [rel, entry] : entries) {
      if (!rel_is_within(rel, lost) || rel_is_within_any(rel, blocked_)) continue;
      if (rel == just_sent) continue;
      const ScannedItem* item = scanned(rel);
      if (item == nullptr || item->state.is_dir != entry.is_dir) continue;
      if (entry.is_dir) {
        TRY(engine_.cloud.ensure_dir(pass_.remote_path(rel)));
      } else {
        TRY(send_again(rel, entry));
      }
    }
    return {};
  }

  [[nodiscard]] const ScannedItem* scanned(std::string_view rel) const {
    const auto found = std::ranges::lower_bound(scan_.entries, rel, {}, &ScannedItem::rel);
    return found != scan_.entries.end() && found->rel == rel ? &*found : nullptr;
  }

  void count(FileSender::Outcome outcome, std::uint64_t size) {
    switch (outcome) {
      case FileSender::Outcome::Unchanged:
        ++report_.unchanged;
        break;
      case FileSender::Outcome::Adopted:
        ++report_.adopted;
        break;
      case FileSender::Outcome::Uploaded:
      case FileSender::Outcome::Unproven:
        ++report_.uploaded;
        report_.uploaded_bytes += size;
        break;
      case FileSender::Outcome::Vanished:
        ++report_.vanished;
        break;
    }
  }

  EngineResult<void> record_file_error(const std::string& rel, const EngineError& error) {
    kLog.warn("{} : {}", rel, error.text());
    report_.errors.emplace_back(rel, error.user_message());
    return pass_.record(&Index::record_file_error, rel, report_.errors.back().second);
  }

  EngineResult<void> delete_missing_items() {
    if (holding()) return delete_items(confirmed_among(changes_.deletions));
    return delete_items(changes_.deletions);
  }

  EngineResult<void> delete_items(const RelSet& items) {
    for (const std::string& rel : items) {
      TRY(pass_.checkpoint_before_deletion());
      // Nothing was ever stored under such a name, and asking about it can fail the pass.
      if (server_refuses_path(rel)) {
        TRY(pass_.record(&Index::remove_entry, rel));
        continue;
      }
      pass_.report(Activity::Delete, rel);
      auto deleted = engine_.cloud.delete_item(pass_.remote_path(rel));
      if (!deleted) {
        TRY(keep_undeleted(rel, deleted.error()));
        continue;
      }
      TRY(pass_.record(&Index::remove_entry, rel));
      ++report_.deleted;
    }
    return {};
  }

  // One item that the server will not delete, while it answers the rest, stays recorded and is
  // deleted at a later pass; nothing new is sent in its place meanwhile.
  EngineResult<void> keep_undeleted(const std::string& rel, const EngineError& error) {
    if (ends_the_pass(pass_, error)) return fail(error);
    blocked_.insert(rel);
    kLog.warn("{} : {}", rel, error.text());
    report_.errors.emplace_back(
        rel, fmt::format("pas encore supprimé de Nimbrale — {}", error.user_message()));
    return pass_.record(&Index::record_file_error, rel, report_.errors.back().second);
  }

  EngineResult<void> forget_stale_records() {
    RelSet failing = scan_.kept;
    for (const auto& error : report_.errors) failing.insert(error.first);
    for (const auto& folder : report_.unlisted) failing.insert(folder.first);
    // A copy that the server could not re-hash is in doubt until a check proves it.
    const auto unverified = TRY(engine_.index.check_errors(pass_.folder.id));
    for (const FileError& error : unverified) {
      if (!scan_.has_file(error.rel)) continue;
      failing.insert(error.rel);
      report_.unverified.emplace_back(error.rel, error.message);
    }
    TRY(pass_.record(&Index::clear_file_errors_where,
                     [&](std::string_view rel) { return failing.contains(rel); }));

    const auto uploads = TRY(engine_.index.uploads(pass_.folder.id));
    for (const PendingUpload& upload : uploads) {
      if (scan_.has_file(upload.rel) || scan_.keeps(upload.rel)) continue;
      TRY(engine_.cloud.delete_upload(upload.upload_id));
      TRY(pass_.record(&Index::drop_upload, upload.rel));
    }
    return {};
  }

  // A file back on the disk is the pass's again, however it came back, and so is a directory with
  // all that the index holds in it.
  EngineResult<void> forget_what_came_back() {
    for (const std::string& rel : unrestored_.items()) {
      if (scan_.has_file(rel) || changes_.unrestored_back.contains(rel)) {
        TRY(pass_.record(&Index::forget_unrestored, rel));
      }
    }
    return count_unrestored();
  }

  // Of the list, not of the index: what an undelete left may be unknown to the index.
  EngineResult<void> count_unrestored() {
    report_.unrestored =
        static_cast<std::uint64_t>(TRY(engine_.index.unrestored_count(pass_.folder.id)));
    return {};
  }

  const PassContext& pass_;
  Engine& engine_;
  std::optional<DeletionAnswer> answer_;
  bool confirmed_ = false;
  std::optional<std::int64_t> answered_;  ///< The revision to record as confirmed.
  bool was_holding_ = false;
  std::optional<std::int64_t> held_count_;
  std::optional<RemoteSurvey> listing_;
  LocalScan scan_;
  Changes changes_;
  Unrestored unrestored_;
  RelSet blocked_;  ///< Nothing can be sent to or below these in this pass.
  /// Unchanged on the disk, and lost on the server with a folder, or found other than recorded.
  std::deque<ChangedFile> lost_files_;
  RelSet pending_;  ///< The files that this pass sends.
  RelSet sent_;     ///< Those of them that it has sent, or tried to.
  std::optional<EngineError> refused_directory_;
  PassReport report_;
};

std::optional<std::string> message_of(const PassReport& report) {
  switch (report.state) {
    case FolderState::Partial:
      if (!report.unlisted.empty()) {
        return fmt::format("« {} » : {}", report.unlisted.front().first,
                           report.unlisted.front().second);
      }
      if (report.errors.empty() && report.unrestored > 0) {
        return fmt::format("{} fichier(s) à restaurer : leur copie reste sur Nimbrale",
                           report.unrestored);
      }
      if (report.errors.empty()) {
        return fmt::format("{} fichier(s) non vérifié(s) sur Nimbrale", report.unverified.size());
      }
      return fmt::format("{} fichier(s) non envoyé(s)", report.errors.size());
    case FolderState::RootMissing:
      return "dossier introuvable sur ce PC : rien n'est supprimé sur Nimbrale";
    case FolderState::ConfirmDeletions: {
      const bool one = report.pending_deletions == 1;
      return fmt::format(
          "{} fichier{} supprimé{} d'un coup : confirmation demandée avant de {} retirer de "
          "Nimbrale",
          report.pending_deletions, one ? "" : "s", one ? "" : "s", one ? "le" : "les");
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

EngineResult<PassReport> sync_pass(const PassContext& pass, std::optional<DeletionAnswer> confirmed,
                                   std::optional<RemoteSurvey> listing) {
  SyncPass sync(pass, confirmed, std::move(listing));
  auto report = sync.run();
  if (!report) return fail(record_failure(pass, report.error()));
  TRY(pass.record(&Index::finish_pass, report->state, message_of(*report), sync.held_count()));
  // The first whole copy is a complete check of itself: each of its files was proved as it went
  // up or was found. The daily check comes a day later, not at the next pass.
  if (report->state == FolderState::Ok && !pass.folder.last_verify_at) {
    TRY(pass.record(&Index::set_folder_verified));
  }
  return report;
}

EngineError record_failure(const PassContext& pass, const EngineError& error) {
  // Waiting as the server asks ends the pass without failing the folder.
  if (error.is<EngineError::Cancelled>() || error.asked_wait()) return error;
  const FolderState state =
      error.is<EngineError::SpaceFull>() ? FolderState::QuotaExceeded : FolderState::Error;
  const auto recorded = pass.record(&Index::finish_pass, state, error.user_message(), std::nullopt);
  return recorded ? error : recorded.error();
}

}  // namespace nimbrale
