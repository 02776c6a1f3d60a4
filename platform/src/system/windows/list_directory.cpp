#include <array>
#include <memory>

#include "platform/src/system/file_system.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/file_facts.h"
#include "platform/src/system/windows/list_handle.h"
#include "platform/src/system/windows/open.h"
#include "platform/src/system/windows/wide.h"

// No child is opened: that would be slow, and could make a cloud program download it.
namespace nimbrale::platform {
namespace {

class Reporter {
 public:
  explicit Reporter(const ChildVisitor& visit) : visit_(visit) {}

  void report(std::wstring_view name, const FileFacts& facts) {
    if (name == L"." || name == L"..") return;
    name_.clear();
    append_from_wide(name_, name);
    visit_(name_, facts.info());
  }

 private:
  const ChildVisitor& visit_;
  std::string name_;
};

/// As many records as one answer of a file server may hold.
class Batch {
 public:
  bool read_next(HANDLE directory, bool restart = false) {
    const auto kind = restart ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo;
    return GetFileInformationByHandleEx(directory, kind, bytes_.data(), bytes_.size()) != FALSE;
  }

  void report_to(Reporter& reporter) const {
    for (const std::byte* at = bytes_.data();;) {
      const auto& record = *reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
      // For a reparse point, the tag stands in the place of the extended attributes' size.
      reporter.report({record.FileName, record.FileNameLength / sizeof(wchar_t)},
                      {record.FileAttributes, record.EaSize, record.EndOfFile.QuadPart,
                       record.LastWriteTime.QuadPart});
      if (record.NextEntryOffset == 0) return;
      at += record.NextEntryOffset;
    }
  }

 private:
  alignas(FILE_FULL_DIR_INFO) std::array<std::byte, 65536> bytes_;
};

SystemResult<void> check_end() { return check(GetLastError() == ERROR_NO_MORE_FILES); }

// The root of an empty drive has not even "." to give.
SystemResult<void> check_empty() {
  return GetLastError() == ERROR_FILE_NOT_FOUND ? SystemResult<void>() : check_end();
}

struct CloseSearch {
  void operator()(HANDLE search) const { FindClose(search); }
};

// The oldest way to list, which every file system knows.
SystemResult<void> list_by_search(const Path& directory, Reporter& reporter) {
  const std::wstring pattern = extended_path(directory / "*");
  WIN32_FIND_DATAW record{};
  HANDLE first = FindFirstFileW(pattern.c_str(), &record);
  if (first == INVALID_HANDLE_VALUE) return check_empty();
  const std::unique_ptr<void, CloseSearch> search(first);
  do {
    reporter.report(record.cFileName, facts_of(record, record.dwReserved0));
  } while (FindNextFileW(search.get(), &record) != FALSE);
  return check_end();
}

}  // namespace

SystemResult<bool> list_handle(HANDLE directory, bool restart, const ChildVisitor& visit) {
  Reporter reporter(visit);
  // Not on the stack, since the visitor may list in turn.
  const auto batch = std::make_unique_for_overwrite<Batch>();
  if (!batch->read_next(directory, restart)) {
    if (is_unsupported(GetLastError())) return false;
    TRY(check_empty());
    return true;
  }
  do {
    batch->report_to(reporter);
  } while (batch->read_next(directory));
  TRY(check_end());
  return true;
}

SystemResult<void> list_directory(const Path& directory, const ChildVisitor& visit) {
  const Handle opened = TRY(open_existing(directory, FILE_LIST_DIRECTORY));
  if (TRY(list_handle(opened.get(), false, visit))) return {};
  Reporter reporter(visit);
  return list_by_search(directory, reporter);
}

}  // namespace nimbrale::platform
