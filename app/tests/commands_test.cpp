/*
 * Drives the page's commands through the ShellTest fixture and checks their answers, the requests
 * that reached the backend and what was asked of the desktop. `answer_with` sets the reply for the
 * calls that follow, until it is set again. `take_requests` and `desktop_.take` hand over what has
 * gathered and empty it, so a test must take what one step left before it checks the next.
 * `invoke` gives the answer itself, while `post_call` leaves it to be awaited.
 */
#include <fmt/core.h>

#include "app/tests/support/shell_fixture.h"
#include "base/src/settings.h"
#include "platform/testing/scoped_env.h"

namespace nimbrale {
namespace {

using platform::Path;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

using Commands = ShellTest;

// Enough for every command; each ignores what it does not ask for.
Json all_arguments(bool elsewhere) {
  // The negative id, and the outer spaces and accent in `rel`, show that values reach the backend
  // unchanged. The version is text although it looks like a number.
  return {{"id", -1},      {"rel", " a/é "}, {"version", "17"}, {"count", 25},
          {"revision", 3}, {"item", "x.d1"}, {"app", 1},        {"elsewhere", elsewhere}};
}

TEST_F(Commands, EachSendsItsRequestAndPassesOnWhateverTheBackendAnswers) {
  const char* const requests[] = {
      R"({"cmd": "login_start"})",
      R"({"cmd": "login_cancel"})",
      R"({"cmd": "logout"})",
      R"({"cmd": "reconnect"})",
      R"({"cmd": "add_folder", "path": "choisi"})",
      R"({"cmd": "remove_folder", "id": -1})",
      R"({"cmd": "sync_now"})",
      R"({"cmd": "confirm_deletions", "count": 25, "id": -1, "revision": 3})",
      R"({"cmd": "forget_unrestored", "count": 25, "id": -1, "revision": 3})",
      R"({"cmd": "restart_engine"})",
      R"({"cmd": "list_remote", "id": -1, "rel": " a/é "})",
      R"({"cmd": "restore", "id": -1, "rel": " a/é ", "dest": null})",
      R"({"cmd": "versions", "id": -1, "rel": " a/é "})",
      R"({"cmd": "restore_version", "id": -1, "rel": " a/é ", "version": "17", "dest": null})",
      R"({"cmd": "trash", "id": -1})",
      R"({"cmd": "undelete", "id": -1, "item": "x.d1", "rel": " a/é ", "dest": null})",
  };
  // Only add_folder uses it here: with `elsewhere` false, the restoring commands send a null
  // `dest`.
  desktop_.chosen_folder = Path("choisi");
  // Quotes, a closing script tag and a line end would not survive being pasted into script, so
  // they show that the answer travels as data.
  const Json value{{"nom", "\"');alert(1)//</script>\n"}};

  for (const char* text : requests) {
    SCOPED_TRACE(text);
    const Json request = Json::parse(text);
    answer_with(value);
    EXPECT_EQ(must(invoke(request["cmd"], all_arguments(false))), value);
    answer_with(fail("espace plein"));
    EXPECT_EQ(must_fail(invoke(request["cmd"], all_arguments(false))), "espace plein");
    // Once for the answered call and once for the refused one: a refusal is not tried again.
    EXPECT_THAT(take_requests(), ElementsAre(request, request));
  }
  // login_start and reconnect were among the calls, but their answer was an object and no address
  // to open.
  EXPECT_THAT(desktop_.take("open"), IsEmpty());
}

TEST_F(Commands, TellARestoreThatTheServiceNeverAnsweredAsInterrupted) {
  hang_up_ = true;
  for (const char* command : {"restore", "restore_version", "undelete"}) {
    EXPECT_EQ(must_fail(invoke(command, all_arguments(false))),
              "la restauration a été interrompue avant sa fin ; relancez la restauration : seuls "
              "les fichiers manquants seront récupérés")
        << command;
  }
  // A command that restores nothing gets the general message instead.
  EXPECT_EQ(must_fail(invoke("list_remote", all_arguments(false))), "réponse du service illisible");

  // A refusal is an answer.
  hang_up_ = false;
  answer_with(fail("ce dossier n'est plus protégé"));
  EXPECT_EQ(must_fail(invoke("restore", all_arguments(false))), "ce dossier n'est plus protégé");
}

TEST_F(Commands, RejectTheFirstBadArgumentBeforeAnyEffect) {
  // `key` is the argument that the message must name, and `missing` tells an absent one from one
  // of the wrong type. The first bad one counts: confirm_deletions with only an id names `count`,
  // not `revision`. An array or null has no keys at all. The id 9223372036854775808 is one past
  // the largest signed 64-bit integer and is refused, while 9223372036854775807 passes and the
  // error falls on `rel`.
  const struct {
    const char* command;
    const char* arguments;
    const char* key;
    bool missing;
  } cases[] = {
      {"list_remote", R"({"id": 3})", "rel", true},
      {"list_remote", R"({"ID": 3, "rel": ""})", "id", true},
      {"trash", "[3]", "id", true},
      {"trash", "null", "id", true},
      {"confirm_deletions", R"({"id": 3})", "count", true},
      {"confirm_deletions", R"({"id": 3, "count": 2})", "revision", true},
      {"forget_unrestored", R"({"id": 3, "count": 2})", "revision", true},
      {"undelete", R"({"id": 3, "elsewhere": true})", "item", true},
      {"restore_version", R"({"id": 3, "rel": ""})", "version", true},
      {"set_autostart", "{}", "enabled", true},
      {"open_path", "{}", "path", true},
      {"remove_folder", R"({"id": 7.0})", "id", false},
      {"remove_folder", R"({"id": "7"})", "id", false},
      {"remove_folder", R"({"id": 9223372036854775808})", "id", false},
      {"versions", R"({"id": 9223372036854775807, "rel": null})", "rel", false},
      {"restore", R"({"id": 3, "rel": "", "elsewhere": 1})", "elsewhere", false},
      {"open_web", R"({"page": 0})", "page", false},
  };
  for (const auto& bad : cases) {
    const std::string text = must_fail(invoke(bad.command, Json::parse(bad.arguments)));
    const auto start = fmt::format("invalid args `{}` for command `{}`: ", bad.key, bad.command);
    const auto absent = fmt::format("command {} missing required key {}", bad.command, bad.key);
    EXPECT_THAT(text, StartsWith(start));
    // For a wrong type the words after the prefix are left open, but they must not claim that the
    // key is missing.
    EXPECT_EQ(text == start + absent, bad.missing) << text;
  }
  // Taken once after the loop, so this covers every case above.
  EXPECT_THAT(take_requests(), IsEmpty());
  EXPECT_THAT(desktop_.take(), IsEmpty());
}

TEST_F(Commands, AreKnownByTheirExactNameOnly) {
  // Wrong case, a trailing space, a hyphen, a part of a name and no name: nothing is trimmed,
  // folded or completed.
  for (const std::string name : {"Sync_now", "sync_now ", "sync-now", "sync", "state", ""}) {
    EXPECT_EQ(must_fail(invoke(name)), "Command " + name + " not found");
  }
  EXPECT_THAT(take_requests(), IsEmpty());
}

TEST_F(Commands, ThatWaitHoldUpNeitherTheLoopNorEachOther) {
  {
    // Held to the end of the block, so that neither command can be answered before then.
    const auto backend_is_stuck = reply_.access();
    post_call("logout");
    post_call("sync_now");
    std::size_t arrived = 0;
    // Both requests must arrive while neither has its answer, so the second did not wait for the
    // first. They may come in separate takes, hence the running sum.
    ASSERT_TRUE(eventually([&] { return (arrived += take_requests().size()) == 2; }));
    // Needs nothing from the backend, so it is answered even now.
    EXPECT_EQ(must(invoke("get_autostart")), false);
  }
  EXPECT_TRUE(await_answer("logout"));
  EXPECT_TRUE(await_answer("sync_now"));
}

TEST_F(Commands, AskForAFolderAndSendNothingWhenTheUserCancels) {
  answer_with(Json("fait"));
  for (const std::string command : {"add_folder", "restore", "restore_version", "undelete"}) {
    SCOPED_TRACE(command);
    const bool adds = command == "add_folder";
    // Cancelling is no error: the command succeeds with null.
    desktop_.chosen_folder.reset();
    EXPECT_EQ(must(invoke(command, all_arguments(true))), nullptr);
    EXPECT_THAT(take_requests(), IsEmpty());
    EXPECT_THAT(desktop_.take(), ElementsAre(adds ? "dialog Choisir un dossier à protéger"
                                                  : "dialog Restaurer dans le dossier…"));

    desktop_.chosen_folder = Path("choisi");
    EXPECT_EQ(must(invoke(command, all_arguments(true))), "fait");
    EXPECT_EQ(take_requests().at(0)[adds ? "path" : "dest"], "choisi");
    // Drops the dialog of the second call, or the next command's exact check would find it.
    desktop_.take();
  }
}

TEST_F(Commands, ReadTheFolderFromThePickFileInPlaceOfTheDialog) {
  const platform::test::ScopedEnv hook("NBRL_TEST_PICK_FILE", temp_.at("choix").bytes());
  // The file is not written yet, which counts as cancelling. So do a blank file and one holding
  // the byte 0xFF, which is never valid UTF-8.
  EXPECT_EQ(must(invoke("add_folder")), nullptr);
  for (const char* cancelling : {" \r\n", "\xff"}) {
    temp_.write("choix", cancelling);
    EXPECT_EQ(must(invoke("add_folder")), nullptr);
  }
  EXPECT_THAT(take_requests(), IsEmpty());

  // The no-break space, the space and the line end around the name are trimmed; the space within
  // it stays.
  temp_.write("choix", "\u00a0 mes devis\r\n");
  must(invoke("add_folder"));
  EXPECT_EQ(take_requests().at(0)["path"], "mes devis");
  // Covers the cancelled calls too: none of them fell back on the dialog.
  EXPECT_THAT(desktop_.take(), IsEmpty());
}

TEST_F(Commands, OpenTheLoginAddressOnlyWhenItIsAWebPage) {
  const std::pair<std::string, bool> addresses[] = {
      {"https://cloud.example/login", true},
      {"HTTP://127.0.0.1:8/", true},
      {R"(\\pirate\outils\a.exe)", false},
      {"file:///C:/a.exe", false},
      {"calc.exe", false},
      {"httpx://a", false},
      {"ms-msdt:https://a", false},
      {"", false},
  };
  for (const auto& [address, is_web] : addresses) {
    SCOPED_TRACE(address);
    const LogCapture log;
    answer_with(Json(address));
    // The page is given the address even when no browser is opened for it.
    EXPECT_EQ(must(invoke("login_start")), address);
    EXPECT_EQ(must(invoke("reconnect")), address);
    answer_with_state({.login_url = address});
    EXPECT_EQ(invoke("open_login_page").has_value(), is_web);

    // One opening for each of the three commands, or none at all.
    EXPECT_EQ(desktop_.take(), std::vector(is_web ? 3 : 0, "open " + address));
    const std::string warning =
        "WARN nimbrale_connecteur::commands: navigateur non ouvert pour la connexion";
    // Two warnings and not three: open_login_page returns its failure to the page instead of
    // logging it.
    EXPECT_EQ(log.lines(), std::vector(is_web ? 0 : 2, warning));
  }
}

TEST_F(Commands, OpenLoginPageSaysWhyItOpensNothing) {
  answer_with_state({});
  EXPECT_EQ(must_fail(invoke("open_login_page")), "aucune connexion en cours");

  answer_with_state({.login_url = "https://cloud.example/login"});
  // Now there is an address, and the error is the system's own refusal.
  desktop_.refuse("open");
  EXPECT_EQ(must_fail(invoke("open_login_page")), "refusé");
}

TEST_F(Commands, GetStateGivesTheServicesStateOrSaysWhyThereIsNone) {
  shell_.app.kind = Kind::Serveur;
  // Version and computer differ from the program's own, so a state made up locally could not pass
  // for this one.
  const UiState served{.version = "9", .computer = "SRV", .connected = true};
  answer_with_state(served);
  EXPECT_EQ(must(read_ui_state(must(invoke("get_state")))), served);

  // Without a state from the service the command still succeeds, with a state built by the program
  // that carries the reason both as `service_error` and in `overall`.
  const auto expect_unavailable = [&](const std::string& reason) {
    const UiState expected{.version = "0.1.8",
                           .kind = Kind::Serveur,
                           .computer = "PC-1",
                           .service_error = reason,
                           .overall = {"warn", "Service Nimbrale indisponible", reason},
                           .now = TestClock::kStart};
    EXPECT_EQ(must(invoke("get_state")), must(ui_state_value(expected)));
  };
  answer_with(fail("accès refusé"));
  expect_unavailable("accès refusé");
  // An answer without the required fields is no state either.
  answer_with(Json::object());
  expect_unavailable("missing field `version`");
  // Without this file the service counts as not started.
  temp_.remove("ipc.json");
  expect_unavailable("le service Nimbrale n'est pas démarré");
}

TEST_F(Commands, StartWithTheSessionIsForWorkstationsOnly) {
  for (const bool enabled : {false, true}) {
    EXPECT_EQ(must(invoke("set_autostart", {{"enabled", enabled}})), nullptr);
    EXPECT_EQ(must(invoke("get_autostart")), enabled);
  }
  desktop_.refuse("autostart");
  // Reading turns a refusal into false, while setting passes it on.
  EXPECT_EQ(must(invoke("get_autostart")), false);
  EXPECT_EQ(must_fail(invoke("set_autostart", {{"enabled", true}})), "refusé");
  // Clears what the workstation part recorded, so that the last check speaks for the server part
  // alone.
  desktop_.take();

  shell_.app.kind = Kind::Serveur;
  EXPECT_EQ(must(invoke("get_autostart")), false);
  // Even turning it off is refused on a server.
  EXPECT_EQ(must_fail(invoke("set_autostart", {{"enabled", false}})),
            "sur un serveur, la protection tourne dans le service Windows Nimbrale");
  EXPECT_THAT(desktop_.take(), IsEmpty());
}

TEST_F(Commands, OpenWebKnowsTwoPagesAndOtherwiseOpensTheServer) {
  // Names must match exactly: "Support" with a capital opens the server, and so does a full
  // address, which is not itself opened.
  const std::pair<const char*, std::string_view> pages[] = {
      {"support", settings::kSupportPage},
      {"offre", settings::kHomePage},
      {"", "https://cloud.example"},
      {"Support", "https://cloud.example"},
      {"https://ailleurs.example", "https://cloud.example"},
  };
  for (const auto& [page, address] : pages) {
    EXPECT_EQ(must(invoke("open_web", {{"page", page}})), nullptr);
    EXPECT_THAT(desktop_.take(), ElementsAre("open " + std::string(address)));
  }
  desktop_.refuse("open");
  EXPECT_EQ(must_fail(invoke("open_web", {{"page", ""}})), "refusé");
}

TEST_F(Commands, OpenPathShowsAFileInItsFolderAndOpensAnythingElse) {
  temp_.write("dossier/outil.exe", "");
  const std::string folder = temp_.at("dossier").bytes();
  const std::string file = temp_.at("dossier/outil.exe").bytes();
  EXPECT_EQ(must(invoke("open_path", {{"path", file}})), nullptr);
  EXPECT_EQ(must(invoke("open_path", {{"path", folder}})), nullptr);
  // The file is an .exe, and it is revealed in its folder, not run.
  EXPECT_THAT(desktop_.take(), ElementsAre("open reveal " + file, "open path " + folder));

  desktop_.refuse("open");
  EXPECT_EQ(must_fail(invoke("open_path", {{"path", "absent"}})), "refusé");
}

}  // namespace
}  // namespace nimbrale
