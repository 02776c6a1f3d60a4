/*
 * Finds the elements of another process on the accessibility bus, to read them, wait for them or
 * press them. `elements_of` flattens the tree into a list, which the callers filter by role,
 * state, name or text. The waiting methods repeat the whole walk through `eventually`, so no
 * element is kept from one attempt to the next.
 */
#include "platform/testing/desktop/linux/screen_reader.h"

#include <atspi/atspi.h>
#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/src/desktop/linux/glib_helpers.h"
#include "tests/support/expect.h"

// Any element may vanish between two calls. It then reads as empty, and the caller looks again.
namespace nimbrale::platform::test {
namespace {

using Element = GObjectPtr<AtspiAccessible>;

// Takes over a string that the library allocated. The result is copied out before `owned` frees
// it, and null reads as empty.
std::string take_text(char* text) {
  g_autofree char* owned = text;
  return owned != nullptr ? owned : "";
}

std::vector<Element> children_of(const Element& parent) {
  std::vector<Element> children;
  const int count = atspi_accessible_get_child_count(parent.get(), nullptr);
  for (int index = 0; index < count; ++index) {
    Element child(atspi_accessible_get_child_at_index(parent.get(), index, nullptr));
    // A child may be gone since the count was taken, and is then left out.
    if (child) children.push_back(std::move(child));
  }
  return children;
}

void collect_below(const Element& parent, std::vector<Element>& found) {
  for (Element& child : children_of(parent)) {
    collect_below(child, found);
    // Moved only after the descent, which still needs it. A parent therefore follows everything it
    // holds in the list.
    found.push_back(std::move(child));
  }
}

// What is hidden, a window or a part of a page, is not in the tree.
std::vector<Element> elements_of(std::uint32_t process_id) {
  while (g_main_context_iteration(nullptr, FALSE)) continue;
  std::vector<Element> found;
  for (const Element& program : children_of(Element(atspi_get_desktop(0)))) {
    if (atspi_accessible_get_process_id(program.get(), nullptr) != process_id) continue;
    // Cached answers could hide what has changed since the last look, so they are dropped before
    // the walk.
    atspi_accessible_clear_cache(program.get());
    collect_below(program, found);
  }
  return found;
}

bool has_state(const Element& element, AtspiStateType state) {
  const GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(element.get()));
  return atspi_state_set_contains(states.get(), state);
}

bool has_role(const Element& element, AtspiRole role) {
  return atspi_accessible_get_role(element.get(), nullptr) == role;
}

std::string name_of(const Element& element) {
  return take_text(atspi_accessible_get_name(element.get(), nullptr));
}

std::string text_of(const Element& element) {
  // An element that offers no text interface gives null here and reads as empty.
  const GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(element.get()));
  return text ? take_text(atspi_text_get_text(text.get(), 0, -1, nullptr)) : "";
}

bool press_among(const std::vector<Element>& elements, std::string_view label) {
  // The search runs from the back: with enabled "OK" buttons at places 4 and 9 of the list, the
  // one at 9 is found first.
  const auto button = std::find_if(elements.rbegin(), elements.rend(), [&](const Element& element) {
    return has_role(element, ATSPI_ROLE_PUSH_BUTTON) && name_of(element) == label &&
           has_state(element, ATSPI_STATE_ENABLED);
  });
  if (button == elements.rend()) return false;
  const GObjectPtr<AtspiAction> action(atspi_accessible_get_action_iface(button->get()));
  // Action 0 is the first that the button offers. If the interface is missing or the action fails,
  // the result is false and `press` tries again.
  return action && atspi_action_do_action(action.get(), 0, nullptr);
}

}  // namespace

ScreenReader::ScreenReader(std::uint32_t process_id) : process_id_(process_id) {
  // A reply that came too late would make a button that was pressed look as if it was not.
  constexpr int kReplyLimitMs = 30'000;
  atspi_init();
  atspi_set_timeout(kReplyLimitMs, kReplyLimitMs);
}

bool ScreenReader::sees_window() const {
  return std::ranges::any_of(elements_of(process_id_), [](const Element& element) {
    return has_role(element, ATSPI_ROLE_FRAME) && has_state(element, ATSPI_STATE_SHOWING);
  });
}

void ScreenReader::await_text(std::string_view wanted) const {
  if (eventually([&] { return text().find(wanted) != std::string::npos; })) return;
  // The tree is walked once more for the message, so it may show something newer than what the
  // last attempt saw.
  throw std::runtime_error(fmt::format("no text \"{}\" in:\n{}", wanted, text()));
}

void ScreenReader::press(std::string_view label) const {
  if (eventually([&] { return press_among(elements_of(process_id_), label); })) return;
  throw std::runtime_error(fmt::format("no button \"{}\" in:\n{}", label, text()));
}

std::string ScreenReader::text() const {
  std::string lines;
  // Names come along with texts, so `await_text` finds a label as well as the contents of a field.
  for (const Element& element : elements_of(process_id_)) {
    lines += fmt::format("{} {}\n", name_of(element), text_of(element));
  }
  return lines;
}

}  // namespace nimbrale::platform::test
