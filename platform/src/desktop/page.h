#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nimbrale::platform {

/// How this platform's web view hosts a page of the program's own.
struct PageHosting {
  /// Scheme and host, without a trailing slash. Requests below it never reach the network: they go
  /// to `Page::on_request`.
  std::string origin;

  /// A JavaScript expression, for use in `Page::start_script`, whose value is an object with two
  /// functions: `post(text)` sends a string to `Page::on_message`, and `listen(callback)` has
  /// `callback(text)` called with each string given to `Window::post_message`.
  std::string transport;
};

/// The answer to a request of the page; its status is always 200.
struct PageResource {
  std::string bytes;
  std::string media_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct PageMessage {
  std::string source;  ///< The whole address of the document that sent it.
  std::string text;
};

/// What a window shows. All three callbacks are required, and run on the loop thread. Requests for
/// new windows are always refused.
struct Page {
  std::string address;

  /// Runs in every new document, before the document's own scripts and whatever its policy.
  std::string start_script;

  /// These two get a whole address, query and fragment included. The web view waits for their
  /// answer, so they must neither wait nor open anything.
  std::function<PageResource(const std::string& address)> on_request;
  std::function<bool(const std::string& address)> allows_navigation;

  /// Runs as a task of the loop, outside the web view's own call: it may use the opener.
  std::function<void(PageMessage)> on_message;
};

}  // namespace nimbrale::platform
