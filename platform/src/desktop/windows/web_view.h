#pragma once

#include <memory>
#include <string>

#include "platform/src/desktop/page.h"
#include "platform/src/desktop/task_loop.h"
#include "platform/src/desktop/window_error.h"
#include "platform/src/desktop/windows/webview2.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// A page in WebView2, filling its parent window. It belongs to the loop thread. Own it through a
/// `shared_ptr`: the runtime may call its handlers after it is gone.
class WebView : public std::enable_shared_from_this<WebView> {
 public:
  static PageHosting hosting();

  WebView(TaskLoop& loop, HWND parent, Page page);
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;
  ~WebView();

  /// The start goes on in the runtime's callbacks, where a failure ends the loop. Until it is over
  /// the other calls do nothing.
  WindowResult<void> start(const Path& data_folder);

  /// Takes over the parent's size, position and visibility.
  void follow_parent();
  void take_focus();
  void post_message(const std::string& text);

 private:
  template <class Handler, class Method>
  ComPtr<Handler> handler(Method method);

  void on_environment(HRESULT status, webview2::Environment* environment);
  void on_controller(HRESULT status, webview2::Controller* controller);
  void on_script_added(HRESULT status, LPCWSTR id);
  SystemResult<void> prepare();
  SystemResult<void> hide_browser_features();
  SystemResult<void> subscribe();
  void end_loop_unless(const SystemResult<void>& step);

  void on_request(webview2::Core*, webview2::WebResourceRequestedEventArgs* event);
  void on_message(webview2::Core*, webview2::WebMessageReceivedEventArgs* event);
  void on_navigation(webview2::Core*, webview2::NavigationStartingEventArgs* event);
  void on_new_window(webview2::Core*, webview2::NewWindowRequestedEventArgs* event);
  SystemResult<void> answer(webview2::WebResourceRequestedEventArgs* event);

  TaskLoop& loop_;
  HWND parent_;
  Page page_;
  ComPtr<webview2::Environment> environment_;
  ComPtr<webview2::Controller> controller_;
  ComPtr<webview2::Core> core_;
};

}  // namespace nimbrale::platform
