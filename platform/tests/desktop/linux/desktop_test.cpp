/*
 * Checks the GTK and WebKit desktop inside the test's own process, looking at its real widgets.
 * The test's thread turns the loop while a scenario plays on another, so the scenario reaches GTK
 * only through on_loop. What the page and the window report goes into a guarded queue, where the
 * scenario waits for it by its text.
 */
#include <gtk/gtk.h>

#include <deque>
#include <optional>

#include "base/src/guarded.h"
#include "platform/src/desktop/opener.h"
#include "platform/testing/scoped_env.h"
#include "platform/tests/desktop/desktop_fixture.h"

namespace nimbrale::platform::test {
namespace {

// GLib reads these variables once, so they hold for all tests, none of which touches the real home.
const TempDir kHome;
// kHome must stay declared above these: objects of one file are built in order, and their paths
// come from it.
const ScopedEnv kConfigHome("XDG_CONFIG_HOME", kHome.at("config").bytes());
const ScopedEnv kDataHome("XDG_DATA_HOME", kHome.at("data").bytes());
const ScopedEnv kCacheHome("XDG_CACHE_HOME", kHome.at("cache").bytes());

// The policy sent by serve() blocks the inline script but lets page.js through, as it comes from
// the page's own origin. `window.inline` must therefore stay undefined.
constexpr char kDocument[] = R"(<!doctype html><script>window.inline = true</script>
<script src="page.js"></script>)";

// The listener is set before the first post, so a scenario that has seen the `inline:` message can
// send at once without losing anything.
constexpr char kScript[] = R"js(
transport.listen((text) => {
  if (text === "leave") {
    window.open("other.html");
    location.href = "http://ailleurs.example/";
  }
  transport.post("got " + text);
});
transport.post(`inline: ${window.inline}, secure: ${isSecureContext}, é`);
)js";

// Call it on the loop thread. The list is freed on return, but the windows in it are not; a window
// without a title gives a null text.
GtkWidget* find_window(std::string_view title) {
  g_autoptr(GList) windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    const char* text = gtk_window_get_title(GTK_WINDOW(item->data));
    if (text != nullptr && text == title) return GTK_WIDGET(item->data);
  }
  return nullptr;
}

class GtkDesktopTest : public DesktopTest {
 protected:
  // Asks again until the window turns up. When none does, the test is marked as failed but goes
  // on, with a null pointer.
  GtkWidget* await_window(std::string_view title) {
    GtkWidget* window = nullptr;
    EXPECT_TRUE(eventually([&] { return window = on_loop([&] { return find_window(title); }); }));
    return window;
  }
};

// Opens one window on a page served from memory and records its callbacks as events. The window
// comes last among the members because its settings use the address and its callbacks use the
// queue.
class WebKitTest : public GtkDesktopTest {
 protected:
  static PageResource serve(const std::string& address) {
    if (address.ends_with("/page.js")) return {kScript, "text/javascript; charset=utf-8"};
    return {kDocument, "text/html", {{"Content-Security-Policy", "default-src 'self'"}}};
  }

  // Only the exact address passes: even a fragment added to it would be refused and recorded.
  bool allows(const std::string& address) {
    if (address != address_) record("refused " + address);
    return address == address_;
  }

  void record(const std::string& event) { events_.access()->push_back(event); }

  bool happens(const std::string& event) {
    // A match takes every equal event out of the queue, so waiting for the same text again needs a
    // new one. Other events stay, and their order is not checked.
    return eventually([&] { return std::erase(*events_.access(), event) > 0; });
  }

  PageHosting hosting_ = desktop_->page_hosting();
  std::string address_ = hosting_.origin + "/index.html";
  Guarded<std::deque<std::string>> events_;
  Window* window_ = must(desktop_->create_window({
      .title = "Essai",
      .size = {820, 640},
      .minimum_size = {640, 520},
      .web_data_folder = kHome.at("web"),
      .page = {
          .address = address_,
          .start_script = "window.transport = " + hosting_.transport,
          .on_request = serve,
          .allows_navigation = [this](const std::string& address) { return allows(address); },
          .on_message =
              [this](const PageMessage& message) { record(message.source + " " + message.text); }},
      .on_close_request = [this] { record("close request"); },
  }));
};

