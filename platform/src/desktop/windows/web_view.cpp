/*
 * Brings up a WebView2 page inside a parent window and connects it to the program. The start is a
 * chain of callbacks: `start` asks for the environment, `on_environment` for the controller,
 * `on_controller` prepares the view, and `on_script_added` finally navigates. A step that fails in
 * these callbacks ends the loop with its error. After that, the event handlers consult `page_`,
 * while calls from the program go through `controller_` and `core_`, which stay null until their
 * step is reached.
 */
#include "platform/src/desktop/windows/web_view.h"

#include <fmt/core.h>
#include <shlwapi.h>

#include <utility>

#include "base/src/log.h"
#include "platform/src/desktop/windows/web_view_loader.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

using namespace webview2;

constexpr log::Target kLog{"nimbrale_connecteur::window"};

// Names under ".localhost" are reserved, so no real site can ever have this origin.
constexpr char kOrigin[] = "https://nimbrale.localhost";

// The page's end of the channel: `post` leads to `on_message`, and `listen` receives what
// `post_message` sends. The outer parentheses make the braces an object expression rather than a
// block.
constexpr char kTransport[] = R"js(({
  post: (text) => window.chrome.webview.postMessage(text),
  listen: (callback) =>
    window.chrome.webview.addEventListener("message", (event) => callback(event.data)),
}))js";

// Joins the headers with line breaks between them and none at the end, for example "Content-Type:
// text/css\r\nName: value".
std::wstring header_lines(const PageResource& resource) {
  std::string lines = "Content-Type: " + resource.media_type;
  for (const auto& [name, value] : resource.headers) {
    lines += fmt::format("\r\n{}: {}", name, value);
  }
  return to_wide(lines);
}

// The stream holds a copy: the runtime reads it later, on another thread.
SystemResult<ComPtr<IStream>> stream_of(const std::string& bytes) {
  ComPtr<IStream> stream;
  // Not `Attach`: MinGW's takes a reference of its own, so the stream would never be freed.
  *stream.GetAddressOf() = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                             static_cast<UINT>(bytes.size()));
  // A null pointer is the only sign of failure here, so the error code has to be supplied.
  if (stream.Get() == nullptr) return fail(com_error(E_OUTOFMEMORY));
  return stream;
}

}  // namespace

PageHosting WebView::hosting() { return {.origin = kOrigin, .transport = kTransport}; }

WebView::WebView(TaskLoop& loop, HWND parent, Page page)
    : loop_(loop), parent_(parent), page_(std::move(page)) {}

// Closing also makes the runtime let go of the handlers.
WebView::~WebView() {
  if (controller_) controller_->Close();
}

template <class Handler, class Method>
ComPtr<Handler> WebView::handler(Method method) {
  // A strong pointer would close a cycle, since the view holds the runtime's objects and they hold
  // the handlers. Locking keeps the view alive for the length of one call; once it is gone, the
  // call does nothing. `weak_from_this` is empty until a `shared_ptr` owns the view, so no handler
  // can be made in the constructor.
  return Handler::make([weak = weak_from_this(), method](auto... arguments) {
    if (const std::shared_ptr<WebView> self{weak.lock()}) ((*self).*method)(arguments...);
  });
}

WindowResult<void> WebView::start(const Path& data_folder) {
  return create_web_environment(data_folder,
                                handler<EnvironmentCompleted>(&WebView::on_environment).Get());
}

void WebView::follow_parent() {
  if (!controller_) return;
  const bool minimized = IsIconic(parent_);
  // A minimized window has an empty client area, so the page keeps its last bounds until the
  // window is restored.
  if (RECT area{}; !minimized && GetClientRect(parent_, &area)) controller_->put_Bounds(area);
  controller_->NotifyParentWindowPositionChanged();
  // The runtime does not notice by itself, and the page polls for as long as it is visible.
  controller_->put_IsVisible(IsWindowVisible(parent_) && !minimized);
}

void WebView::take_focus() {
  if (controller_) controller_->MoveFocus(kProgrammaticFocus);
}

void WebView::post_message(const std::string& text) {
  if (core_) core_->PostWebMessageAsString(to_wide(text).c_str());
}

void WebView::on_environment(HRESULT status, Environment* environment) {
  // Goes through `web_environment_error` rather than `end_loop_unless`, so that a missing runtime
  // keeps its own error kind.
  if (FAILED(status)) return loop_.end(fail(web_environment_error(status)));
  environment_ = environment;
  end_loop_unless(check_com(environment_->CreateCoreWebView2Controller(
      parent_, handler<ControllerCompleted>(&WebView::on_controller).Get())));
}

void WebView::on_controller(HRESULT status, Controller* controller) {
  if (FAILED(status)) return end_loop_unless(check_com(status));
  controller_ = controller;
  end_loop_unless(prepare());
}

