// A WebView2Loader.dll for tests, where the real runtime cannot be had. It holds the program to the
// runtime's rules and reports what the program does; `FakeWebView` drives it.

#include <windows.h>

#include <objbase.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "base/src/encoding.h"
#include "base/src/immortal.h"
#include "platform/src/system/file.h"
#include "platform/src/system/windows/wide.h"
#include "platform/testing/desktop/web_view_loader/page.h"
#include "platform/testing/desktop/web_view_loader/raw_object.h"

namespace nimbrale::platform::test::loader {
namespace {

// A tick runs at most one completion or one command, so this paces both.
constexpr UINT kTickMs = 10;

// The state shared by the exported function, the objects' methods and the timer. It has no lock:
// the objects refuse calls from other threads, and the ticks come on the thread that set the
// timer.
struct Runtime {
  // Chooses the step that fails: "runtime" the exported call itself, "runtime-later" its
  // completion, "controller" the making of the controller. Any other text lets all of them
  // succeed.
  std::string fault;
  Object* environment = nullptr;
  Object* controller = nullptr;
  PlayedPage page;
  Callback on_environment;
  Callback on_controller;
  Callback on_script;
  // True from `add_script` until its completion has its turn. Navigating in between is a
  // violation.
  bool script_pending = false;
  // Commands are played only while this is set, so none runs before the program has let a page
  // load.
  bool loaded = false;
  bool in_handler = false;
  std::size_t commands_played = 0;

