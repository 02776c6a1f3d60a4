/*
 * Plays the device notices that Windows would send about a watched directory and checks what the
 * watcher does with its handle. Each test starts with the root already watched, passes notices
 * straight to take_device_notice, then looks at the directory from outside and at the paths that
 * the callback collected. The collected set is guarded, and the tests poll it rather than expect a
 * change at once.
 */
#include "platform/src/system/windows/device_notices.h"

#include <dbt.h>
#include <gtest/gtest.h>

#include <set>

#include "base/src/guarded.h"
#include "platform/src/system/watcher.h"
#include "platform/src/system/windows/extended_path.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

// The system's part is played here: no test can ask Windows to eject a disk.
class DeviceNotices : public testing::Test {
 protected:
  DeviceNotices() {
    dir.mkdir("clé");
    must(watcher->watch(root));
  }

  static void notify(DWORD event, HANDLE handle) {
    DEV_BROADCAST_HANDLE about{};
    about.dbch_size = sizeof about;
    about.dbch_devicetype = DBT_DEVTYP_HANDLE;
    about.dbch_handle = handle;
    take_device_notice(event, &about);
  }

  // Another program's handle that shares nothing fails while the watch holds the directory.
  [[nodiscard]] bool held() const {
    HANDLE opened = CreateFileW(extended_path(root).c_str(), FILE_LIST_DIRECTORY, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Failures other than a sharing violation, such as a root that was renamed away, count as not
    // held.
    if (opened == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(opened);
    return false;
  }

  bool hears(const Path& path) {
    // The erase consumes the path, so a second wait for the same one needs a new report.
    return eventually([&] { return heard.access()->erase(path.bytes()) > 0; });
  }

  // Members are destroyed in reverse order: the watcher goes first, while the set that its
  // callback fills still exists.
  TempDir dir;
  Path root = dir.at("clé");
  Guarded<std::set<std::string>> heard;
  std::unique_ptr<Watcher> watcher =
      must(create_watcher([this](const Path& path) { heard.access()->insert(path.bytes()); }));
};

TEST_F(DeviceNotices, ARemovalRequestClosesTheHandleAndARemovedRootIsWatchedAgainOnItsReturn) {
  ASSERT_TRUE(held());
  const std::vector<HANDLE> handles = handles_awaiting_notices();
  ASSERT_EQ(handles.size(), 1U);

  notify(DBT_DEVICEQUERYREMOVE, handles[0]);
  EXPECT_FALSE(held());
  // Until the removal's outcome, nothing opens the root again.
  must(watcher->watch(root));
  EXPECT_FALSE(held());

  dir.rename("clé", "ailleurs");
  // The watch has let go of this handle; its value now only tells which watch the notice is about.
  notify(DBT_DEVICEREMOVECOMPLETE, handles[0]);
  EXPECT_TRUE(hears(Path()));
  EXPECT_FALSE(watcher->is_watching(root));
  EXPECT_FALSE(watcher->watch(root));

  dir.rename("ailleurs", "clé");
  must(watcher->watch(root));
  EXPECT_TRUE(held());
  EXPECT_EQ(handles_awaiting_notices().size(), 1U);
  // Forgets earlier reports, so that only the write below can satisfy the wait.
  heard.exchange({});
  dir.write("clé/retour", "");
  EXPECT_TRUE(hears(root));
}

TEST_F(DeviceNotices, ARemovalThatFailsLeavesTheRootWatched) {
  const std::vector<HANDLE> handles = handles_awaiting_notices();
  ASSERT_EQ(handles.size(), 1U);
  notify(DBT_DEVICEQUERYREMOVE, handles[0]);
  ASSERT_FALSE(held());
  // Written while the root is not held, so its report depends on the watch being resumed after the
  // failed removal.
  dir.write("clé/pendant", "");

  notify(DBT_DEVICEQUERYREMOVEFAILED, handles[0]);

  EXPECT_TRUE(hears(root));
  EXPECT_TRUE(eventually([&] { return held(); }));
  EXPECT_TRUE(watcher->is_watching(root));
  heard.exchange({});
  dir.write("clé/après", "");
  EXPECT_TRUE(hears(root));
}

TEST_F(DeviceNotices, ANoticeAboutAnotherHandleChangesNothing) {
  notify(DBT_DEVICEQUERYREMOVE, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(held());
  EXPECT_TRUE(watcher->is_watching(root));
}

}  // namespace
}  // namespace nimbrale::platform
