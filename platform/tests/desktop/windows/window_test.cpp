/*
 * Tests the window from outside, with the probe program running as a process of its own. A fake
 * web view stands in for the browser engine: tests post text through it as a page would, and read
 * the probe's answers from it. The screen helper acts on the probe's windows, tray icon and
 * message boxes as a user would. Each test has its own folder, with its own copy of the probe.
 */
#include <gmock/gmock.h>
#include <windows.h>

#include <optional>
#include <vector>

#include "base/src/settings.h"
#include "platform/src/system/windows/wide.h"
#include "platform/testing/child_process.h"
#include "platform/testing/desktop/windows/fake_web_view.h"
#include "platform/testing/desktop/windows/program_screen.h"
#include "platform/tests/desktop/sample.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;
using Fault = FakeWebView::Fault;

const std::string kPage = "https://nimbrale.localhost/index.html";

// The folder's name serves as the probe's identifier, so probes in different folders do not take
// each other for a first instance.
ChildProcess start_probe(const TempDir& folder) {
  return {install_program("desktop_probe", folder.path()),
          {std::string(folder.path().file_name())},
          folder.at("output")};
}

// The order of the members matters: the fake web view must be in the folder before the probe
// starts there, and the screen helper needs the id of the running process.
class WindowTest : public testing::Test {
 protected:
  // Speaks as the probe's own page, whose commands the probe obeys.
  void tell(const std::string& text) { view_.post(kPage, text); }

  TempDir temp_;
  FakeWebView view_{temp_.path()};
  ChildProcess probe_ = start_probe(temp_);
  ProgramScreen screen_{probe_.id()};
};

TEST_F(WindowTest, StartsHiddenAndCentredAndReleasesEverythingAtTheEnd) {
  EXPECT_EQ(view_.loaded_address(), kPage);
  EXPECT_EQ(view_.data_folder(), temp_.at("données"));
  EXPECT_EQ(view_.start_script(), "« script »");
  EXPECT_THAT(view_.settings_off(), UnorderedElementsAre(10, 12, 14, 18));
  EXPECT_FALSE(view_.is_visible());
  EXPECT_FALSE(screen_.is_window_visible());
  EXPECT_EQ(screen_.window_title(), "Sonde é");
  EXPECT_TRUE(screen_.is_window_centred());

  tell("exit");
  ASSERT_TRUE(eventually([&] { return probe_.exit_code().has_value(); }));
  EXPECT_EQ(probe_.exit_code(), 0);
  EXPECT_TRUE(view_.was_released());
}

TEST_F(WindowTest, ServesItsOwnOriginAndRefusesToLeaveIt) {
  const std::string address = "https://nimbrale.localhost/logo.png?v=1";
  const auto response = view_.request(address).value();
  EXPECT_EQ(response.status, 200);
  EXPECT_THAT(response.headers, ElementsAre("Content-Type: image/png",
                                            "Content-Security-Policy: default-src 'self'"));
  // The probe puts the address it was asked for before the image, so this also shows that `?v=1`
  // arrived.
  EXPECT_EQ(response.body, address + std::string(kSamplePng));
  // This host merely begins like the probe's own, so a comparison without the closing slash would
  // let it in.
  EXPECT_FALSE(view_.request("https://nimbrale.localhost.example/logo.png"));

  EXPECT_TRUE(view_.navigate(kPage + "#haut"));
  EXPECT_FALSE(view_.navigate("https://ailleurs.example/"));
  EXPECT_FALSE(view_.open_new_window());
}

TEST_F(WindowTest, CarriesMessagesUnchangedAndWithTheirSource) {
  const std::string text = "\"');alert(1)//\\ </script>\né 😀";
  // The source is not the probe's page: it must be passed on as it is, not replaced by the page's
  // address.
  view_.post("https://ailleurs.example/", text);
  EXPECT_EQ(view_.next_message(), "https://ailleurs.example/ " + text);
}

TEST_F(WindowTest, DeliversMessagesOutsideTheWebViewsOwnCall) {
  // The probe stays inside its handler while the box is open. The second message must get through
  // all the same, so its answer is read before the box is dismissed.
  tell("box");
  tell("pendant");
  EXPECT_EQ(view_.next_message(), kPage + " pendant");
  EXPECT_EQ(screen_.dismiss_message_box(), "modal");
}

