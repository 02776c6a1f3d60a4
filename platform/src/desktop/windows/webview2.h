/*
 * Calls WebView2's COM interfaces by position in their method tables, and implements the callback
 * objects that the runtime calls in return. For outgoing calls, each wrapper hands its slot and
 * arguments to `Object::call`, which fetches the function from the object's table. For incoming
 * ones, `Handler` wraps a `std::function` in a reference-counted object whose table has the layout
 * the runtime expects. Nothing checks a slot or a parameter type against the real interface: a
 * wrong one compiles and then calls the wrong function or passes garbage.
 */
#pragma once

#include <objidl.h>
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/src/desktop/windows/com.h"

// The few calls of WebView2 that the window makes, so that building needs no SDK. Each type is the
// interface "ICoreWebView2" + its name (`Core` is ICoreWebView2 itself), and each number the slot
// of a method in that interface's table. COM interfaces never change once published.
namespace nimbrale::platform::webview2 {

using EventToken = std::int64_t;

/// A callback object: IUnknown, then `Invoke` in slot 3. No other method may be virtual.
template <const IID& Id, class... Args>
class Handler final : public IUnknown {
 public:
  using Body = std::function<void(Args...)>;

  // The count starts at zero and the returned `ComPtr` takes the first reference, so `release`
  // leaks nothing. The object must live on the heap, because `Release` deletes it.
  static ComPtr<Handler> make(Body body) {
    return std::make_unique<Handler>(std::move(body)).release();
  }
  explicit Handler(Body body) : body_(std::move(body)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    *object = nullptr;
    // `object` is already null at this point, as COM requires when an interface is refused.
    if (id != Id && id != IID_IUnknown) return E_NOINTERFACE;
    *object = this;
    // The caller receives a reference of its own and has to release it.
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied because the member no longer exists after `delete this`.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Being the first virtual method after IUnknown's three (slots 0 to 2) is what puts it in slot
  // 3. `noexcept` ends the process if the body throws, rather than letting an exception unwind
  // into the runtime. The body's outcome is not reported: the runtime gets S_OK each time.
  virtual HRESULT STDMETHODCALLTYPE Invoke(Args... args) noexcept {
    body_(args...);
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_ = 0;
  Body body_;
};

/// An object of the runtime, of which only the slots in use are declared.
class Object : public IUnknown {
 protected:
  // `Args` are deduced from what the wrapper passes, so the wrapper's parameter types must match
  // the interface's in size and in how they are passed.
  template <std::size_t Slot, class... Args>
  HRESULT call(Args... args) {
    using Method = HRESULT(STDMETHODCALLTYPE*)(Object*, Args...);
    // A COM object begins with a pointer to its method table. Slots count from zero and include
    // IUnknown's three, so an interface's first own method is `call<3>`. The object itself goes
    // first, as the hidden `this`.
    return (*reinterpret_cast<const Method* const*>(this))[Slot](this, args...);
  }
};

// Each property takes a getter and then a setter, which is why the setters here have even slots.
struct Settings : Object {
  HRESULT put_IsStatusBarEnabled(BOOL on) { return call<10>(on); }
  HRESULT put_AreDevToolsEnabled(BOOL on) { return call<12>(on); }
  HRESULT put_AreDefaultContextMenusEnabled(BOOL on) { return call<14>(on); }
  HRESULT put_IsZoomControlEnabled(BOOL on) { return call<18>(on); }
};

struct WebResourceRequest : Object {
  // The runtime allocates the text, and the caller has to free it with `CoTaskMemFree`. The same
  // goes for the other `LPWSTR*` results below.
  HRESULT get_Uri(LPWSTR* uri) { return call<3>(uri); }
};

// Only handed from one call to another, so no slot is needed; the separate type keeps it from
// being mixed up with other objects.
struct WebResourceResponse : Object {};

struct WebResourceRequestedEventArgs : Object {
  HRESULT get_Request(WebResourceRequest** request) { return call<3>(request); }
  HRESULT put_Response(WebResourceResponse* response) { return call<5>(response); }
};

struct WebMessageReceivedEventArgs : Object {
  HRESULT get_Source(LPWSTR* source) { return call<3>(source); }
  HRESULT TryGetWebMessageAsString(LPWSTR* text) { return call<5>(text); }
};

struct NavigationStartingEventArgs : Object {
  HRESULT get_Uri(LPWSTR* uri) { return call<3>(uri); }
  HRESULT put_Cancel(BOOL cancel) { return call<8>(cancel); }
};

struct NewWindowRequestedEventArgs : Object {
  HRESULT put_Handled(BOOL handled) { return call<6>(handled); }
};

// Declared ahead because the handler types name them, while their own methods take those handlers.
struct Environment;
struct Controller;
struct Core;

// `Handler` takes its identifier by reference, which needs an object with linkage. `inline` gives
// each one a single address in the whole program, so a handler type is the same wherever this
// header is included.
inline constexpr IID kEnvironmentCompleted{
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr IID kControllerCompleted{
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr IID kScriptAdded{
    0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr IID kWebMessageReceived{
    0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr IID kWebResourceRequested{
    0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr IID kNavigationStarting{
    0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr IID kNewWindowRequested{
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};

using EnvironmentCompleted = Handler<kEnvironmentCompleted, HRESULT, Environment*>;
using ControllerCompleted = Handler<kControllerCompleted, HRESULT, Controller*>;
using ScriptAdded = Handler<kScriptAdded, HRESULT, LPCWSTR>;
using WebMessageReceived = Handler<kWebMessageReceived, Core*, WebMessageReceivedEventArgs*>;
using WebResourceRequested = Handler<kWebResourceRequested, Core*, WebResourceRequestedEventArgs*>;
using NavigationStarting = Handler<kNavigationStarting, Core*, NavigationStartingEventArgs*>;
using NewWindowRequested = Handler<kNewWindowRequested, Core*, NewWindowRequestedEventArgs*>;

// The interface has enumerations here; a plain `int` is passed the same way.
inline constexpr int kAllResources = 0;
inline constexpr int kProgrammaticFocus = 0;

// The `add_` methods write a token that identifies the registration, should it be removed later.
struct Core : Object {
  HRESULT get_Settings(Settings** settings) { return call<3>(settings); }
  HRESULT Navigate(LPCWSTR uri) { return call<5>(uri); }
  HRESULT add_NavigationStarting(NavigationStarting* handler, EventToken* token) {
    return call<7>(handler, token);
  }
  HRESULT AddScriptToExecuteOnDocumentCreated(LPCWSTR script, ScriptAdded* handler) {
    return call<27>(script, handler);
  }
  HRESULT PostWebMessageAsString(LPCWSTR text) { return call<33>(text); }
  HRESULT add_WebMessageReceived(WebMessageReceived* handler, EventToken* token) {
    return call<34>(handler, token);
  }
  HRESULT add_NewWindowRequested(NewWindowRequested* handler, EventToken* token) {
    return call<44>(handler, token);
  }
  HRESULT add_WebResourceRequested(WebResourceRequested* handler, EventToken* token) {
    return call<55>(handler, token);
  }
  HRESULT AddWebResourceRequestedFilter(LPCWSTR pattern, int context) {
    return call<57>(pattern, context);
  }
};

struct Controller : Object {
  HRESULT put_IsVisible(BOOL visible) { return call<4>(visible); }
  // The rectangle goes by value, as in the interface; a pointer or reference here would change
  // what `call` passes.
  HRESULT put_Bounds(RECT bounds) { return call<6>(bounds); }
  HRESULT MoveFocus(int reason) { return call<12>(reason); }
  HRESULT NotifyParentWindowPositionChanged() { return call<23>(); }
  HRESULT Close() { return call<24>(); }
  HRESULT get_CoreWebView2(Core** core) { return call<25>(core); }
};

struct Environment : Object {
  HRESULT CreateCoreWebView2Controller(HWND parent, ControllerCompleted* handler) {
    return call<3>(parent, handler);
  }
  // The new response comes back through `response` with a reference that the caller owns.
  HRESULT CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                    WebResourceResponse** response) {
    return call<4>(content, status, reason, headers, response);
  }
};

/// The loader's export CreateCoreWebView2EnvironmentWithOptions.
using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(LPCWSTR browser_folder, LPCWSTR data_folder,
                                                   IUnknown* options,
                                                   EnvironmentCompleted* handler);

}  // namespace nimbrale::platform::webview2
