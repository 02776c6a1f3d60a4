/*
 * Makes random changes on disk against a server that fails at random, then checks that the server
 * holds what the disk holds, or that the folder's state and errors say why not. A round makes five
 * changes, runs a pass with faults in two cases of three, and ends with a pass without them, whose
 * result has to account for the whole tree. The random numbers come from one seeded generator, so
 * a seed repeats its run as long as the order of the draws is kept.
 */
#include <algorithm>
#include <array>
#include <random>

#include "base/src/unicode.h"
#include "engine/src/scan/refused_names.h"
#include "engine/tests/protected_folder.h"

namespace nimbrale {
namespace {

using devserver::Fault;

// The server refuses these, so the folder's state has to say that they are not protected.
constexpr std::array kRefusedNames{".htaccess", ".HTACCESS", "envoi.filepart", "Livraison.part/f"};

/// A folder that lives at random while the server misbehaves.
class RandomLife : public ProtectedFolder, public testing::WithParamInterface<unsigned> {
 protected:
  RandomLife() {
    // Contents run from 0 to 99 bytes, so a limit of 40 sends some files whole and others in up to
    // three parts.
    engine.chunk_threshold = engine.chunk_size = 40;
    engine.mass_delete_min = 4;
  }

  void change_disk() {
    const std::string item = any_item();
    // With no item to work on, the choice falls to 0, which creates one; the other branches need
    // an item.
    const std::size_t choice = item.empty() ? 0 : below(10);
    if (choice < 4) {
      if (const auto rel = free_place()) write(*rel, content());
    } else if (choice < 6) {
      if (!item.ends_with('/')) write(item, content());
    } else if (choice == 6) {
      remove(item);
    } else if (choice == 7) {
      const auto rel = free_place();
      // Keeps a directory from being moved into itself: "a/" is not renamed to "a/b".
      if (rel && !rel->starts_with(item)) disk.rename(local(item), local(*rel));
    } else if (choice == 8) {
      change_case(join_rel(item, ""));
    } else {
      // The item changes its type under the same name: a directory becomes a file, and a file
      // becomes a directory with a file in it.
      remove(item);
      write(item.ends_with('/') ? join_rel(item, "") : item + "/dedans", content());
    }
  }

  void run_faulty_pass() {
    constexpr std::array kMethods{"PUT", "PATCH", "MKCOL", "DELETE", "MOVE", "PROPFIND", "GET"};
    const std::array faults{Fault::status(503), Fault::status(500), Fault::status(423),
                            Fault::cut(), Fault::cut().after_handling()};
    for (int n = 0; n < 3; ++n) {
      const Fault fault = one_of(faults).skipping(static_cast<int>(below(3)));
      server.inject({one_of(kMethods)}, fault.times(1 + static_cast<int>(below(4))));
    }
    const bool finished = below(4) == 0 ? try_verify(100).has_value() : try_sync().has_value();
    server.clear_faults();
    // A pass that failed promises nothing, but one that finished and says Ok has to be right.
    if (finished && folder().state == FolderState::Ok) {
      EXPECT_EQ(on_server(), on_disk());
    }
  }

  void run_quiet_pass() {
    if (sync().state == FolderState::ConfirmDeletions) {
      EXPECT_EQ(requests("DELETE"), 0U);
      confirm();
    }
    auto expected = on_disk();
    const std::vector<FileError> unchecked = must(engine.index.check_errors(id));
    for (const FileError& error : file_errors()) {
      // The copy is there, but a check has yet to prove it.
      if (std::ranges::find(unchecked, error) != unchecked.end()) continue;
      EXPECT_TRUE(server_refuses_name(rel_name(error.rel))) << error.rel << " " << error.message;
      // A refused directory gives one error, so what lies under it leaves the expected tree with
      // it.
      std::erase_if(expected, [&](const auto& item) {
        return item.first == error.rel || item.first.starts_with(error.rel + "/");
      });
    }
    EXPECT_EQ(on_server(), expected);
    const bool whole = expected == on_disk() && unchecked.empty();
    EXPECT_EQ(folder().state, whole ? FolderState::Ok : FolderState::Partial);
  }

  std::size_t below(std::size_t limit) { return random_() % limit; }

 private:
  template <class Items>
  typename Items::value_type one_of(const Items& items) {
    return items[below(items.size())];
  }

  std::string content() { return std::string(below(100), static_cast<char>('a' + below(26))); }

  /// A directory's ends in "/".
  std::string any_item() {
    std::vector<std::string> items;
    for (const auto& item : disk.snapshot("Docs")) {
      if (!server_refuses_path(item.first)) items.push_back(item.first);
    }
    return items.empty() ? "" : one_of(items);
  }

  std::optional<std::string> free_place() {
    constexpr std::array kNames{"a",     "a.txt",      "a b",      "b",          "100% #&+;=",
                                "l'été", "no\u0308el", "日本語 😀", "_%_.tar.gz", " espace"};
    const std::string parent(remote_parent(any_item()));
    const std::string rel = join_rel(parent, one_of(kNames));
    // A disk that ignores letter case would take a twin for the item itself.
    for (const auto& item : on_disk()) {
      if (to_lower(join_rel(item.first, "")) == to_lower(normalize_nfc(rel))) return std::nullopt;
    }
    // Now and then a refused name is put beside the place found. any_item() passes over such
    // paths, so no later change picks it.
    if (below(20) == 0) write(join_rel(parent, one_of(kRefusedNames)), "x");
    return below(3) == 0 ? rel + "/f" : rel;
  }

  void change_case(const std::string& rel) {
    std::string name(rel_name(rel));
    if (std::isalpha(static_cast<unsigned char>(name.front())) == 0) return;
    // Flipping 0x20 swaps the case of an ASCII letter ('a' is 0x61, 'A' is 0x41), hence the check
    // that leaves other names as they are.
    name.front() = static_cast<char>(name.front() ^ 0x20);
    disk.rename(local(rel), local(join_rel(remote_parent(rel), name)));
  }

  std::mt19937 random_{GetParam()};
};

TEST_P(RandomLife, ServerEqualsDiskOrTheStateSaysWhyNot) {
  // Stops at the first failure, since later rounds build on the same disk and server.
  for (int round = 0; round < 60 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    for (int step = 0; step < 5; ++step) change_disk();
    if (below(3) != 0) run_faulty_pass();
    run_quiet_pass();
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomLife, testing::Values(1, 2));

}  // namespace
}  // namespace nimbrale
