/*
 * Runs the installed Windows program with a fake web view beside it, so that the test plays the
 * page: it posts calls, reads the answers and then looks at what the program left in the system. A
 * FakeWebView must be in place before the launch, which start() sees to, while launch() alone
 * leaves it out. The credential and the registry records live outside the temporary folder and are
 * therefore erased before and after a test. Much of the program's work goes on after an answer,
 * hence the waits on a record that marks its end.
 */
#include <nlohmann/json.hpp>

#include "app/tests/program/program_fixture.h"
#include "base/src/settings.h"
#include "platform/src/system/secrets.h"
#include "platform/testing/desktop/windows/fake_web_view.h"
#include "platform/testing/desktop/windows/program_screen.h"
#include "platform/testing/desktop/windows/shell_records.h"

namespace nimbrale {
namespace {

using Json = nlohmann::json;
using platform::ExpandableText;
using platform::RegistryValue;
using namespace platform::test;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// These names must match the ones the program uses, or the cleaning would miss its records and the
// checks would look in the wrong place.
constexpr platform::CredentialName kCredential{"Nimbrale Connecteur", "compte"};
constexpr char kStartName[] = "Nimbrale Serveur";
constexpr int kQuitEntry = 3;

const std::string kOrigin = "https://nimbrale.localhost";
const std::string kClass(settings::kClassIdentifier);
const std::string kClassKey = R"(Software\Classes\CLSID\)" + kClass;
const std::string kWindowsKey = R"(Software\Microsoft\Windows\CurrentVersion\)";
const std::string kRunKey = kWindowsKey + "Run";
const std::string kNameSpaceKey = kWindowsKey + R"(Explorer\Desktop\NameSpace\)" + kClass;
const std::string kHiddenIconsKey = kWindowsKey + R"(Explorer\HideDesktopIcons\NewStartPanel)";

// The program may be writing it at this very moment.
Shortcut await_shortcut(const platform::Path& link) {
  Shortcut shortcut;
  EXPECT_TRUE(eventually([&] {
    // Reading a half-written link may throw, or give a shortcut without a description. Both count
    // as not ready yet and lead to another try. If time runs out, the failure is noted and the
    // last shortcut read, perhaps an empty one, is returned.
    try {
      shortcut = read_shortcut(link);
    } catch (const std::runtime_error&) {
      return false;
    }
    return !shortcut.description.empty();
  }));
  return shortcut;
}

/// The real program, with the test in the place of the web view and its page.
class PlayedPage : public ProgramTest {
 protected:
  PlayedPage() {
    // The space in the folder's name makes the quotes around the path in the Run value matter.
    temp_.mkdir("Mes programmes");
    exe_ = install_program("nimbrale-connecteur", temp_.at("Mes programmes"));
    // A run that was cut short may have left its records behind, and the program would then start
    // as already connected.
    forget_the_user();
  }

  ~PlayedPage() override {
    // The program has to end first, or it could write its records again after they are erased.
    program_.reset();
    forget_the_user();
  }

  static void forget_the_user() {
    (void)platform::delete_credential(kCredential);
    // The registry deletions must succeed even when there is nothing to delete, as on a first run.
    // The result for the credential is ignored, so its absence does not matter either.
    const auto registry = platform::make_explorer();
    must(registry->delete_value(kRunKey, kStartName));
    must(registry->delete_value(kHiddenIconsKey, kClass));
    must(registry->delete_key(kClassKey));
    must(registry->delete_key(kNameSpaceKey));
  }

  ProgramScreen launch(const std::vector<std::string>& arguments = {}) {
    return ProgramScreen(program_.emplace(exe_, arguments, temp_.at("output")).id());
  }

  ProgramScreen start(const std::vector<std::string>& arguments = {}) {
    // The fake goes into the program's own folder, and before the launch, because the program
    // looks for it while starting.
    page_.emplace(*exe_.parent());
    const ProgramScreen screen = launch(arguments);
    EXPECT_EQ(page_->loaded_address(), kOrigin + "/index.html");
    return screen;
  }

  /// The whole answer, with its "ok" or its "err".
  Json invoke(const std::string& command, const Json& arguments = Json::object()) {
    // The command serves as the id too. Since the next message is taken as the answer, calls must
    // go one at a time, and any stray message shows up as a wrong id.
    const Json call{{"id", command}, {"command", command}, {"args", arguments}};
    page_->post(kOrigin + "/index.html", call.dump());
    Json answer = Json::parse(page_->next_message());
    EXPECT_EQ(answer["id"], command);
    return answer;
  }

  void await_title(const std::string& title) {
    // The state is asked for again at each try. The ASSERT leaves only this function, so a caller
    // carries on after a timeout.
    ASSERT_TRUE(eventually([&] { return invoke("get_state")["ok"]["overall"]["title"] == title; }));
  }

