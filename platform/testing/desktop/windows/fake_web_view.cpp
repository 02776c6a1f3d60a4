#include "platform/testing/desktop/windows/fake_web_view.h"

#include <stdexcept>
#include <utility>

#include "base/src/encoding.h"
#include "base/src/text.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"
#include "platform/testing/child_process.h"
#include "tests/support/expect.h"

namespace nimbrale::platform::test {
namespace {

constexpr std::string_view kLoader = "WebView2Loader.dll";

// Not in bin/, from where it could be shipped.
Path built_loader() { return *must(executable_path()).parent()->parent() / "testing" / kLoader; }

Path copy_into(const Path& folder, const Path& file) {
  Path copy = folder / file.file_name();
  must(write_file(copy, must(read_file(file))));
  return copy;
}

std::string_view name_of(FakeWebView::Fault fault) {
  switch (fault) {
    case FakeWebView::Fault::NoRuntime:
      return "runtime";
    case FakeWebView::Fault::NoRuntimeToldLater:
      return "runtime-later";
    case FakeWebView::Fault::NoController:
      return "controller";
    case FakeWebView::Fault::None:
      break;
  }
  return "";
}

}  // namespace

Path install_program(std::string_view name, const Path& folder) {
  return copy_into(folder, built_program(name));
}

FakeWebView::FakeWebView(Path program_folder, Fault fault) : folder_(std::move(program_folder)) {
  copy_into(folder_, built_loader());
  must(write_file(folder_ / wire::kFault, name_of(fault)));
  // Events left by an earlier run would be taken for this one's, since events() reads from the
  // start.
  must(write_file(folder_ / wire::kCommands, ""));
  must(write_file(folder_ / wire::kEvents, ""));
}

// Takes the first such event, so a repeated call gives the same answer.
Path FakeWebView::data_folder() const { return Path(await("environment").at(0)); }

std::string FakeWebView::start_script() const { return await("script").at(0); }

std::string FakeWebView::loaded_address() const { return await("loaded").at(0); }

// An outcome without arguments means no response. Otherwise its fields are status, header lines
// and body: "200", "A: 1\r\nB: 2", "a%20b" give status 200, two headers and the body "a b".
// read_all() has already undone the encoding of the wire, so the body is decoded a second time
// here.
std::optional<FakeWebView::Response> FakeWebView::request(const std::string& address) {
  const wire::Record outcome = command({"request", address});
  if (outcome.empty()) return std::nullopt;
  const auto lines = split(outcome.at(1), "\r\n");
  return Response{.status = std::stoi(outcome.at(0)),
                  .headers = {lines.begin(), lines.end()},
                  .body = percent_decode(outcome.at(2))};
}

bool FakeWebView::navigate(const std::string& address) {
  return command({"navigate", address}).at(0) == "allowed";
}

bool FakeWebView::open_new_window() { return command({"new-window"}).at(0) == "allowed"; }

void FakeWebView::post(const std::string& source, const std::string& text) {
  command({"post", source, text});
}

// Earlier messages stay in the file; the counter is what moves past them.
std::string FakeWebView::next_message() { return await("message", messages_taken_++).at(0); }

// A new web view takes itself for visible.
bool FakeWebView::is_visible() const {
  // The last change counts.
  const auto changes = events("visible");
  return changes.empty() || changes.back().at(0) == "1";
}

WindowSize FakeWebView::size() const {
  const auto changes = events("bounds");
  if (changes.empty()) return {};
  return {.width = std::stoi(changes.back().at(0)), .height = std::stoi(changes.back().at(1))};
}

// One event is enough, so this does not turn false again when the focus goes elsewhere.
bool FakeWebView::got_focus() const { return !events("focus").empty(); }

std::vector<int> FakeWebView::settings_off() const {
  std::vector<int> slots;
  for (const wire::Record& event : events("setting-off")) slots.push_back(std::stoi(event.at(0)));
  return slots;
}

bool FakeWebView::was_released() const { return !events("released").empty(); }

// Looks for a violation before comparing names, so one anywhere in the file throws, whatever was
// asked for. The name is cut off: "bounds", "800", "600" becomes "800", "600".
std::vector<wire::Record> FakeWebView::events(std::string_view name) const {
  std::vector<wire::Record> found;
  for (const wire::Record& event : wire::read_all(folder_ / wire::kEvents)) {
    if (event.at(0) == "violation") throw std::runtime_error("web view: " + event.at(1));
    if (event.at(0) == name) found.emplace_back(event.begin() + 1, event.end());
  }
  return found;
}

// Index 0 is the first event of that name. The file is read once more after the wait, which is
// sound because it only grows.
wire::Record FakeWebView::await(std::string_view name, std::size_t index) const {
  if (!eventually([&] { return events(name).size() > index; })) {
    throw std::runtime_error("web view: no \"" + std::string(name) + "\" came");
  }
  return events(name)[index];
}

// The n-th command is answered by the n-th outcome. The counter moves on even when the wait
// throws, so a late outcome is not mistaken for the next command's.
wire::Record FakeWebView::command(const wire::Record& record) {
  wire::append(folder_ / wire::kCommands, record);
  return await("outcome", commands_sent_++);
}

}  // namespace nimbrale::platform::test
