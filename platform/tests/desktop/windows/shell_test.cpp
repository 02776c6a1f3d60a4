/*
 * Checks the shell services against the real registry, shortcuts, file manager and programs of the
 * user. Results are read back by separate helpers or seen by their effect, such as a file that a
 * started program leaves. The registry tests remove their entries in their last steps, so one that
 * stops early can leave some behind.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/src/desktop/autostart.h"
#include "platform/src/desktop/elevation.h"
#include "platform/src/desktop/explorer.h"
#include "platform/src/desktop/opener.h"
#include "platform/src/desktop/user_folders.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/windows/wide.h"
#include "platform/testing/desktop/windows/shell_records.h"
#include "platform/testing/disk.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform::test {
namespace {

const std::string kCurrentVersion = R"(Software\Microsoft\Windows\CurrentVersion)";

TEST(Explorer, WritesEachTypeOfValueAndDeletesWholeKeys) {
  const auto explorer = make_explorer();
  const std::string top = R"(Software\Nimbrale essai)";
  // Two levels below `top`, so writing has to create the keys between, and deleting `top` has to
  // take the keys under it along.
  const std::string key = top + R"(\Clé\Sous-clé)";
  // The empty name stands for the key's default value. The expandable text must come back with
  // `%SystemRoot%` still in it, and the number is too large for a signed 32-bit integer.
  const std::pair<std::string, RegistryValue> values[] = {
      {"", "Dossiers protégés"},
      {"Chemin", ExpandableText{R"(%SystemRoot%\é)"}},
      {"Nombre", std::uint32_t{0xF080004D}},
  };
  for (const auto& [name, value] : values) must(explorer->set_value(key, name, value));
  for (const auto& [name, value] : values) EXPECT_EQ(read_registry_value(key, name), value);

  must(explorer->delete_value(key, "Nombre"));
  EXPECT_EQ(read_registry_value(key, "Nombre"), std::nullopt);
  EXPECT_TRUE(read_registry_value(key, "Chemin"));

  must(explorer->delete_key(top));
  EXPECT_FALSE(registry_key_exists(top));
  // Deleting what is already gone must succeed, for a key as for a value.
  must(explorer->delete_key(top));
  must(explorer->delete_value(key, "Nombre"));
}

TEST(Explorer, WritesAndReplacesShortcutsEvenToAMissingFolder) {
  const TempDir temp;
  const auto explorer = make_explorer();
  temp.mkdir("Été 2024");
  // Both rounds write the same shortcut, so the second must replace the first, although its target
  // does not exist.
  for (const Path& target : {temp.at("Été 2024"), temp.at("Disparu")}) {
    must(explorer->create_shortcut(target, temp.at("Été.lnk"), "Dossier protégé"));
    const Shortcut written = read_shortcut(temp.at("Été.lnk"));
    EXPECT_EQ(written.target, target);
    EXPECT_EQ(written.description, "Dossier protégé");
  }
  // The target is there, but the folder meant to hold the shortcut is not.
  EXPECT_FALSE(explorer->create_shortcut(temp.path(), temp.at("absent/Été.lnk"), ""));
}

TEST(Autostart, QuotesTheProgramAndHeedsTheTaskManagersSwitch) {
  const auto autostart = make_autostart("Essai", "--minimized");
  must(autostart->set_enabled(true));
  // The quotes keep a program path with spaces in one piece.
  EXPECT_EQ(read_registry_value(kCurrentVersion + R"(\Run)", "Essai"),
            RegistryValue("\"" + must(executable_path()).bytes() + "\" --minimized"));

  // Plays the user switching the entry off in the task manager: that record is separate from the
  // `Run` value, which stays in place.
  const BYTE switched_off[12] = {3};
  RegSetKeyValueW(HKEY_CURRENT_USER,
                  to_wide(kCurrentVersion + R"(\Explorer\StartupApproved\Run)").c_str(), L"Essai",
                  REG_BINARY, switched_off, sizeof switched_off);
  EXPECT_FALSE(must(autostart->is_enabled()));
  // Switching on here must also overcome the task manager's record, or the entry would stay
  // without effect.
  must(autostart->set_enabled(true));
  EXPECT_TRUE(must(autostart->is_enabled()));
  must(autostart->set_enabled(false));
}

// A copy run once from a download must not take the start away from the one installed, unless the
// user turns the switch on there.
TEST(Autostart, AnEntrySwitchedOnFollowsTheProgramOnlyOnceItsOwnIsGone) {
  const auto autostart = make_autostart("Essai", "--minimized");
  const std::string run = kCurrentVersion + R"(\Run)";
  // With no entry at all, following the program must not create one.
  must(autostart->follow_program());
  EXPECT_EQ(read_registry_value(run, "Essai"), std::nullopt);

  const TempDir temp;
  // The file is never started: it only has to exist, so that the entry counts as another installed
  // copy.
  temp.write("Programmes/Nimbrale.exe", "MZ");
  const RegistryValue installed("\"" + temp.at("Programmes/Nimbrale.exe").bytes() +
                                "\" --minimized");
  const auto explorer = make_explorer();
  must(explorer->set_value(run, "Essai", installed));
  EXPECT_TRUE(must(autostart->starts_another_copy()));
  // The other copy still exists, so its entry must stay untouched; only set_enabled(true) below
  // takes it over.
  must(autostart->follow_program());
  EXPECT_EQ(read_registry_value(run, "Essai"), installed);
  must(autostart->set_enabled(true));
  EXPECT_TRUE(must(autostart->is_enabled()));
  EXPECT_FALSE(must(autostart->starts_another_copy()));

  const RegistryValue moved(R"("C:\Ancien dossier\Nimbrale.exe" --minimized)");
  // One entry names a path that does not exist and the other has no path at all. Both count as
  // gone: neither is enabled nor another copy, and follow_program() puts this program in their
  // place.
  for (const RegistryValue& gone : {moved, RegistryValue("Nimbrale.exe --minimized")}) {
    must(explorer->set_value(run, "Essai", gone));
    EXPECT_FALSE(must(autostart->is_enabled()));
    EXPECT_FALSE(must(autostart->starts_another_copy()));
    must(autostart->follow_program());
    EXPECT_TRUE(must(autostart->is_enabled()));
  }

  // What the user switched off stays as it was.
  must(explorer->set_value(run, "Essai", moved));
  // The loop above showed that this same entry gets replaced, so the switch alone makes the
  // difference here.
  const BYTE switched_off[12] = {3};
  RegSetKeyValueW(HKEY_CURRENT_USER,
                  to_wide(kCurrentVersion + R"(\Explorer\StartupApproved\Run)").c_str(), L"Essai",
                  REG_BINARY, switched_off, sizeof switched_off);
  must(autostart->follow_program());
  EXPECT_EQ(read_registry_value(run, "Essai"), moved);
  must(autostart->set_enabled(false));
}

TEST(Opener, HandsAFileToItsDefaultProgram) {
  const TempDir temp;
  // `%~dp0` is the folder of the script itself, so the new file lands beside it whatever the
  // current folder is. The space in the name checks that the path is passed whole.
  temp.write("un script.bat", "echo > \"%~dp0opened\"\r\n");
  must(make_opener()->open_path(temp.at("un script.bat")));
  EXPECT_TRUE(eventually([&] { return temp.exists("opened"); }));
}

TEST(Opener, ShowsAFolderInTheFileManager) {
  const TempDir temp;
  temp.mkdir("Été 2024");
  must(make_opener()->open_path(temp.at("Été 2024")));
  HWND window = nullptr;
  // The window is found by its title, the folder's name, and then closed so that the test leaves
  // none open.
  ASSERT_TRUE(eventually([&] { return window = FindWindowW(nullptr, L"Été 2024"); }));
  SendMessageW(window, WM_CLOSE, 0, 0);
}

TEST(Elevation, StartsTheProgramWithItsParameters) {
  if (!runs_under_wine()) GTEST_SKIP() << "Windows would wait for the user's consent";
  const TempDir temp;
  const auto elevation = make_elevation();
  EXPECT_FALSE(elevation->launch_elevated(temp.at("absent.exe"), ""));
  // The launch does not wait for the command to finish, hence the wait for the folder that it
  // makes.
  ASSERT_TRUE(elevation->launch_elevated(env_path("ComSpec").value(),
                                         "/c mkdir \"" + temp.at("élevé").bytes() + "\""));
  EXPECT_TRUE(eventually([&] { return temp.exists("élevé"); }));
}

TEST(UserFolders, LocalDataIsNotTheRoamingFolder) {
  EXPECT_EQ(must(local_data_folder()), env_path("LOCALAPPDATA"));
}

}  // namespace
}  // namespace nimbrale::platform::test