  /// Like the real runtime's, completions come later, from the message loop.
  std::deque<std::function<void()>> later;
};

Immortal<Runtime> immortal;
Runtime& runtime = immortal.value;

// The check comes first, so a call on a released object ends as a violation and is not reported as
// an ordinary event.
HRESULT note(Object* self, const wire::Record& event) {
  self->check();
  report(event);
  return S_OK;
}

// Keeps one handler for each event: a second subscription replaces the first, whose reference is
// given back by the assignment.
HRESULT subscribe(Object* self, Callback& kept, Callback handler, std::int64_t* token) {
  self->check();
  kept = std::move(handler);
  *token = 1;
  return S_OK;
}

// A slot holds a plain function pointer, which cannot carry the number, so that is a template
// argument. Switching slot 12 off is reported as "setting-off", "12".
template <int Number>
HRESULT put_setting(Object* self, BOOL on) {
  return note(self, {on ? "setting-on" : "setting-off", std::to_string(Number)});
}

Object* make_settings() {
  return Object::make(
      "Settings",
      {{10, put_setting<10>}, {12, put_setting<12>}, {14, put_setting<14>}, {18, put_setting<18>}});
}

HRESULT navigate(Object* self, LPCWSTR address) {
  if (runtime.script_pending) violation("the page may load before its start script is in place");
  self->check();
  // The address is copied, because the program's string need not outlive this call.
  runtime.later.emplace_back([address = std::wstring(address)] {
    // This raises the event in the program, which may refuse. The page then counts as not loaded,
    // and commands wait.
    runtime.loaded = runtime.page.navigate(address);
    if (runtime.loaded) report({"loaded", from_wide(address)});
  });
  return S_OK;
}

HRESULT add_script(Object* self, LPCWSTR script, void* handler) {
  runtime.script_pending = true;
  runtime.on_script = Callback(handler, L"{b99369f3-9b11-47b5-bc6f-8e7895fcea17}");
  runtime.later.emplace_back([] {
    // The flag falls before the handler runs, so that the program may navigate from within it. The
    // exchange likewise empties the member first, so a further script added there is not
    // overwritten.
    runtime.script_pending = false;
    std::exchange(runtime.on_script, {}).invoke(S_OK, L"1");
  });
  return note(self, {"script", from_wide(script)});
}

// The numbers are places in the method table, of which COM reserves 0 to 2 for IUnknown. A call to
// a place that is not listed here ends the program.
Object* make_view() {
  return Object::make(
      "WebView",
      {
          {3,
           [](Object* self, Object** settings) {
             self->check();
             *settings = make_settings();
             return S_OK;
           }},
          {5, navigate},
          {7,
           [](Object* self, void* handler, std::int64_t* token) {
             return subscribe(self, runtime.page.on_navigation,
                              {handler, L"{9adbe429-f36d-432b-9ddc-f8881fbd76e3}"}, token);
           }},
          {27, add_script},
          {33,
           [](Object* self, LPCWSTR text) {
             return note(self, {"message", from_wide(text)});
           }},
          {34,
           [](Object* self, void* handler, std::int64_t* token) {
             return subscribe(self, runtime.page.on_message,
                              {handler, L"{57213f19-00e6-49fa-8e07-898ea01ecbd2}"}, token);
           }},
          {44,
           [](Object* self, void* handler, std::int64_t* token) {
             return subscribe(self, runtime.page.on_new_window,
                              {handler, L"{d4c185fe-c81c-4989-97af-2d3fa7ab5651}"}, token);
           }},
          {55,
           [](Object* self, void* handler, std::int64_t* token) {
             return subscribe(self, runtime.page.on_request,
                              {handler, L"{ab00b74c-15f1-4646-80e8-e76341d25d71}"}, token);
           }},
          {57,
           [](Object* self, LPCWSTR filter, int context) {
             self->check();
             // Filters for other contexts are ignored, and a later filter replaces an earlier one.
             if (context == 0) runtime.page.filter = filter;
             return S_OK;
           }},
      });
}

HRESULT close(Object* self) {
  self->check();
  runtime.loaded = false;
  // Drops the completions still waiting, so none reaches the program after the close.
  runtime.later.clear();
  // Gives back the reference on the view that `make_controller` left here, and with the old page
  // those on its four handlers.
  std::exchange(runtime.page, {}).view->release();
  return S_OK;
}

// The first reference on the view stays with the runtime until `close`.
Object* make_controller() {
  runtime.page.view = make_view();
  return Object::make("Controller",
                      {
                          {4,
                           [](Object* self, BOOL on) {
                             return note(self, {"visible", on ? "1" : "0"});
                           }},
                          {6,
                           [](Object* self, RECT area) {
                             // Only the size is reported: a left edge of 10 and a right edge of
                             // 810 give 800.
                             return note(self, {"bounds", std::to_string(area.right - area.left),
                                                std::to_string(area.bottom - area.top)});
                           }},
                          {12, [](Object* self, int) { return note(self, {"focus"}); }},
                          {23, [](Object* self) { return note(self, {"moved"}); }},
                          {24, close},
                          {25,
                           [](Object* self, Object** view) {
                             // The program gets a reference of its own with each call and has to
                             // release it.
                             self->check();
                             *view = runtime.page.view->retain();
                             return S_OK;
                           }},
                      });
}

HRESULT create_controller(Object* self, HWND parent, void* handler) {
  if (!IsWindow(parent)) violation("the controller's parent is no window");
  self->check();
  runtime.on_controller = Callback(handler, L"{6c4819f3-c9b7-4260-8127-c9f5bde7f68c}");
  runtime.later.emplace_back([] {
    // Moved into a local, so that the handler is released when this completion ends, on failure as
    // well.
    const Callback done = std::move(runtime.on_controller);
    if (runtime.fault == "controller") return done.invoke(E_FAIL, nullptr);
    runtime.controller = make_controller();
    done.invoke(S_OK, runtime.controller);
    // Gives back the maker's reference. A program that did not retain the controller in its
    // handler has now lost it, which the check before the next command reports.
    runtime.controller->release();
  });
  return S_OK;
}

// The stream is read to its end here and not kept. Status, headers and body become the response's
// texts in this order, and `PlayedPage::request` passes them on as the outcome.
HRESULT create_response(Object* self, IStream* content, int status, LPCWSTR, LPCWSTR headers,
                        Object** response) {
  self->check();
  content->AddRef();
  // Release gives the count that is left, so the pair of calls reads it: 1 if the caller holds the
  // only reference, 2 if there is a spare one.
  if (content->Release() != 1) violation("the content has a reference that nobody will give back");
  std::string body;
  std::array<char, 4096> piece{};
  for (ULONG size = 0; SUCCEEDED(content->Read(piece.data(), piece.size(), &size)) && size > 0;) {
    body.append(piece.data(), size);
  }
  // Encoded, since the body need not be text.
  *response = Object::make("WebResourceResponse", {},
                           {std::to_wstring(status), headers, to_wide(percent_encode(body, ""))});
  return S_OK;
}

// Runs from the timer. With "runtime-later" the exported call has already succeeded, and the
// program learns only here that there is no runtime.
void complete_environment() {
  const Callback done = std::move(runtime.on_environment);
  if (runtime.fault == "runtime-later") {
    return done.invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
  }
  runtime.environment = Object::make("Environment", {{3, create_controller}, {4, create_response}});
  done.invoke(S_OK, runtime.environment);
  runtime.environment->release();
}

void play_next_command() {
  // Read afresh each time, since the file may have grown. With two commands played and three in
  // it, the one at index 2 comes next.
  const auto commands = wire::read_all(program_folder() / wire::kCommands);
  if (runtime.commands_played == commands.size()) return;
  // The real web view closes when the program lets go of either.
  runtime.environment->check();
  runtime.controller->check();
  // The index moves on before the command is played, and an answer such as "allowed" is reported
  // as "outcome", "allowed".
  wire::Record outcome = runtime.page.play(commands[runtime.commands_played++]);
  outcome.insert(outcome.begin(), "outcome");
  report(outcome);
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  // Ticks are dispatched by the program's message loop. If one arrives while another is still
  // running, a handler must be turning a loop of its own.
  if (std::exchange(runtime.in_handler, true)) violation("a handler turns a message loop");
  if (!runtime.later.empty()) {
    // Taken out of the queue before it runs, because a completion may add others, and a `close`
    // from its handler clears the queue.
    const auto completion = std::move(runtime.later.front());
    runtime.later.pop_front();
    completion();
  } else if (runtime.loaded) {
    play_next_command();
  }
  runtime.in_handler = false;
}

// Where COM was not initialised the query fails, which counts as no.
bool in_single_threaded_apartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) &&
         (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT
    CreateCoreWebView2EnvironmentWithOptions(LPCWSTR browser_folder, LPCWSTR data_folder,
                                             void* options, void* handler) {
  if (!in_single_threaded_apartment()) violation("the thread is in no single-threaded apartment");
  if (browser_folder != nullptr || data_folder == nullptr || options != nullptr) {
    violation("the environment needs a data folder, and nothing else");
  }
  report({"environment", from_wide(data_folder)});

  // Without the file there is no fault.
  runtime.fault = read_file(program_folder() / wire::kFault).value_or("");
  if (runtime.fault == "runtime") return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  runtime.on_environment = Callback(handler, L"{4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d}");
  runtime.later.emplace_back(complete_environment);
  // With no window given, the timer posts to this thread's queue. The completions therefore come
  // only once the program turns its message loop, after this call has returned.
  SetTimer(nullptr, 0, kTickMs, tick);
  return S_OK;
}

}  // namespace nimbrale::platform::test::loader
