#include "platform/src/system/change_source.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <tuple>
#include <vector>

#include "base/src/text.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/device_notices.h"
#include "platform/src/system/windows/open.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

// All but the time of last access, which reading changes.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION |
                           FILE_NOTIFY_CHANGE_SECURITY;

constexpr DWORD kLocalBufferSize = 256 * 1024;
constexpr DWORD kNetworkBufferSize = 64 * 1024;

/// How long a removal request waits for the watch to close its handle.
constexpr DWORD kReleaseLimitMs = 10'000;

std::optional<std::tuple<DWORD, DWORD, DWORD>> identity_of(const Handle& item) {
  BY_HANDLE_FILE_INFORMATION record{};
  if (GetFileInformationByHandle(item.get(), &record) == FALSE) return std::nullopt;
  return std::tuple(record.dwVolumeSerialNumber, record.nFileIndexHigh, record.nFileIndexLow);
}

SystemResult<Handle> create_event(BOOL manual_reset = TRUE) {
  Handle event(CreateEventW(nullptr, manual_reset, FALSE, nullptr));
  if (!event) return fail(SystemError::last());
  return event;
}

/// Keeps one ReadDirectoryChangesW request under way. Between two, the system keeps the changes.
class DirectoryChanges final : public ChangeSource {
 public:
  DirectoryChanges(Path root, LeftOut left_out)
      : root_(std::move(root)), left_out_(std::move(left_out)) {}

  ~DirectoryChanges() override {
    // A removal request may be waiting for the handle while it holds the registrations.
    release();
    registration_.reset();
  }

  SystemResult<void> start() {
    answered_ = TRY(create_event());
    wake_ = TRY(create_event());
    noticed_ = TRY(create_event(FALSE));
    released_ = TRY(create_event());
    return open();
  }

  News wait_once(std::chrono::milliseconds limit, const std::stop_token& stop) override {
    const std::stop_callback on_stop(stop, [this] { SetEvent(wake_.get()); });
    // Once released, the handle is gone, and the request with it.
    const std::array awaited{noticed_.get(), wake_.get(), answered_.get()};
    const DWORD count = directory_ ? awaited.size() : awaited.size() - 1;
    const DWORD outcome =
        WaitForMultipleObjects(count, awaited.data(), FALSE, static_cast<DWORD>(limit.count()));
    if (outcome == WAIT_FAILED) return News::Died;
    if (outcome != WAIT_OBJECT_0 + 2) return News::None;
    const News news = news_of(await_answer());
    return news != News::Died && ask() ? news : News::Died;
  }

  std::optional<VolumeNotice> take_volume_notice() override {
    const int notice = notice_.exchange(kNoNotice);
    if (notice == kNoNotice) return std::nullopt;
    return static_cast<VolumeNotice>(notice);
  }

  void release() override {
    if (pending_) {
      // The system writes to the buffer until the request has ended.
      CancelIoEx(directory_.get(), &request_);
      (void)await_answer();
    }
    directory_ = Handle();
    SetEvent(released_.get());
  }

  SystemResult<void> reopen() override {
    registration_.reset();
    return open();
  }

  [[nodiscard]] bool root_is_in_place() const override {
    const auto watched = identity_of(directory_);
    const auto found = open_existing(root_, FILE_READ_ATTRIBUTES);
    return watched && found && identity_of(*found) == watched;
  }

 private:
  static constexpr int kNoNotice = -1;

  [[nodiscard]] bool has_volume_notice() const override { return notice_ != kNoNotice; }

  SystemResult<void> open() {
    directory_ = TRY(open_existing(root_, FILE_LIST_DIRECTORY, FILE_FLAG_OVERLAPPED));
    if (!is_directory(root_)) return fail(SystemError::from_code(ERROR_DIRECTORY));
    ResetEvent(released_.get());
    registration_.emplace(directory_.get(), [this](VolumeNotice notice) { take(notice); });
    return ask();
  }

  // On the thread that receives the notices. Windows lets the volume go only once every handle
  // on it is closed, so a removal request waits for the watch's.
  void take(VolumeNotice notice) {
    notice_ = static_cast<int>(notice);
    SetEvent(noticed_.get());
    if (notice == VolumeNotice::RemovalRequested) {
      WaitForSingleObject(released_.get(), kReleaseLimitMs);
    }
  }

  SystemResult<void> ask() {
    request_ = {.hEvent = answered_.get()};
    auto asked = check(ReadDirectoryChangesW(directory_.get(), buffer_.data(), buffer_size_, TRUE,
                                             kChanges, nullptr, &request_, nullptr));
    pending_ = asked.has_value();
    return !asked && shrink_for_network(asked.error()) ? ask() : asked;
  }

  // The length of the answer.
  SystemResult<DWORD> await_answer() {
    pending_ = false;
    DWORD length = 0;
    TRY(check(GetOverlappedResult(directory_.get(), &request_, &length, TRUE)));
    return length;
  }

  News news_of(const SystemResult<DWORD>& answer) {
    if (answer && *answer == 0) return News::EventsLost;
    if (answer) return names_a_change(*answer) ? News::Changed : News::None;
    const bool overflowed = answer.error().code == ERROR_NOTIFY_ENUM_DIR;
    return overflowed || shrink_for_network(answer.error()) ? News::EventsLost : News::Died;
  }

  // Whether a record of the answer names an item that is not left out. The names are relative to
  // the root.
  [[nodiscard]] bool names_a_change(DWORD length) const {
    if (left_out_.empty()) return true;
    const auto* answer = reinterpret_cast<const std::byte*>(buffer_.data());
    for (DWORD at = 0; at <= length && length - at >= sizeof(FILE_NOTIFY_INFORMATION);) {
      const auto& record = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(answer + at);
      const std::size_t room = length - at - offsetof(FILE_NOTIFY_INFORMATION, FileName);
      if (record.FileNameLength > room) return true;
      const std::string name =
          from_wide({record.FileName, record.FileNameLength / sizeof(wchar_t)});
      if (!left_out_.covers(split(name, R"(\/)"))) return true;
      if (record.NextEntryOffset == 0) return false;
      at += record.NextEntryOffset;
    }
    return true;
  }

  // A share refuses a buffer that is larger than its packets.
  bool shrink_for_network(const SystemError& refusal) {
    return refusal.code == ERROR_INVALID_PARAMETER &&
           std::exchange(buffer_size_, kNetworkBufferSize) != kNetworkBufferSize;
  }

  const Path root_;
  const LeftOut left_out_;
  Handle directory_;
  Handle answered_;
  Handle wake_;
  Handle noticed_;
  Handle released_;  ///< Set while no handle is open.
  std::atomic<int> notice_ = kNoNotice;
  std::optional<NoticeRegistration> registration_;
  OVERLAPPED request_{};
  bool pending_ = false;
  std::vector<DWORD> buffer_ = std::vector<DWORD>(kLocalBufferSize / sizeof(DWORD));
  DWORD buffer_size_ = kLocalBufferSize;
};

}  // namespace

SystemResult<std::unique_ptr<ChangeSource>> ChangeSource::open(const Path& root, LeftOut left_out) {
  auto source = std::make_unique<DirectoryChanges>(root, std::move(left_out));
  TRY(source->start());
  return source;
}

}  // namespace nimbrale::platform