// Only now is the start script sure to run in the first document.
void WebView::on_script_added(HRESULT status, LPCWSTR /*id*/) {
  // `status` is reused: a failed registration skips the navigation, and the line below reports
  // whichever of the two went wrong.
  if (SUCCEEDED(status)) status = core_->Navigate(to_wide(page_.address).c_str());
  end_loop_unless(check_com(status));
}

// Runs before the first navigation, so settings, handlers and the resource filter are in place
// when the page's own files are requested. Adding the start script comes last because its callback
// starts that navigation.
SystemResult<void> WebView::prepare() {
  TRY(check_com(controller_->get_CoreWebView2(core_.GetAddressOf())));
  TRY(hide_browser_features());
  TRY(subscribe());
  follow_parent();
  // The parent may have received the focus before there was a page to pass it to. If the focus is
  // elsewhere, it is left there.
  if (GetFocus() == parent_) take_focus();
  return check_com(core_->AddScriptToExecuteOnDocumentCreated(
      to_wide(page_.start_script).c_str(), handler<ScriptAdded>(&WebView::on_script_added).Get()));
}

SystemResult<void> WebView::hide_browser_features() {
  ComPtr<Settings> settings;
  TRY(check_com(core_->get_Settings(settings.GetAddressOf())));
  TRY(check_com(settings->put_IsStatusBarEnabled(FALSE)));
  TRY(check_com(settings->put_AreDevToolsEnabled(FALSE)));
  TRY(check_com(settings->put_AreDefaultContextMenusEnabled(FALSE)));
  return check_com(settings->put_IsZoomControlEnabled(FALSE));
}

SystemResult<void> WebView::subscribe() {
  // No handler is removed singly, so one variable can take all the tokens in turn.
  EventToken unused = 0;
  TRY(check_com(core_->add_NavigationStarting(
      handler<NavigationStarting>(&WebView::on_navigation).Get(), &unused)));
  TRY(check_com(core_->add_NewWindowRequested(
      handler<NewWindowRequested>(&WebView::on_new_window).Get(), &unused)));
  TRY(check_com(core_->add_WebMessageReceived(
      handler<WebMessageReceived>(&WebView::on_message).Get(), &unused)));
  TRY(check_com(core_->add_WebResourceRequested(
      handler<WebResourceRequested>(&WebView::on_request).Get(), &unused)));
  // Without a filter the runtime raises no resource event at all. This one matches each address
  // under the page's origin.
  return check_com(
      core_->AddWebResourceRequestedFilter((to_wide(kOrigin) + L"/*").c_str(), kAllResources));
}

void WebView::end_loop_unless(const SystemResult<void>& step) {
  if (!step) loop_.end(fail(WindowError{.cause = step.error()}));
}

void WebView::on_request(Core*, WebResourceRequestedEventArgs* event) {
  // A resource that cannot be answered is only logged; unlike a failed start, it does not end the
  // loop.
  if (const auto answered = answer(event); !answered) {
    kLog.warn("fichier de la page non servi : {}", answered.error().text());
  }
}

SystemResult<void> WebView::answer(WebResourceRequestedEventArgs* event) {
  ComPtr<WebResourceRequest> request;
  TRY(check_com(event->get_Request(request.GetAddressOf())));
  const std::string address = TRY(take_com_text([&](LPWSTR* to) { return request->get_Uri(to); }));

  const PageResource resource = page_.on_request(address);
  const ComPtr<IStream> content = TRY(stream_of(resource.bytes));
  ComPtr<WebResourceResponse> response;
  // The status is 200 whatever the page returns, so `PageResource` can express an error only
  // through its content and headers.
  TRY(check_com(environment_->CreateWebResourceResponse(
      content.Get(), 200, L"OK", header_lines(resource).c_str(), response.GetAddressOf())));
  return check_com(event->put_Response(response.Get()));
}

// The runtime forbids a nested message loop inside its handlers, and what the program does with a
// message may turn one (opening a folder does): hence the task.
void WebView::on_message(Core*, WebMessageReceivedEventArgs* event) {
  auto source = take_com_text([&](LPWSTR* to) { return event->get_Source(to); });
  auto text = take_com_text([&](LPWSTR* to) { return event->TryGetWebMessageAsString(to); });
  // A message that is not a string has no text to take, so it is dropped here.
  if (!source || !text) return;
  PageMessage message{.source = std::move(*source), .text = std::move(*text)};
  loop_.post(
      [this, message = std::move(message)]() mutable { page_.on_message(std::move(message)); });
}

// Also sees the program's own first navigation, so `allows_navigation` has to accept
// `page_.address`. An address that cannot be read is refused.
void WebView::on_navigation(Core*, NavigationStartingEventArgs* event) {
  const auto address = take_com_text([&](LPWSTR* to) { return event->get_Uri(to); });
  if (!address || !page_.allows_navigation(*address)) event->put_Cancel(TRUE);
}

// Marked as handled with no window supplied, the request opens nothing.
void WebView::on_new_window(Core*, NewWindowRequestedEventArgs* event) { event->put_Handled(TRUE); }

}  // namespace nimbrale::platform
