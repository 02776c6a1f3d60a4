/*
 * Checks how protected folders become Explorer shortcuts and registry records, with FakeDesktop in
 * place of Windows. The fake writes the target's path as the content of the .lnk file, so a
 * snapshot of the folder shows both names and targets. It also keeps a line for a call before it
 * refuses it, so the lists read with take() end with the step that failed or what followed it.
 */
#include <gmock/gmock.h>

#include "app/src/explorer/entry.h"
#include "app/src/explorer/shortcut_names.h"
#include "app/tests/support/fake_desktop.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale {
namespace {

using platform::Path;
using testing::ElementsAre;

TEST(ShortcutNames, AreValidAndDistinct) {
  // Order matters, since a name is chosen against those already taken. "Photos (2)" becomes
  // "Photos (2) (2).lnk" because "photos (2).lnk" differs from it only by case. "Été" and "été"
  // both stay as they are, so accented letters are not folded.
  const std::pair<const char*, const char*> in_order[] = {
      {"Photos", "Photos.lnk"},     {"photos", "photos (2).lnk"},
      {"Photos", "Photos (3).lnk"}, {"Photos (2)", "Photos (2) (2).lnk"},
      {"a:b?", "a_b_.lnk"},         {"Notes. . ", "Notes.lnk"},
      {"...", "Dossier.lnk"},       {"", "Dossier (2).lnk"},
      {"Été", "Été.lnk"},           {"été", "été.lnk"},
      {"a.lnk", "a.lnk.lnk"},       {"a.lnk", "a (2).lnk"},
  };
  std::vector<std::string> taken;
  for (const auto& [folder, shortcut] : in_order) {
    taken.push_back(shortcut_name(folder, taken));
    EXPECT_EQ(taken.back(), shortcut);
  }
}

class ExplorerEntry : public testing::Test {
 protected:
  TextResult<void> sync() {
    return sync_explorer_entry(desktop_, data_.path(),
                               {{"Photos", Path("ici")}, {"Devis", Path("là")}});
  }

  const std::string folder_ = "Dossiers protégés";
  TempDir data_;
  FakeDesktop desktop_;
};

TEST_F(ExplorerEntry, ReplacesAndRemovesShortcutsButNothingElse) {
  // The upper-case .LNK shows that old shortcuts are recognised whatever the case of their
  // extension, while notes.txt must survive.
  for (const char* name : {"/Ancien.LNK", "/Photos.LNK", "/Devis.lnk", "/notes.txt"}) {
    data_.write(folder_ + name, "avant");
  }
  must(sync());
  EXPECT_EQ(
      data_.snapshot(folder_),
      (TempDir::Snapshot{{"Photos.lnk", "ici"}, {"Devis.lnk", "là"}, {"notes.txt", "avant"}}));

  remove_explorer_entry(desktop_, data_.path());
  EXPECT_EQ(data_.snapshot(folder_), (TempDir::Snapshot{{"notes.txt", "avant"}}));

  // Once nothing else is left in the folder, it goes too, even though the desktop calls that start
  // with "explorer" are refused.
  data_.remove(folder_ + "/notes.txt");
  desktop_.refuse("explorer");
  remove_explorer_entry(desktop_, data_.path());
  EXPECT_FALSE(data_.exists(folder_));
}

TEST_F(ExplorerEntry, StopsAtTheFirstFailureAndAnnouncesWhatWasRegistered) {
  desktop_.refuse("explorer shortcut");
  EXPECT_EQ(must_fail(sync()), "refusé");
  EXPECT_THAT(desktop_.take(), ElementsAre("explorer shortcut Photos.lnk"));

  // The fake holds one refused prefix, so the shortcuts succeed this time. Two values were set
  // before the failure, hence the final announce, which the failed shortcut above did not bring.
  desktop_.refuse("explorer set SortOrderIndex");
  EXPECT_EQ(must_fail(sync()), "entrée de l'Explorateur non créée : refusé");
  EXPECT_THAT(desktop_.take(),
              ElementsAre("explorer shortcut Photos.lnk", "explorer shortcut Devis.lnk",
                          "explorer set ", "explorer set System.IsPinnedToNameSpaceTree",
                          "explorer set SortOrderIndex", "explorer announce"));
}

}  // namespace
}  // namespace nimbrale