TEST_F(WebKitTest, RunsThePageUnderItsPolicyAndKeepsItAtHome) {
  run_during([&] {
    ASSERT_TRUE(happens(address_ + " inline: undefined, secure: true, é"));

    window_->post_message("leave");
    EXPECT_TRUE(happens("refused http://ailleurs.example/"));

    // Quotes, a closing script tag, a line break and an emoji would break or change a message that
    // was pasted unescaped into a script.
    const std::string text = "\"');alert(1)//\\ </script>\né 😀";
    window_->post_message(text);
    EXPECT_TRUE(happens(address_ + " got " + text));
  });
}

TEST_F(WebKitTest, WindowShowsAndHidesOnlyWhenTold) {
  run_during([&] {
    GtkWidget* widget = await_window("Essai");
    const auto visible = [&] { return on_loop([&] { return gtk_widget_get_visible(widget); }); };
    EXPECT_FALSE(visible());

    window_->show();
    // Closing must only report the request: the window stays visible until hide() is called.
    on_loop([&] { gtk_window_close(GTK_WINDOW(widget)); });
    EXPECT_TRUE(happens("close request"));
    EXPECT_TRUE(visible());

    on_loop([&] { gtk_window_resize(GTK_WINDOW(widget), 100, 100); });
    // A resize takes effect later, hence the wait; 100x100 must end at the minimum of 640x520.
    EXPECT_TRUE(eventually([&] { return window_->size() == WindowSize{640, 520}; }));

    window_->hide();
    EXPECT_FALSE(visible());
  });
}

TEST_F(GtkDesktopTest, FolderDialogAnswersWhileTheLoopGoesOnAndEndsWithIt) {
  run_during([&] {
    start_picking("Choisir…");
    GtkWidget* dialog = await_window("Choisir…");
    on_loop([&] {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), temp_.path().bytes().c_str());
    });
    // The dialog changes folder in its own time. Accepting before it shows the new one could
    // return another folder.
    EXPECT_TRUE(eventually([&] {
      return on_loop([&] {
        g_autofree char* shown = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        return shown != nullptr && Path(shown) == temp_.path();
      });
    }));
    on_loop([&] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT); });
    EXPECT_EQ(picked(), temp_.path());

    start_picking("Fermé");
    dialog = await_window("Fermé");
    on_loop([&] { gtk_window_close(GTK_WINDOW(dialog)); });
    EXPECT_EQ(picked(), std::nullopt);

    start_picking("Oublié");
    // Waiting for the window makes sure that the dialog is open when the loop ends; the pending
    // request must then answer with nothing.
    await_window("Oublié");
  });
  EXPECT_EQ(picked(), std::nullopt);
}

TEST(Opener, HandsAnAddressToItsDefaultProgram) {
  const TempDir temp;
  // The script writes under another name and then renames, so the wait below never sees a
  // half-written file. `$0` is the script's own path, which puts the result beside it.
  temp.write("browser.sh", "printf %s \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0.url\"");
  const std::string command = "sh " + temp.at("browser.sh").bytes() + " %u";
  g_autoptr(GAppInfo) browser =
      g_app_info_create_from_commandline(command.c_str(), "Essai", G_APP_INFO_CREATE_NONE, nullptr);
  ASSERT_TRUE(g_app_info_set_as_default_for_type(browser, "x-scheme-handler/https", nullptr));

  must(make_opener()->open_url("https://nimbrale.example/?a=1&b=2"));
  ASSERT_TRUE(eventually([&] { return temp.exists("browser.sh.url"); }));
  EXPECT_EQ(temp.read("browser.sh.url"), "https://nimbrale.example/?a=1&b=2");
  // No program is registered for this scheme, so the failure must be reported.
  EXPECT_FALSE(make_opener()->open_url("inconnu://rien"));
}

}  // namespace
}  // namespace nimbrale::platform::test
