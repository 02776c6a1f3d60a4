#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/desktop/window.h"
#include "platform/src/system/path.h"
#include "platform/testing/desktop/windows/web_view_wire.h"

namespace nimbrale::platform::test {

/// Copies a built program into `folder`, where it can be given a loader of its own.
Path install_program(std::string_view name, const Path& folder);

/// Plays the page of a program under test, through a stand-in WebView2Loader.dll. Make one before
/// each start of the program. A call that waits throws when the program does not respond, and every
/// call throws once the program has broken one of the runtime's rules.
class FakeWebView {
 public:
  enum class Fault { None, NoRuntime, NoRuntimeToldLater, NoController };

  struct Response {
    int status = 0;
    std::vector<std::string> headers;  ///< Each as "Name: value".
    std::string body;
  };

  /// Puts the loader into the program's folder.
  explicit FakeWebView(Path program_folder, Fault fault = Fault::None);

  /// These three wait until the program has got that far.
  [[nodiscard]] Path data_folder() const;
  [[nodiscard]] std::string start_script() const;
  [[nodiscard]] std::string loaded_address() const;

  /// None when the request would have gone to the network.
  std::optional<Response> request(const std::string& address);

  /// Whether the program let it happen.
  bool navigate(const std::string& address);
  bool open_new_window();

  /// Sends `text` as a document at the address `source` would.
  void post(const std::string& source, const std::string& text);

  /// Waits for the next text that the program posts to the page.
  std::string next_message();

  /// What the program last told the web view; the size is in real pixels.
  [[nodiscard]] bool is_visible() const;
  [[nodiscard]] WindowSize size() const;
  [[nodiscard]] bool got_focus() const;

  /// The slots of the browser's settings that the program switched off.
  [[nodiscard]] std::vector<int> settings_off() const;

  /// Whether the program closed the web view and gave back every reference.
  [[nodiscard]] bool was_released() const;

 private:
  /// The arguments of each event called `name`.
  [[nodiscard]] std::vector<wire::Record> events(std::string_view name) const;
  [[nodiscard]] wire::Record await(std::string_view name, std::size_t index = 0) const;
  wire::Record command(const wire::Record& record);

  Path folder_;
  std::size_t commands_sent_ = 0;
  std::size_t messages_taken_ = 0;
};

}  // namespace nimbrale::platform::test
