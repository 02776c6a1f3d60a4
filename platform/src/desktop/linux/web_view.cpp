/*
 * Hosts a page whose files come from the program itself, under a scheme of its own. Each request
 * for that scheme goes to `answer`, which asks the page's callback and replies at once. Text for
 * the page travels as a DOM event, and text from it comes in through a script message handler and
 * is posted to the loop. Navigation is put to the page's callback before it happens.
 */
#include "platform/src/desktop/linux/web_view.h"

#include <utility>

namespace nimbrale::platform {
namespace {

// Used both in the origin given to the page and in registering the handler, which must agree.
constexpr char kScheme[] = "nimbrale";

// Parenthesised so that the braces read as an object and not as a block. The handler and event
// names must match `connect_scripts` and `kDeliver`.
constexpr char kTransport[] = R"js(({
  post: (text) => window.webkit.messageHandlers.nimbrale.postMessage(text),
  listen: (callback) => window.addEventListener("nimbrale-message", (event) => callback(event.data)),
}))js";

// The body of a function whose argument is `text`.
constexpr char kDeliver[] =
    R"js(window.dispatchEvent(new MessageEvent("nimbrale-message", { data: text }));)js";

}  // namespace

PageHosting WebView::hosting() {
  return {.origin = std::string(kScheme) + "://localhost", .transport = kTransport};
}

WebView::WebView(EventLoop& loop, Page page, const Path& data_folder)
    : loop_(loop), page_(std::move(page)) {
  const char* folder = data_folder.bytes().c_str();
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", folder, "base-cache-directory", folder, nullptr);
  g_autoptr(WebKitWebContext) context = webkit_web_context_new_with_website_data_manager(data);
  // Registered before the view exists, so that its first load already finds the handler.
  serve_requests(context);

  // A new widget has a floating reference; sinking it makes this object an owner, so the view
  // outlasts the window that contains it.
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(context))));
  connect_scripts();
  guard_navigation();
  // Loading comes last: the start script, the message handler and the navigation check must be in
  // place for the first document.
  webkit_web_view_load_uri(view_.get(), page_.address.c_str());
}

void WebView::post_message(const std::string& text) {
  g_auto(GVariantDict) arguments;
  g_variant_dict_init(&arguments, nullptr);
  // The text is passed as a value and not pasted into the script, so quotes and line breaks need
  // no escaping. It must be UTF-8, and it ends at the first null character.
  g_variant_dict_insert(&arguments, "text", "s", text.c_str());
  // The length -1 means that the script ends at its null. With no callback, neither the result nor
  // a script error is reported.
  webkit_web_view_call_async_javascript_function(view_.get(), kDeliver, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

void WebView::serve_requests(WebKitWebContext* context) {
  // The clipboard is for secure origins only.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), kScheme);
  const WebKitURISchemeRequestCallback on_request = [](WebKitURISchemeRequest* request,
                                                       gpointer self) {
    static_cast<WebView*>(self)->answer(request);
  };
  webkit_web_context_register_uri_scheme(context, kScheme, on_request, this, nullptr);
}

void WebView::answer(WebKitURISchemeRequest* request) const {
  const PageResource resource = page_.on_request(webkit_uri_scheme_request_get_uri(request));

  // Copies the bytes, since WebKit may read the stream after `resource` is gone.
  g_autoptr(GBytes) bytes = g_bytes_new(resource.bytes.data(), resource.bytes.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(resource.bytes.size()));
  webkit_uri_scheme_response_set_content_type(response, resource.media_type.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", resource.media_type.c_str());
  for (const auto& [name, value] : resource.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // The response takes over the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void WebView::connect_scripts() {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_.get());
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(page_.start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);

  // The part after "::" limits the signal to the handler of that name. It is connected before the
  // handler is registered, so that no message slips by.
  connect(content, "script-message-received::nimbrale", this,
          [](WebKitUserContentManager*, WebKitJavascriptResult* message, WebView* self) {
            self->receive(webkit_javascript_result_get_js_value(message));
          });
  webkit_user_content_manager_register_script_message_handler(content, "nimbrale");
}

// WebKitGTK does not tell which frame spoke. Frames are subject to `allows_navigation` too, so the
// top document's address stands for them all.
void WebView::receive(JSCValue* value) {
  const char* source = webkit_web_view_get_uri(view_.get());
  // Values other than strings are dropped, as are messages that come while the view has no
  // address.
  if (source == nullptr || !jsc_value_is_string(value)) return;
  g_autofree char* text = jsc_value_to_string(value);
  // The address is taken now, because the view may show another document when the task runs. Both
  // strings are copied into the message before `text` is freed.
  loop_.post([this, message = PageMessage{.source = source, .text = text}]() mutable {
    page_.on_message(std::move(message));
  });
}

// New windows need no guard: WebKitGTK opens none unless the program builds it.
void WebView::guard_navigation() {
  connect(view_.get(), "decide-policy", this,
          [](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
             WebView* self) -> gboolean {
            // FALSE leaves the other kinds of decision to WebKit's default handling.
            if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* address =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (self->page_.allows_navigation(address)) return FALSE;
            // TRUE tells WebKit that the decision has been made here; without it the default
            // handling would go on.
            webkit_policy_decision_ignore(decision);
            return TRUE;
          });
}

}  // namespace nimbrale::platform
