/*
 * Declares the web view that a window embeds. The constructor sets everything up and starts
 * loading; after that, messages pass both ways while requests and navigation are put to the
 * callbacks in `page_`.
 */
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/src/desktop/event_loop.h"
#include "platform/src/desktop/linux/glib_helpers.h"
#include "platform/src/desktop/page.h"
#include "platform/src/system/path.h"

namespace nimbrale::platform {

/// A page in WebKitGTK. It belongs to the loop thread.
class WebView {
 public:
  static PageHosting hosting();

  WebView(EventLoop& loop, Page page, const Path& data_folder);
  // WebKit's callbacks hold this object's address, so it can be neither copied nor moved.
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Lent to the window: `view_` keeps its own reference.
  [[nodiscard]] GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  void post_message(const std::string& text);

 private:
  void serve_requests(WebKitWebContext* context);
  void answer(WebKitURISchemeRequest* request) const;
  void connect_scripts();
  void receive(JSCValue* value);
  void guard_navigation();

  EventLoop& loop_;
  Page page_;
  GObjectPtr<WebKitWebView> view_;
};

}  // namespace nimbrale::platform
