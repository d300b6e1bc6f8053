// Optical-disc mount points from the mount table.
#include <gtest/gtest.h>

#include "host/mounts.h"

namespace {

TEST(Mounts, DiscFileSystemsSortedByMountPoint) {
  const char* table =
      "/dev/vda / ext4 rw 0 0\n"
      "/dev/sr1 /media/zz udf ro 0 0\n"
      "/dev/sr0 /media/My\\040Disc iso9660 ro 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sr2 /media/aa iso9660 ro 0 0\n";
  // The table writes a space as octal \040, which must be decoded. Sorting is by byte, so capital
  // M precedes lower-case a.
  const std::vector<std::string> expected{"/media/My Disc", "/media/aa", "/media/zz"};
  EXPECT_EQ(HOSTdiscMountPointsFrom(table), expected);
}

TEST(Mounts, BrokenLinesAreSkipped) {
  EXPECT_TRUE(HOSTdiscMountPointsFrom("garbage\n\n/dev/sr0\n/dev/sr0 /x\n").empty());
  // A 9 is no octal digit, so this backslash starts no escape. The line also shows that four
  // fields are enough.
  const std::vector<std::string> expected{"/m\\9"};
  EXPECT_EQ(HOSTdiscMountPointsFrom("/dev/sr0 /m\\9 iso9660 ro\n"), expected);  // a lone backslash stays
}

}  // namespace