  // The start with the session is the last thing that a login brings about.
  void log_in() {
    EXPECT_THAT(invoke("login_start")["ok"], StartsWith(server_.url()));
    consent();
    // Waiting for this value means that the login's other records can be read straight away.
    ASSERT_TRUE(eventually([&] { return read_registry_value(kRunKey, kStartName).has_value(); }));
  }

  void expect_navigation_pane_records() {
    const std::string bag = kClassKey + R"(\Instance\InitPropertyBag)";
    // The expected values tell plain text, expandable text and numbers apart, so the right content
    // under the wrong type does not pass.
    const std::tuple<std::string, std::string, RegistryValue> records[] = {
        {kClassKey, "", "Nimbrale"},
        {kClassKey, "System.IsPinnedToNameSpaceTree", 1U},
        {kClassKey, "SortOrderIndex", 66U},
        {kClassKey + R"(\DefaultIcon)", "", exe_.bytes() + ",0"},
        {kClassKey + R"(\InProcServer32)", "",
         ExpandableText{R"(%SystemRoot%\system32\shell32.dll)"}},
        {kClassKey + R"(\Instance)", "CLSID", "{0E5AAE11-A475-4c5b-AB00-C66DE400274E}"},
        {bag, "Attributes", 17U},
        {bag, "TargetFolderPath", ExpandableText{temp_.at(shortcuts_).bytes()}},
        {kClassKey + R"(\ShellFolder)", "FolderValueFlags", 40U},
        {kClassKey + R"(\ShellFolder)", "Attributes", 0xF080004DU},
        {kNameSpaceKey, "", "Nimbrale"},
        {kHiddenIconsKey, kClass, 1U},
    };
    // A missing value does not compare equal either. The loop goes on after a mismatch, so one run
    // reports them all, with their key and name.
    for (const auto& [key, name, value] : records) {
      EXPECT_EQ(read_registry_value(key, name), value) << key << " " << name;
    }
  }

