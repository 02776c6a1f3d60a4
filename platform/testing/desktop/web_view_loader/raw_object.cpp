/*
 * Builds COM objects from tables of function pointers, and calls the program's handlers through
 * theirs. `check` tests an object's count and thread, and a breach is reported before the process
 * is ended. Handlers are held by `Callback`, which owns one reference.
 */
#include "platform/testing/desktop/web_view_loader/raw_object.h"

#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/src/system/environment.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::test::loader {
namespace {

// A deque, because growing at the end leaves its elements in place: the program holds pointers to
// them, and each `table` points into its own object.
std::deque<Object> objects;

void unlisted_slot(Object* self) { violation(std::string("unlisted slot of ") + self->name); }

}  // namespace

Path program_folder() { return *executable_path().value().parent(); }

void report(const wire::Record& event) { wire::append(program_folder() / wire::kEvents, event); }

void violation(const std::string& what) {
  report({"violation", what});
  TerminateProcess(GetCurrentProcess(), EXIT_FAILURE);
  // TerminateProcess is not declared as never returning, so this keeps the promise of
  // [[noreturn]].
  std::abort();
}

Object* Object::make(const char* name, std::initializer_list<Slot> slots,
                     std::vector<std::wstring> texts) {
  Object& object = objects.emplace_back();
  object.table = object.slots.data();
  object.name = name;
  object.texts = std::move(texts);
  // Filled first, so that the entries below overwrite it. Slot 0 stays unlisted unless given, so
  // asking an object for another interface is a violation.
  object.slots.fill(reinterpret_cast<void*>(unlisted_slot));
  const Slot add_ref{1, [](Object* self) { return self->retain()->references; }};
  const Slot release{2, [](Object* self) { return self->release(); }};
  for (const Slot& slot : {add_ref, release}) object.slots[slot.index] = slot.function;
  for (const Slot& slot : slots) object.slots[slot.index] = slot.function;
  return &object;
}

bool Object::all_released() {
  return std::all_of(objects.begin(), objects.end(),
                     [](const Object& object) { return object.references == 0; });
}

Object& Object::check() {
  if (references == 0) violation(std::string(name) + " is needed after its last release");
  if (thread != GetCurrentThreadId()) violation(std::string(name) + " is used on another thread");
  return *this;
}

Object* Object::retain() {
  ++check().references;
  return this;
}

ULONG Object::release() {
  // Reported whenever the last open reference goes, so it can come again after further objects
  // were made.
  if (--check().references == 0 && all_released()) report({"released"});
  return references;
}

HRESULT Object::hand_over(std::size_t text, LPWSTR* to) {
  const std::wstring& value = check().texts.at(text);
  *to = static_cast<LPWSTR>(CoTaskMemAlloc((value.size() + 1) * sizeof(wchar_t)));
  // One more than the size, for the closing null: "ab" takes three characters.
  std::copy_n(value.c_str(), value.size() + 1, *to);
  return S_OK;
}

Callback::Callback(void* handler, const wchar_t* id) {
  IID parsed{};
  IIDFromString(id, &parsed);
  // Slot 0 is QueryInterface, which adds the reference that the destructor gives back through slot
  // 2, Release.
  if (handler == nullptr || FAILED(call(handler, 0, &parsed, &handler_))) {
    violation("a handler does not implement " + from_wide(id));
  }
}

Callback::Callback(Callback&& other) noexcept : handler_(std::exchange(other.handler_, nullptr)) {}

// After the swap the former handler sits in `other` and is released as that goes out of scope.
Callback& Callback::operator=(Callback other) noexcept {
  std::swap(handler_, other.handler_);
  return *this;
}

Callback::~Callback() {
  if (handler_ != nullptr) call(handler_, 2);
}

}  // namespace nimbrale::platform::test::loader
