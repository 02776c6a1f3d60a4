/*
 * Tests the rules for adding and removing protected folders, and for the name a folder gets on the
 * server. add_folder() is given paths that it has to refuse or to number, with the fixture's
 * folder as the one already there. The last test checks safe_remote_name() by itself, against a
 * table.
 */
#include <fmt/core.h>

#include "engine/src/sync/names.h"
#include "engine/src/sync/sync_pass.h"
#include "engine/tests/protected_folder.h"

namespace nimbrale {
namespace {

using FolderRules = ProtectedFolder;

TEST_F(FolderRules, RefusesWhatCannotBeProtected) {
  disk.write("Docs/sous/fichier", "");
  platform::Path drive = disk.path();
  while (const auto parent = drive.parent()) drive = *parent;
  const auto refusal = [&](const platform::Path& path) {
    return must_fail(engine.add_folder(path)).text();
  };

  const std::string overlap =
      "ce dossier recoupe un dossier déjà protégé : " + disk.at("Docs").display();
  EXPECT_EQ(refusal(disk.at("Docs")), overlap);
  EXPECT_EQ(refusal(disk.at("Docs/sous")), overlap);
  // This is the parent of Docs: a folder that contains a protected one overlaps it just as one
  // inside it does.
  EXPECT_EQ(refusal(disk.at("Docs") / ".."), overlap);
  EXPECT_EQ(refusal(drive),
            "impossible de protéger la racine d'un disque entier : choisissez des dossiers");
  EXPECT_THAT(refusal(disk.at("Docs/sous/fichier")), testing::EndsWith(" n'est pas un dossier"));
  EXPECT_TRUE(must_fail(engine.add_folder(disk.at("absent"))).is<EngineError::Io>());
  EXPECT_EQ(must(engine.index.folders()).size(), 1U);
}

TEST_F(FolderRules, GivesEachFolderARemotePathOfItsOwn) {
  const auto add = [&](const char* rel) {
    disk.mkdir(rel);
    return must(engine.add_folder(disk.at(rel))).remote_path;
  };
  // The fixture's folder already has the name Docs, so numbering begins at 2. Once that folder is
  // removed, the plain name is free again.
  EXPECT_EQ(add("Docs2/Docs"), "Sauvegardes PC/PC-01/Docs (2)");
  EXPECT_EQ(add("b/Docs"), "Sauvegardes PC/PC-01/Docs (3)");
  must(engine.remove_folder(id));
  EXPECT_EQ(add("c/Docs"), "Sauvegardes PC/PC-01/Docs");
  EXPECT_EQ(requests(), 0U);
}

TEST_F(FolderRules, NumbersANameCutToTheServersLimitWithinIt) {
  // 253 bytes: the cut falls inside a character, and so does the room made for the number.
  std::string name = "a";
  for (int i = 0; i < 84; ++i) name += "中";
  std::vector<std::string> remote_paths;
  for (const char* parent : {"un", "deux"}) {
    const std::string rel = fmt::format("{}/{}", parent, name);
    disk.write(rel + "/f", "x");
    const Folder added = must(engine.add_folder(disk.at(rel)));
    const PassContext pass{engine, added, stop.get_token(), [](const Activity&) {}};
    EXPECT_EQ(must(sync_pass(pass, std::nullopt)).state, FolderState::Ok);
    EXPECT_EQ(cloud.read(join_rel(added.remote_path, "f")), "x");
    remote_paths.push_back(added.remote_path);
  }
  // A server name holds 250 bytes at most. The number with its space and brackets takes 4, and
  // byte 246 falls inside a character, so the cut goes back to 1 + 81 × 3 = 244.
  EXPECT_EQ(remote_paths.at(1), fmt::format("Sauvegardes PC/PC-01/{} (2)", name.substr(0, 244)));
  EXPECT_NE(remote_paths.at(0), remote_paths.at(1));
}

TEST_F(FolderRules, RemovalDropsPendingUploadsEvenWhenTheServerRefuses) {
  must(engine.index.save_upload(id, "a", {"nbrl-a", 1, 1, "00"}));
  must(engine.index.save_upload(id, "b", {"nbrl-b", 1, 1, "00"}));
  // The fault has no limit, so both deletions are refused; the removal tries the two and still
  // succeeds.
  server.inject({"DELETE"}, devserver::Fault::status(403));

  must(engine.remove_folder(id));

  EXPECT_EQ(requests("DELETE"), 2U);
  EXPECT_THAT(must(engine.index.folders()), testing::IsEmpty());
}

TEST(RemoteNames, AreMadeSafe) {
  std::string accents;
  for (int i = 0; i < 126; ++i) accents += "é";
  // Blanks are trimmed before final dots, which is why "a .." keeps its space. The underscore
  // added to a refused ending counts towards the 250 bytes: 245 + 5 leaves no room, so it replaces
  // the last letter.
  const std::pair<std::string, std::string> cases[] = {
      {"Bureau: A/B", "Bureau_ A_B"},
      {"\u00A0Été\u0085x... ", "Été_x"},
      {"a ..", "a "},
      {"...", "Dossier"},
      {"e\u0301te\u0301", "été"},
      {".HTaccess", ".HTaccess_"},
      {"Livraison.Part", "Livraison.Part_"},
      {"envoi.filepart", "envoi.filepart_"},
      {accents, accents.substr(0, 250)},
      {std::string(245, 'a') + ".part", std::string(245, 'a') + ".par_"},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(safe_remote_name(name), safe);
}

}  // namespace
}  // namespace nimbrale
