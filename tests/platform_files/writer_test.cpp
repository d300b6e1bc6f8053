// The durable writer: in-place replacement by case-insensitive name, every failure leaves the
// old file whole with no temporary file behind, and a killed write's leftovers are swept.
#include <sys/file.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>

#include "tests/platform_files/fixture.h"

namespace {

class Writer : public FilesTest {
 protected:
  // Counts hidden entries and subfolders too, so a temporary file left behind raises the number.
  // The folder must be given in its exact case on disk.
  size_t filesIn(const std::string& rel) const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root_) / rel)) {
      (void)e;
      ++n;
    }
    return n;
  }
};

// failAt receives only the step being reached, so the step to fail at is kept here and must be set
// before the write starts.
WriteStep g_failAt;
bool failAt(WriteStep step) { return step == g_failAt; }

TEST_F(Writer, WritesNewAndReplacesInPlaceWhateverTheCase) {
  const Bytes data = bytesOf("new contents");
  EXPECT_EQ(FILwriteFile("plain.dat", data.data(), uint32_t(data.size())), 1);
  EXPECT_EQ(get("game/plain.dat"), data);

  put("game/SAVE/kzr_gbl.dat", bytesOf("old"));
  // Both the folder and the file differ in case from what is on disk. The old file must be
  // replaced under its own spelling, with no second file and no new Save folder beside SAVE.
  EXPECT_EQ(FILwriteFile("Save\\KZR_gbl.dat", data.data(), uint32_t(data.size())), 1);
  EXPECT_EQ(get("game/SAVE/kzr_gbl.dat"), data);
  EXPECT_EQ(filesIn("game/SAVE"), 1u);
  EXPECT_FALSE(present("game/Save"));

  // Null data is accepted when the size is 0 and produces an empty file.
  EXPECT_EQ(FILwriteFile("empty.dat", nullptr, 0), 1);
  EXPECT_TRUE(get("game/empty.dat").empty());
}

