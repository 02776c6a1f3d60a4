/*
 * Builds the folder cards in two layers: what the index says, kept between calls, and what the
 * live state adds at each call. The kept cards are used again while the index reports the version
 * they were read at. The live layer is put on a copy, so a restore or failure that is over leaves
 * no trace in them.
 */
#include "core/src/backend/folder_cards.h"

#include "engine/src/paths.h"

namespace nimbrale {
namespace {

constexpr std::int64_t kErrorsShown = 50;

FolderView card_of(const Folder& row) {
  FolderView card;
  card.id = row.id;
  card.name = rel_name(row.remote_path);
  card.local_path = row.local_path;
  card.remote_path = row.remote_path;
  card.state = row.state;
  card.last_success_at = row.last_success_at;
  card.last_verify_at = row.last_verify_at;
  card.last_error = row.last_error;
  card.pending_deletions = row.pending_deletions;
  card.held_revision = row.held_revision;
  card.unrestored_revision = row.unrestored_revision;
  return card;
}

// These two give false when something could not be read.
bool read_counts(Index& index, FolderView& card) {
  const auto stats = index.stats(card.id);
  if (stats) {
    card.files = stats->files;
    card.bytes = stats->bytes;
    card.error_count = stats->error_count;
    card.unverified_count = stats->unverified_count;
  }
  // Asked for even when the counts failed, so that one unreadable part does not hide the others.
  auto errors = index.file_errors(card.id, kErrorsShown);
  if (errors) card.errors = std::move(*errors);
  const auto unrestored = index.unrestored_count(card.id);
  if (unrestored) card.unrestored = *unrestored;
  return stats && errors && unrestored;
}

bool read_cards(Index& index, std::vector<FolderView>& cards) {
  cards.clear();
  const auto rows = index.folders();
  if (!rows) return false;
  bool whole = true;
  // `&=` does not short-circuit: after a folder that could not be read whole, the next ones still
  // get their cards.
  for (const Folder& row : *rows) whole &= read_counts(index, cards.emplace_back(card_of(row)));
  return whole;
}

}  // namespace

std::vector<FolderView> FolderCards::folder_views(const Live& live) {
  std::vector<FolderView> cards = indexed_cards();
  for (FolderView& card : cards) {
    card.busy = live.busy_folder == card.id;
    card.restoring = card.busy && live.current && live.current->action == "restore";
    // The folder fills up again: what the last pass found missing is on its way back.
    if (card.restoring &&
        (card.state == FolderState::RootMissing || card.state == FolderState::ConfirmDeletions)) {
      card.state = FolderState::Partial;
    }
    if (const auto failure = live.failures.find(card.id); failure != live.failures.end()) {
      card.failure = failure->second;
    }
  }
  return cards;
}

std::vector<FolderView> FolderCards::indexed_cards() {
  const auto reading = reading_.access();
  if (const auto opened = ensure_open(reading->index); !opened) {
    kBackendLog.error("lecture de l'état impossible : {}", opened.error());
    return {};
  }
  // Taken before the cards, so that a change made while they are read shows at the next call.
  const auto version = reading->index->data_version();
  if (!version || *version != reading->version) {
    // Cleared first, so that cards read in part are not taken for current. Say the version is 7
    // and a change makes it 8 during the reading: 7 is stored, and the next call sees 8 and reads
    // again.
    reading->version.reset();
    if (read_cards(*reading->index, reading->cards) && version) reading->version = *version;
  }
  return reading->cards;
}

TextResult<void> FolderCards::ensure_open(std::optional<Index>& index) const {
  if (!index) index.emplace(TRY(context_.connect_to_index()));
  return {};
}

void FolderCards::close(const std::function<void()>& meanwhile) {
  // Held while `meanwhile` runs, which makes folder_views wait on other threads; `meanwhile`
  // itself must not call it.
  const auto reading = reading_.access();
  reading->index.reset();
  // A version from the closed connection could equal that of the index opened next, and the old
  // cards would pass for its own.
  reading->version.reset();
  meanwhile();
}

}  // namespace nimbrale
