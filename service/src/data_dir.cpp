#include "service/src/data_dir.h"

#include <fmt/core.h>

#include "platform/src/system/file_system.h"
#include "platform/src/system/random.h"

namespace nimbrale::service {
namespace {

using platform::FileType;
using platform::HeldFacts;
using platform::HeldItem;
using platform::Path;
using platform::SystemError;
using platform::SystemResult;

// Another user cannot plant every name that these draws could give; a name taken this many times
// running is no chance.
constexpr int kNameDraws = 8;
constexpr std::size_t kDrawnBytes = 3;

bool is_trusted(const HeldFacts& facts, const Trust& trust) {
  return facts.owned_by_system || trust(facts.owner_id);
}

bool is_gone(const SystemError& error) { return error.kind == SystemError::Kind::NotFound; }

// Tries a fresh drawn name until one is free: `attempt` answers `AlreadyExists` for a taken one.
template <typename Attempt>
SystemResult<Path> under_a_free_name(const Path& folder, const std::string& stem,
                                     const DataDirCalls& calls, const Attempt& attempt) {
  SystemResult<void> last = {};
  for (int draw = 0; draw < kNameDraws; ++draw) {
    const Path name = folder / (stem + " " + calls.draw_name_part());
    last = attempt(name);
    if (last) return name;
    if (last.error().kind != SystemError::Kind::AlreadyExists) break;
  }
  return fail(last.error());
}

class Preparation {
 public:
  Preparation(const Path& data_dir, const std::string& when, const Trust& trust,
              const DataDirCalls& calls)
      : data_dir_(data_dir), when_(when), trust_(trust), calls_(calls) {}

  TextResult<PreparedDataDir> run() {
    const auto created = calls_.create(data_dir_);
    if (created) return PreparedDataDir{};
    if (created.error().kind != SystemError::Kind::AlreadyExists) {
      return refused("création impossible (" + created.error().text() + ")");
    }

    auto held = calls_.hold(data_dir_);
    if (!held) return refused("ouverture impossible (" + held.error().text() + ")");
    held_ = std::move(*held);
    const auto facts = held_->facts();
    if (!facts) return refused("propriétaire illisible (" + facts.error().text() + ")");

    if (is_trusted(*facts, trust_)) {
      if (facts->type == FileType::Link) {
        return refused("c'est un lien vers un autre dossier, donnez un vrai dossier");
      }
      if (facts->type == FileType::Directory) {
        close_to_others();
        if (const auto moved = move_out_foreign_entries(); moved) return prepared_;
      }
    }
    return replace_whole();
  }

 private:
  TextResult<PreparedDataDir> refused(const std::string& why) const {
    return fail(fmt::format("dossier de données {} : {}", data_dir_.display(), why));
  }

  // Before its items are listed, so that another user can add none that the list would miss.
  void close_to_others() {
    if (const auto closed = held_->keep_to_system(); !closed) {
      prepared_.rights_not_set = closed.error().text();
    }
  }

  // One level is enough: what someone else put deeper lies in an item that he made, and its owner
  // shows here. Fails, with the reason in `prepared_`, when the folder must go whole.
  SystemResult<void> move_out_foreign_entries() {
    const auto names = calls_.list(data_dir_);
    if (!names) return give_up("contenu illisible", names.error());
    for (const std::string& name : *names) {
      const auto facts = calls_.read_facts(data_dir_ / name);
      if (!facts && is_gone(facts.error())) continue;
      if (facts && is_trusted(*facts, trust_)) continue;
      TRY(move_out(name));
    }
    return {};
  }

  // Judged again through the handle that moves it, so that what goes is what was found foreign.
  SystemResult<void> move_out(const std::string& name) {
    auto item = calls_.hold(data_dir_ / name);
    if (!item && is_gone(item.error())) return {};
    if (!item) return give_up_on(name, item.error());
    const auto facts = (*item)->facts();
    if (facts && is_trusted(*facts, trust_)) return {};

    if (!prepared_.entries_folder) {
      const auto made = under_a_free_name(data_dir_, "écartés " + when_, calls_, calls_.create);
      if (!made) return give_up_on(name, made.error());
      prepared_.entries_folder = *made;
    }
    if (const auto moved = (*item)->rename_to(*prepared_.entries_folder / name); !moved) {
      return give_up_on(name, moved.error());
    }
    prepared_.entries_set_aside.push_back(
        {.name = name,
         .owner_id = facts ? std::optional<std::string>(facts->owner_id) : std::nullopt});
    return {};
  }

  SystemResult<void> give_up(const std::string& why, const SystemError& error) {
    prepared_.entry_not_moved = why + " (" + error.text() + ")";
    return fail(error);
  }

  SystemResult<void> give_up_on(const std::string& name, const SystemError& error) {
    return give_up("« " + name + " », d'un autre utilisateur, impossible à écarter", error);
  }

  // Renamed through the handle, so that it is the item that was judged, and not what its maker may
  // have put at the path since, that goes.
  TextResult<PreparedDataDir> replace_whole() {
    const Path beside = data_dir_.parent().value_or(Path("."));
    const std::string stem = std::string(data_dir_.file_name()) + " écarté " + when_;
    const auto aside = under_a_free_name(beside, stem, calls_,
                                         [&](const Path& name) { return held_->rename_to(name); });
    if (!aside) {
      return refused("créé par un autre utilisateur, il n'a pas pu être mis de côté (" +
                     aside.error().text() + ")");
    }
    if (const auto made = calls_.create(data_dir_); !made) {
      return refused("création impossible (" + made.error().text() + ")");
    }
    return PreparedDataDir{.set_aside = *aside, .entry_not_moved = prepared_.entry_not_moved};
  }

  const Path& data_dir_;
  const std::string& when_;
  const Trust& trust_;
  const DataDirCalls& calls_;
  std::unique_ptr<HeldItem> held_;
  PreparedDataDir prepared_;
};

}  // namespace

platform::SystemResult<std::vector<std::string>> DataDirCalls::list_names(const Path& folder) {
  std::vector<std::string> names;
  TRY(platform::list_directory(
      folder, [&](std::string_view name, const auto& /*info*/) { names.emplace_back(name); }));
  return names;
}

std::string DataDirCalls::draw_hex() { return platform::random_hex(kDrawnBytes); }

TextResult<PreparedDataDir> prepare_data_dir(const Path& data_dir, const std::string& when,
                                             const Trust& trust, const DataDirCalls& calls) {
  return Preparation(data_dir, when, trust, calls).run();
}

}  // namespace nimbrale::service