TEST_F(Writer, KeepsThePermissionsOfTheOldFile) {
  put("game/p.dat", bytesOf("old"));
  // The new contents arrive in a different file that is renamed over the old one, so the mode
  // survives only if the writer carries it across.
  chmod((game_ + "/p.dat").c_str(), 0640);
  EXPECT_EQ(FILwriteFile("p.dat", "abc", 3), 1);
  struct stat st;
  ASSERT_EQ(stat((game_ + "/p.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Writer, UnusableFoldersFail) {
  put("game/afile", bytesOf("x"));
  EXPECT_EQ(FILwriteFile("afile\\x.dat", "abc", 3), 0);
  // A missing folder is a failure; the writer does not create it.
  EXPECT_EQ(FILwriteFile("Missing\\x.dat", "abc", 3), 0);
  EXPECT_EQ(FILwriteFile("C:\\x.dat", "abc", 3), 0);
  EXPECT_EQ(FILwriteFile(nullptr, "abc", 3), 0);
  EXPECT_EQ(FILwriteFile("Save\\", "abc", 3), 0);
  if (geteuid() != 0) {  // root writes into read-only folders
    std::filesystem::create_directories(game_ + "/ro");
    put("game/ro/keep.dat", bytesOf("old"));
    // Without write permission on the folder no temporary file can be created in it, so the write
    // fails although keep.dat itself could be opened for writing.
    chmod((game_ + "/ro").c_str(), 0555);
    EXPECT_EQ(FILwriteFile("ro\\keep.dat", "abc", 3), 0);
    // Write permission is given back so that the folder can be emptied again.
    chmod((game_ + "/ro").c_str(), 0755);
    EXPECT_EQ(get("game/ro/keep.dat"), bytesOf("old"));
  }
}

TEST_F(Writer, InterruptedAtEveryStepLeavesTheOldFile) {
  // SyncFolder is left out because it follows the rename, when the old contents are already gone;
  // it is checked after the loop.
  const WriteStep steps[] = {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Rename};
  put("game/Save/KZR_s00.dat", bytesOf("old save"));
  for (WriteStep step : steps) {
    g_failAt = step;
    FileLayer.WriteFault = failAt;
    EXPECT_EQ(FILwriteFile("save\\kzr_s00.dat", "new save!", 9), 0) << int(step);
    EXPECT_EQ(get("game/Save/KZR_s00.dat"), bytesOf("old save")) << int(step);
    // One entry means that the temporary file was removed on the failure path as well.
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
  // The default action of SIGXFSZ ends the process. With the signal ignored, write() returns an
  // error that the writer can handle.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered; keeping the hard limit lets an unprivileged process raise it
  // again. Of the 5000 bytes, at most 1000 fit.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Bytes data(5000, 0x5A);
  const int result = FILwriteFile("big.dat", data.data(), uint32_t(data.size()));
  // The limit is lifted before anything is checked, because it applies to the whole process and
  // could also cut test output going to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(get("game/big.dat"), bytesOf("old"));
  EXPECT_EQ(filesIn("game"), 1u);
}

// A descriptor holding the exclusive lock, as a writer in another run holds it.
class HeldLock {
 public:
  // flock locks belong to the open file description, not to the process, so a second open() here
  // conflicts just as one in another process would. LOCK_NB makes a conflict fail the check
  // instead of hanging the test.
  explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
  }
  // Closing the only descriptor releases the lock, so the lock lasts exactly as long as the
  // object.
  ~HeldLock() { close(fd_); }

 private:
  int fd_;
};

// Probes by trying to take the lock. If that succeeds, close() gives it up at once, so the probe
// leaves nothing locked. A file that cannot be opened counts as not locked.
bool lockedByAnother(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return locked;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted to make comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Writer, TheTemporaryFileIsMarkedAndLockedUntilTheRename) {
  // Static, so that the hook can reach them without a capture. They outlive the test body, hence
  // the reset below, which matters when tests are repeated in one process.
  static std::string folder;
  static std::vector<std::string> seen;
  static int swept;
  folder = game_;
  seen.clear();
  // -1 tells a hook that never ran from a sweep that removed 0 files.
  swept = -1;
  // At the rename the data is complete: the moment a kill leaves the most behind.
  FileLayer.WriteFault = [](WriteStep step) {
    if (step != WriteStep::Rename) return false;
    for (const std::string& n : namesIn(folder))
      if (n != "KZR_gbl.dat") seen.push_back(n + (lockedByAnother(folder + "/" + n) ? " locked" : " free"));
    // Sweeps in the middle of the write: the lock must protect the temporary file, or the rename
    // that follows would have nothing to move.
    swept = FILremoveLeftovers("");
    return false;
  };
  put("game/KZR_gbl.dat", bytesOf("old"));
  EXPECT_EQ(FILwriteFile("KZR_gbl.dat", "new", 3), 1);
  FileLayer.WriteFault = nullptr;
  // An assertion and not an expectation, because the lines below index seen[0].
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].starts_with(".KZR_gbl.dat.tarvose-tmp.")) << seen[0];
  // The length pins the random suffix to six characters, the same length the sweep requires.
  EXPECT_EQ(seen[0].size(), std::string(".KZR_gbl.dat.tarvose-tmp.XXXXXX locked").size()) << seen[0];
  EXPECT_TRUE(seen[0].ends_with(" locked")) << seen[0];
  EXPECT_EQ(swept, 0);
  EXPECT_EQ(get("game/KZR_gbl.dat"), bytesOf("new"));
  EXPECT_EQ(namesIn(game_), std::vector<std::string>{"KZR_gbl.dat"});
}

TEST_F(Writer, TheSweepRemovesOnlyUnlockedFilesWithTheMarker) {
  struct Leftover {
    const char* path;  // below the root
    bool locked;
    bool removed;
  };
  // To be removed, a file must be hidden, carry the marker followed by exactly six characters at
  // the end of its name, lie in a swept folder and be unlocked. The rows that stay each break one
  // of these rules: "short" has five characters, and another has .txt after the six.
  const Leftover table[] = {
      {"game/.KZR_gbl.dat.tarvose-tmp.a1B2c3", false, true},
      {"game/.KZR_gbl.dat.tarvose-tmp.Zz9Yy8", true, false},  // a write in progress
      {"game/ScrBin/._system.gkx.tarvose-tmp.Q7w8E9", false, true},
      {"game/SAVE/.KZR_s00.dat.tarvose-tmp.000000", false, true},
      {"game/.KZR_gbl.dat.backup", false, false},  // the user's own
      {"game/.KZR_gbl.dat.Ab12Cd", false, false},  // an older writer's pattern, and a user's too
      {"game/.KZR_gbl.dat.tarvose-tmp.short", false, false},
      {"game/.x.tarvose-tmp.abcdef.txt", false, false},
      {"game/KZR_gbl.dat.tarvose-tmp.abcdef", false, false},  // not hidden
      {"game/Other/.a.tarvose-tmp.abcdef", false, false},     // a folder the writer does not sweep
  };
  for (const Leftover& l : table) put(l.path, bytesOf("partial"));
  std::filesystem::create_directories(game_ + "/.dir.tarvose-tmp.abcdef");
  // The link's own name fits the pattern, so this shows that the sweep neither deletes links nor
  // follows them to the backup.
  std::filesystem::create_symlink(game_ + "/.KZR_gbl.dat.backup", game_ + "/.link.tarvose-tmp.abcdef");
  std::map<std::string, std::unique_ptr<HeldLock>> locks;
  for (const Leftover& l : table)
    if (l.locked) locks[l.path] = std::make_unique<HeldLock>(root_ + "/" + l.path);

  int removed = 0;
  for (const char* folder : {"", "ScrBin", "Save"}) removed += FILremoveLeftovers(folder);
  // Four rows in the swept folders fit the pattern and one of them is locked, which leaves three.
  // The one in SAVE is reached by asking for Save.
  EXPECT_EQ(removed, 3);
  for (const Leftover& l : table) EXPECT_EQ(present(l.path), !l.removed) << l.path;
  EXPECT_TRUE(std::filesystem::is_directory(game_ + "/.dir.tarvose-tmp.abcdef"));
  EXPECT_TRUE(std::filesystem::is_symlink(game_ + "/.link.tarvose-tmp.abcdef"));
  // Once its writer has gone, the file is a leftover like the others.
  locks.clear();
  EXPECT_EQ(FILremoveLeftovers(""), 1);
  EXPECT_FALSE(present("game/.KZR_gbl.dat.tarvose-tmp.Zz9Yy8"));
  // A folder that does not exist counts as nothing to remove, not as an error.
  EXPECT_EQ(FILremoveLeftovers("Missing"), 0);
}

}  // namespace
