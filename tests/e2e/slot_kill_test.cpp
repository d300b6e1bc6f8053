// A slot save killed at any moment: the engine saves to slot 1 on every tick while the test
// kills it; the slot file is then always a whole save, the old one or a newer one, and loads.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "gamestate/page_restore.h"
#include "gamestate/saves.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"
#include "support/process.h"
#include "support/script_image.h"

namespace {

namespace fs = std::filesystem;
const std::string Tool = TARVOSE_TOOL_PATH;
constexpr int32_t kCounter = 100;

// Every tick: count, open the page, save it to slot 1.
std::vector<uint8_t> savingScript() {
  ImageWriter w;
  w.label("top");
  w.stmt("RegCalc", {Int(kCounter), Int(1), Int(0x30010)});
  w.stmt("IPageStart", {Int(0)});
  w.stmt("ISave", {Int(1)});
  w.stmt("Wait", {Int(1)});
  w.stmt("Jump", {Str("top")});
  return w.build();
}

pid_t startRun(const std::string& game) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's own lines (a sample sound it misses) are not the test's.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(Tool.c_str(), Tool.c_str(), "run", game.c_str(), "--ticks", "100000000", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The slot file of the game folder, checked and restored as a load would.
int32_t loadedCounter(const std::string& game) {
  FILsetFolders(game, "");
  SCMsetKeyMode(SCM_KEY_VALUE);
  SCMderiveKey(SCMengineKeyValue());
  auto state = std::make_unique<PageState>();
  SaveTime t{};
  if (!SAVreadSlot(1, state.get(), &t)) return -1;
  if (!PAGErestoreState(*state, "KZR_s01.dat")) return -2;
  return state->registers[kCounter];
}

TEST(SlotSaveKill, EveryKillLeavesAWholeSaveThatLoads) {
  TestFolder root;
  const fs::path templ = root.path("template");
  fs::create_directories(templ / "ScrBin");
  TESTwriteFile(templ / "ScrBin" / "_system.gkx", savingScript());
  // The old save: three ticks, three saves.
  const ProcessResult first = TESTcapture(Tool + " run " + templ.string() + " --ticks 3");
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(loadedCounter(templ.string()), 3);
  const std::vector<uint8_t> old = TESTreadFile(templ / "Save" / "KZR_s01.dat");

  // How long a run takes to its first save here (a sanitizer build starts slower): the kills
  // fall from the start up to a while into the saving.
  int firstSaveUs = 0;
  {
    const fs::path game = root.path("calibrate");
    fs::copy(templ, game, fs::copy_options::recursive);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = startRun(game.string());
    ASSERT_GT(pid, 0);
    while (TESTreadFile(game / "Save" / "KZR_s01.dat") == old &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    firstSaveUs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fs::remove_all(game);
  }
  std::mt19937 random(20261219);
  std::uniform_int_distribution<int> delayUs(0, firstSaveUs + 25000);
  int newer = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const fs::path game = root.path("run" + std::to_string(round));
    fs::copy(templ, game, fs::copy_options::recursive);
    const pid_t pid = startRun(game.string());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Old: the very bytes that were there. New: another save of this run, counting from 1.
    const bool isOld = TESTreadFile(game / "Save" / "KZR_s01.dat") == old;
    const int32_t counter = loadedCounter(game.string());
    ASSERT_GE(counter, 1);
    if (!isOld) ++newer;
    fs::remove_all(game);
  }
  // The kills fell while the engine saved, not only before it began.
  EXPECT_GT(newer, 0);
}

}  // namespace