  const std::string shortcuts_ = "données/Dossiers protégés";
  platform::Path exe_;
  std::optional<FakeWebView> page_;
};

TEST_F(PlayedPage, GetsItsFilesAndIsKeptToItsOrigin) {
  const ProgramScreen screen = start();
  EXPECT_EQ(screen.window_title(), "Nimbrale");
  // The web view's own data must stay under the program's data folder.
  EXPECT_TRUE(page_->data_folder().starts_with(temp_.at("données")));
  EXPECT_EQ(invoke("window:size")["ok"], (Json{{"width", 820}, {"height", 640}}));

  const auto script = page_->request(kOrigin + "/app.js").value();
  EXPECT_THAT(script.body, HasSubstr("window.nimbrale.invoke"));
  EXPECT_THAT(script.headers, Contains(StartsWith("Content-Security-Policy: default-src 'self'")));

  EXPECT_FALSE(page_->navigate("https://ailleurs.example/"));
  // An answer to this message would be the next one read, and the invoke below would then find the
  // id "intrus" in place of its own.
  page_->post("https://ailleurs.example/", R"({"id": "intrus", "command": "get_autostart"})");
  EXPECT_EQ(invoke("get_autostart")["ok"], false);
  EXPECT_EQ(invoke("trash", {{"id", 1}})["err"], "ce PC n'est pas connecté à Nimbrale");
}

TEST_F(PlayedPage, LoginAndFoldersLeaveTheirRecordsAndLogoutTakesThemBack) {
  start();
  ASSERT_NO_FATAL_FAILURE(log_in());
  const Json account = Json::parse(must(platform::read_credential(kCredential)));
  EXPECT_EQ(account["server"], server_.url());
  // The stored password is the one that the server accepts, not merely some text.
  EXPECT_THAT(server_.valid_passwords(), Contains(account["app_password"].get<std::string>()));
  EXPECT_EQ(read_registry_value(kRunKey, kStartName),
            RegistryValue('"' + exe_.bytes() + "\" --minimized"));

  EXPECT_EQ(invoke("add_folder")["ok"]["name"], "Devis été");
  // A second folder with the same last name, "Devis été". Rewriting "choix" changes what the
  // folder picker returns from now on.
  temp_.write("Archives/Devis été/ancien.txt", "cent euros");
  temp_.write("choix", temp_.at("Archives/Devis été").bytes());
  EXPECT_TRUE(invoke("add_folder").contains("ok"));
  await_title("Tous vos dossiers sont protégés");
  EXPECT_EQ(server_.device().read("Sauvegardes PC/ACCUEIL/Devis été/devis.txt"), "mille euros");

  const Json folders = invoke("get_state")["ok"]["folders"];
  ASSERT_EQ(folders.size(), 2U);
  for (const Json& folder : folders) {
    // The link is named after the folder's displayed name and must lead to its own path. If both
    // folders had the same name, a single shortcut would have to lead to two places, and one of
    // the checks would fail.
    const std::string link = shortcuts_ + "/" + folder["name"].get<std::string>() + ".lnk";
    const Shortcut shortcut = await_shortcut(temp_.at(link));
    EXPECT_EQ(shortcut.target.bytes(), folder["local_path"]);
    EXPECT_EQ(shortcut.description, "Dossier protégé par Nimbrale");
  }
  // This value is the sign that the registration is over. The other records are then read once,
  // without waiting.
  ASSERT_TRUE(eventually([&] { return read_registry_value(kHiddenIconsKey, kClass).has_value(); }));
  expect_navigation_pane_records();

  EXPECT_TRUE(invoke("logout").contains("ok"));
  // The disappearance of the folder is what is waited for. The checks after it do not wait, so
  // they rely on the registry records and the credential being gone by then.
  ASSERT_TRUE(eventually([&] { return !temp_.exists(shortcuts_); }));
  EXPECT_FALSE(registry_key_exists(kClassKey));
  EXPECT_FALSE(registry_key_exists(kNameSpaceKey));
  EXPECT_FALSE(read_registry_value(kHiddenIconsKey, kClass));
  EXPECT_FALSE(platform::read_credential(kCredential));
}

TEST_F(PlayedPage, LivesInTheTrayUntilTheUserQuits) {
  ProgramScreen screen = start();
  ASSERT_NO_FATAL_FAILURE(log_in());
  screen.choose_tray_entry(kQuitEntry);
  EXPECT_EQ(await_exit(*program_), 0);
  EXPECT_TRUE(page_->was_released());

  screen = start({"--minimized"});
  // The answer shows both that the stored account was taken up again and that the program has
  // started, so the hidden window below is not just a slow one.
  EXPECT_EQ(invoke("get_state")["ok"]["connected"], true);
  EXPECT_FALSE(screen.is_window_visible());

  // The log is kept as it was before the second launch. Only what was added after it is searched,
  // and it must not hold the start line, which contains "Connecteur".
  const std::string log = temp_.read("données/connecteur.log");
  ChildProcess second(exe_, {"--minimized"}, temp_.at("second"));
  EXPECT_EQ(await_exit(second), 0);
  ASSERT_TRUE(eventually([&] { return screen.is_window_visible(); }));
  EXPECT_THAT(temp_.read("données/connecteur.log").substr(log.size()),
              Not(HasSubstr("Connecteur")));

  // Closing only hides the window. The hint-tray file is awaited along with it, and the tray icon
  // then brings the window back.
  screen.close_window();
  EXPECT_TRUE(
      eventually([&] { return !screen.is_window_visible() && temp_.exists("données/hint-tray"); }));
  screen.click_tray_icon();
  EXPECT_TRUE(eventually([&] { return screen.is_window_visible(); }));
}

TEST_F(PlayedPage, TheMarkerGivesServerModeAndAWaitingCommandDoesNotPreventQuitting) {
  // The marker is an empty file beside the program, so its presence alone selects server mode.
  temp_.write("Mes programmes/serveur.mode", "");
  // Without the variable there is no ready choice, and the program opens a real dialog that stays
  // open.
  const ScopedEnv real_dialog("NBRL_TEST_PICK_FILE", std::nullopt);
  const ProgramScreen screen = start();
  // Posted without invoke, which would wait for an answer that cannot come while the dialog is
  // open.
  page_->post(kOrigin + "/", R"({"id": "attente", "command": "add_folder"})");
  screen.await_dialog("Choisir un dossier à protéger");

  // Other calls are still answered while add_folder waits, and quitting must then end the process
  // with 0 all the same.
  EXPECT_EQ(invoke("get_state")["ok"]["service_error"], "le service Nimbrale n'est pas démarré");
  screen.choose_tray_entry(kQuitEntry);
  EXPECT_EQ(await_exit(*program_), 0);
}

TEST_F(PlayedPage, SaysWhatToInstallAndEndsWithCode101) {
  // No FakeWebView has been made yet, so the loader is missing from the program's folder.
  EXPECT_THAT(launch().dismiss_message_box(),
              HasSubstr("le fichier WebView2Loader.dll est absent"));
  EXPECT_EQ(await_exit(*program_), 101);
  EXPECT_THAT(temp_.read("output"), StartsWith("démarrage de Nimbrale : "));

  // The missing runtime may be reported at once or only later. Both ways must lead to the same
  // message and the same exit code.
  for (const auto fault : {FakeWebView::Fault::NoRuntime, FakeWebView::Fault::NoRuntimeToldLater}) {
    page_.emplace(*exe_.parent(), fault);
    EXPECT_THAT(launch().dismiss_message_box(), HasSubstr("Installez « Microsoft Edge WebView2"));
    EXPECT_EQ(await_exit(*program_), 101);
  }
}

}  // namespace
}  // namespace nimbrale
