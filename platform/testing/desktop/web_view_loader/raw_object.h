#pragma once

#include <windows.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/testing/desktop/windows/web_view_wire.h"

// COM by hand. Nothing here uses the program's own declarations, so that a wrong slot or identifier
// in those shows in the tests.
namespace nimbrale::platform::test::loader {

Path program_folder();
void report(const wire::Record& event);

/// Reports how the program broke the runtime's rules, and ends it.
[[noreturn]] void violation(const std::string& what);

struct Slot {
  template <class Lambda>
  Slot(std::size_t index, Lambda method)
      : index(index), function(reinterpret_cast<void*>(+method)) {}

  std::size_t index;
  void* function;
};

/// An object handed to the program. It is never freed, so that a call after the last release can be
/// told; a call of a slot that is not listed, or from another thread, is a violation too.
struct Object {
  /// With one reference, which is the caller's.
  static Object* make(const char* name, std::initializer_list<Slot> slots,
                      std::vector<std::wstring> texts = {});

  /// Whether every reference on every object has been given back.
  static bool all_released();

  /// What every method begins with.
  Object& check();
  Object* retain();
  ULONG release();

  /// Gives a text in memory that the program must free.
  HRESULT hand_over(std::size_t text, LPWSTR* to);

  void** table = nullptr;  // First, where a caller looks for it.
  std::array<void*, 128> slots{};
  const char* name = nullptr;
  DWORD thread = GetCurrentThreadId();
  ULONG references = 1;
  std::vector<std::wstring> texts;
  bool flag = false;
};

/// A reference on one of the program's handlers.
class Callback {
 public:
  Callback() = default;

  /// The handler must answer to the interface identifier `id`.
  Callback(void* handler, const wchar_t* id);
  Callback(Callback&& other) noexcept;
  Callback& operator=(Callback other) noexcept;
  ~Callback();

  /// Does nothing without a handler.
  template <class... Args>
  void invoke(Args... args) const {
    if (handler_ != nullptr) call(handler_, 3, args...);
  }

 private:
  template <class... Args>
  static HRESULT call(void* object, std::size_t slot, Args... args) {
    void* function = (*static_cast<void***>(object))[slot];
    return reinterpret_cast<HRESULT (*)(void*, Args...)>(function)(object, args...);
  }

  void* handler_ = nullptr;
};

}  // namespace nimbrale::platform::test::loader
