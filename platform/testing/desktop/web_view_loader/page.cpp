/*
 * Turns a command into an event raised in the program, and reads the answer back from the event
 * object. The handler answers through the object's slots, by setting its flag or by adding a
 * response's texts. The event is read after its release, which works only because objects are
 * never freed.
 */
#include "platform/testing/desktop/web_view_loader/page.h"

#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::test::loader {
namespace {

constexpr auto kFirstText = [](Object* self, LPWSTR* to) { return self->hand_over(0, to); };
constexpr auto kSecondText = [](Object* self, LPWSTR* to) { return self->hand_over(1, to); };
constexpr auto kSetFlag = [](Object* self, BOOL value) {
  self->check().flag = value;
  return S_OK;
};

bool matches(std::wstring_view filter, std::wstring_view address) {
  if (!filter.ends_with(L'*')) return address == filter;
  return address.starts_with(filter.substr(0, filter.size() - 1));
}

}  // namespace

wire::Record PlayedPage::play(const wire::Record& command) {
  const std::string& name = command.at(0);
  const auto argument = [&](std::size_t index) { return to_wide(command.at(index)); };
  if (name == "request") return request(argument(1));
  if (name == "navigate") return {navigate(argument(1)) ? "allowed" : "refused"};
  if (name == "new-window") return {open_new_window() ? "allowed" : "refused"};
  post(argument(1), argument(2));
  return {};
}

bool PlayedPage::navigate(const std::wstring& address) {
  // A set flag means that the program cancelled the navigation, hence the negation.
  return !raise(on_navigation, Object::make("NavigationStartingEventArgs",
                                            {{3, kFirstText}, {8, kSetFlag}}, {address}));
}

// The event's texts are the address and then, once answered, those of the response.
wire::Record PlayedPage::request(const std::wstring& address) {
  // An address outside the filter raises no event and gives the same empty outcome as a request
  // left unanswered.
  if (!matches(filter, address)) return {};
  const auto get_request = [](Object* self, Object** request) {
    *request = Object::make("WebResourceRequest", {{3, kFirstText}}, self->check().texts);
    return S_OK;
  };
  const auto put_response = [](Object* self, Object* response) {
    const auto& answer = response->check().texts;
    // Added behind the address, which has to stay at index 0 for `kFirstText`.
    self->check().texts.insert(self->texts.end(), answer.begin(), answer.end());
    return S_OK;
  };
  Object* event = Object::make("WebResourceRequestedEventArgs",
                               {{3, get_request}, {5, put_response}}, {address});
  raise(on_request, event);

  wire::Record outcome;
  // Starts behind the address, so an answered request gives status, headers and body.
  for (std::size_t index = 1; index < event->texts.size(); ++index) {
    outcome.push_back(from_wide(event->texts[index]));
  }
  return outcome;
}

void PlayedPage::post(const std::wstring& source, const std::wstring& text) {
  raise(on_message, Object::make("WebMessageReceivedEventArgs", {{3, kFirstText}, {5, kSecondText}},
                                 {source, text}));
}

bool PlayedPage::open_new_window() {
  return !raise(on_new_window, Object::make("NewWindowRequestedEventArgs", {{6, kSetFlag}}));
}

// Without a handler the flag stays false, so a navigation or a new window then counts as allowed.
bool PlayedPage::raise(const Callback& handler, Object* event) const {
  handler.invoke(view, event);
  event->release();
  return event->flag;
}

}  // namespace nimbrale::platform::test::loader
