/*
 * Checks how raw Windows attributes, reparse tags and time ticks become portable file facts, and
 * that extreme times are bounded instead of wrapping.
 */
#include "platform/src/system/windows/file_facts.h"

#include <gtest/gtest.h>

#include <limits>

namespace nimbrale::platform {
namespace {

TEST(FileFacts, OnlyNameSurrogatesAreLinksAndOnlyFilesAreCloudOnly) {
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
  constexpr DWORD kDirectory = FILE_ATTRIBUTE_DIRECTORY;
  // The name-surrogate bit, 0x20000000, is clear in this tag and set in those of symbolic links
  // and mount points.
  constexpr DWORD kCloudTag = 0x9000001A;
  const struct {
    DWORD attributes, tag;
    FileType type;
    bool cloud_only;
  } cases[] = {
      {kReparse, IO_REPARSE_TAG_SYMLINK, FileType::Link, false},
      {kReparse | kDirectory, IO_REPARSE_TAG_MOUNT_POINT, FileType::Link, false},
      {FILE_ATTRIBUTE_ARCHIVE, IO_REPARSE_TAG_SYMLINK, FileType::File, false},
      {kReparse, kCloudTag, FileType::File, false},
      {kReparse | kDirectory | 0x400000, kCloudTag, FileType::Directory, false},
      {kReparse | 0x400000, kCloudTag, FileType::File, true},
      {0x40000, 0, FileType::File, true},
      {FILE_ATTRIBUTE_OFFLINE, 0, FileType::File, true},
  };
  for (const auto& c : cases) {
    const FileInfo info = FileFacts{c.attributes, c.tag}.info();
    EXPECT_EQ(info.type, c.type) << c.attributes;
    EXPECT_EQ(info.cloud_only, c.cloud_only) << c.attributes;
  }
}

TEST(FileFacts, TimesNeverOverflow) {
  constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
  // Ticks are 100 ns long and start in 1601: a time before 1970 gives 0, one tick after it gives
  // 100, and a product too large for 64 bits stops at the maximum.
  EXPECT_EQ(FileFacts{.write_ticks = 1}.info().mtime_ns, 0);
  EXPECT_EQ(FileFacts{.write_ticks = 116'444'736'000'000'001}.info().mtime_ns, 100);
  EXPECT_EQ(FileFacts{.write_ticks = kLargest}.info().mtime_ns, kLargest);
  // Neither extreme is turned into ticks, so a time that was capped is not written back as a real
  // one.
  EXPECT_FALSE(ticks_of(kLargest));
  EXPECT_FALSE(ticks_of(-kLargest));
}

}  // namespace
}  // namespace nimbrale::platform
