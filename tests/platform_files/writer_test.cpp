// The durable writer: in-place replacement by case-insensitive name, and every failure
// leaves the old file whole with no temporary file behind.
#include <sys/resource.h>

#include <csignal>

#include "tests/platform_files/fixture.h"

namespace {

class Writer : public FilesTest {
 protected:
  size_t filesIn(const std::string& rel) const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root_) / rel)) {
      (void)e;
      ++n;
    }
    return n;
  }
};

WriteStep g_failAt;
bool failAt(WriteStep step) { return step == g_failAt; }

TEST_F(Writer, WritesNewAndReplacesInPlaceWhateverTheCase) {
  const Bytes data = bytesOf("new contents");
  EXPECT_EQ(FILwriteFile("plain.dat", data.data(), uint32_t(data.size())), 1);
  EXPECT_EQ(get("game/plain.dat"), data);

  put("game/SAVE/kzr_gbl.dat", bytesOf("old"));
  EXPECT_EQ(FILwriteFile("Save\\KZR_gbl.dat", data.data(), uint32_t(data.size())), 1);
  EXPECT_EQ(get("game/SAVE/kzr_gbl.dat"), data);
  EXPECT_EQ(filesIn("game/SAVE"), 1u);
  EXPECT_FALSE(present("game/Save"));

  EXPECT_EQ(FILwriteFile("empty.dat", nullptr, 0), 1);
  EXPECT_TRUE(get("game/empty.dat").empty());
}

TEST_F(Writer, KeepsThePermissionsOfTheOldFile) {
  put("game/p.dat", bytesOf("old"));
  chmod((game_ + "/p.dat").c_str(), 0640);
  EXPECT_EQ(FILwriteFile("p.dat", "abc", 3), 1);
  struct stat st;
  ASSERT_EQ(stat((game_ + "/p.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Writer, UnusableFoldersFail) {
  put("game/afile", bytesOf("x"));
  EXPECT_EQ(FILwriteFile("afile\\x.dat", "abc", 3), 0);
  EXPECT_EQ(FILwriteFile("Missing\\x.dat", "abc", 3), 0);
  EXPECT_EQ(FILwriteFile("C:\\x.dat", "abc", 3), 0);
  EXPECT_EQ(FILwriteFile(nullptr, "abc", 3), 0);
  EXPECT_EQ(FILwriteFile("Save\\", "abc", 3), 0);
  if (geteuid() != 0) {  // root writes into read-only folders
    std::filesystem::create_directories(game_ + "/ro");
    put("game/ro/keep.dat", bytesOf("old"));
    chmod((game_ + "/ro").c_str(), 0555);
    EXPECT_EQ(FILwriteFile("ro\\keep.dat", "abc", 3), 0);
    chmod((game_ + "/ro").c_str(), 0755);
    EXPECT_EQ(get("game/ro/keep.dat"), bytesOf("old"));
  }
}

TEST_F(Writer, InterruptedAtEveryStepLeavesTheOldFile) {
  const WriteStep steps[] = {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Rename};
  put("game/Save/KZR_s00.dat", bytesOf("old save"));
  for (WriteStep step : steps) {
    g_failAt = step;
    FileLayer.WriteFault = failAt;
    EXPECT_EQ(FILwriteFile("save\\kzr_s00.dat", "new save!", 9), 0) << int(step);
    EXPECT_EQ(get("game/Save/KZR_s00.dat"), bytesOf("old save")) << int(step);
    EXPECT_EQ(filesIn("game/Save"), 1u) << int(step);
  }
  // The folder flush comes after the rename: the new file is in place but failure is reported.
  g_failAt = WriteStep::SyncFolder;
  EXPECT_EQ(FILwriteFile("save\\kzr_s00.dat", "new save!", 9), 0);
  EXPECT_EQ(get("game/Save/KZR_s00.dat"), bytesOf("new save!"));
  FileLayer.WriteFault = nullptr;
}

TEST_F(Writer, AShortWriteOnAFullDiskFails) {
  // The file-size limit makes write() fail part way, as a full disk does.
  put("game/big.dat", bytesOf("old"));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Bytes data(5000, 0x5A);
  const int result = FILwriteFile("big.dat", data.data(), uint32_t(data.size()));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(get("game/big.dat"), bytesOf("old"));
  EXPECT_EQ(filesIn("game"), 1u);
}

}  // namespace