TEST_F(WindowTest, WebViewIsVisibleOnlyWhileTheWindowIsOnScreen) {
  tell("show");
  ASSERT_TRUE(eventually([&] { return view_.is_visible() && view_.got_focus(); }));

  screen_.minimize_window();
  ASSERT_TRUE(eventually([&] { return !view_.is_visible(); }));
  // A minimized window must still tell its normal size.
  tell("size");
  EXPECT_EQ(view_.next_message(), "820x640");

  tell("show");
  ASSERT_TRUE(eventually([&] { return view_.is_visible() && !screen_.is_window_minimized(); }));

  // Closing is only a request, which the probe passes to its page; the window must stay.
  screen_.close_window();
  EXPECT_EQ(view_.next_message(), "close request");
  EXPECT_TRUE(screen_.is_window_visible());

  tell("hide");
  EXPECT_TRUE(eventually([&] { return !view_.is_visible() && !screen_.is_window_visible(); }));
}

TEST_F(WindowTest, WebViewFollowsTheWindowDownToItsMinimumSize) {
  tell("size");
  EXPECT_EQ(view_.next_message(), "820x640");
  const WindowSize first = view_.size();

  screen_.resize_window({100, 100});
  tell("size");
  EXPECT_EQ(view_.next_message(), "640x520");
  // The view's size may be scaled by the display, so it is compared by proportion. At 150% a width
  // of 1230 becomes 1230 * 640 / 820 = 960, which is 640 at the same scale.
  EXPECT_EQ(view_.size().width, MulDiv(first.width, 640, 820));
}

TEST_F(WindowTest, TrayTellsOfClicksAndOfTheChosenEntry) {
  ASSERT_EQ(view_.loaded_address(), kPage);
  screen_.click_tray_icon();
  EXPECT_EQ(view_.next_message(), "click");
  // Entries count from 0 without the separator, so 1 is `quit`, though it stands third in the
  // menu.
  screen_.choose_tray_entry(1);
  EXPECT_EQ(view_.next_message(), "menu quit");
  screen_.choose_tray_entry(0);
  EXPECT_EQ(view_.next_message(), "menu open");
}

TEST(WindowStart, TellsWhatIsMissingInABoxThatStaysOpen) {
  // No fault means that no fake web view is set up at all, so even the loader is missing. The
  // other cases have one that fails at a later step.
  const std::pair<std::optional<Fault>, std::string> cases[] = {
      {std::nullopt, "chargeur absent"},
      {Fault::NoRuntime, "moteur absent"},
      {Fault::NoRuntimeToldLater, "moteur absent"},
      {Fault::NoController, "autre échec"},
  };
  for (const auto& [fault, text] : cases) {
    const TempDir temp;
    std::optional<FakeWebView> view;
    if (fault) view.emplace(temp.path(), *fault);
    ChildProcess probe = start_probe(temp);

    // The box must still be there when the helper looks for it; only once it is dismissed can the
    // probe end, with a failure code.
    EXPECT_EQ(ProgramScreen(probe.id()).dismiss_message_box(), text);
    EXPECT_TRUE(eventually([&] { return probe.exit_code() == EXIT_FAILURE; }));
  }
}

TEST(WindowsResources, CarryTheVersionAndSoundAccents) {
  const std::wstring program = to_wide(built_program("desktop_probe").bytes());
  // A program without version information gives a size of 0, and the call below then fails the
  // test.
  std::vector<char> block(GetFileVersionInfoSizeW(program.c_str(), nullptr));
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, block.size(), block.data()));
  const auto field = [&](const std::wstring& name) {
    void* text = nullptr;
    UINT length = 0;
    // The text found lies inside `block` and is not a copy. A missing field leaves the length at 0
    // and reads as empty.
    VerQueryValueW(block.data(), (LR"(\StringFileInfo\040C04B0\)" + name).c_str(), &text, &length);
    return length > 0 ? from_wide(static_cast<wchar_t*>(text)) : "";
  };
  EXPECT_EQ(field(L"ProductVersion"), settings::kVersion);
  // The accents would come out garbled if the resource had been compiled with the wrong code page.
  EXPECT_THAT(field(L"LegalCopyright"), testing::HasSubstr("réservés"));
  // Windows shows the description as the program's name: it stays the product's.
  EXPECT_EQ(field(L"FileDescription"), "Nimbrale Serveur");
  EXPECT_EQ(field(L"Comments"), "Connecteur Nimbrale : protège des dossiers du PC sur Nimbrale");
}

}  // namespace
}  // namespace nimbrale::platform::test
