// Start-up and shutdown run their neighbours in a fixed order; the exit code picks the clean-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "gamestate/global_data.h"
#include "gamestate/popup.h"
#include "script/register_file.h"
#include "shell/app.h"
#include "shell/services.h"
#include "support/recording_services.h"

namespace {

class Startup : public ::testing::Test {
 protected:
  void SetUp() override { installRecordingServices(); }
};

TEST_F(Startup, InitRunsInOrder) {
  // Full screen shows only in the display flags: 772 here against 768 in a window, a difference of
  // 4.
  App.FullScreen = 1;
  ASSERT_EQ(APPinit(0), 1);
  const std::vector<std::string> expected{
      "DSLcreate 2048", "OGSinit", "DXGLopen 800x600x32 772", "CAMsetFocal", "CAMset", "BLTinitKernels",
      "INPinit", "MOVinit", "IMEattach", "SCRinit", "SCRstartMain _system.gks", "MTHseedRandom",
      "MTHmtSeedTime", "DXGLloadSurf 998 cur.fbx", "DXGLloadSurf 999 cur.fbx", "DXGLcreateSurf 997 800x600",
      "SNDloadFile SEcmove 31", "INPprimeKeyStates"};
  EXPECT_EQ(Recorder.calls, expected);
  EXPECT_EQ(App.SoundAvailable, 1);
}

TEST_F(Startup, WindowedDisplayFlags) {
  App.FullScreen = 0;
  APPinit(0);
  // The display is the third call of the sequence, after DSLcreate and OGSinit.
  EXPECT_EQ(Recorder.calls.at(2), "DXGLopen 800x600x32 768");
}

// A nonzero argument skips the script system and the random seed, while the surfaces are still
// loaded.
TEST_F(Startup, NonzeroFlagLeavesTheScriptSystemAlone) {
  APPinit(1);
  EXPECT_EQ(Recorder.count("SCRinit"), 0);
  EXPECT_EQ(Recorder.count("MTHseedRandom"), 0);
  EXPECT_EQ(Recorder.count("DXGLloadSurf 998 cur.fbx"), 1);
}

TEST_F(Startup, FailedDisplayStopsInit) {
  Recorder.dxglOpen = 0;
  EXPECT_EQ(APPinit(0), 0);
  // The failed call is the last one logged, so nothing after it ran and nothing was undone inside
  // APPinit itself.
  EXPECT_EQ(Recorder.calls.back(), "DXGLopen 800x600x32 768");
}

TEST_F(Startup, SystemScriptThatCannotStartStopsInit) {
  Recorder.scrStartMain = 0;
  // By now display, input and movies are already up. APPinit still only returns 0 and makes no
  // shutdown calls of its own.
  EXPECT_EQ(APPinit(0), 0);
  EXPECT_EQ(Recorder.calls.back(), "SCRstartMain _system.gks");
}

TEST_F(Startup, ShutdownRunsInOrder) {
  APPshutdown(0);
  // Scripts stop first, since they drive the others, and input goes last. The sound system closes
  // only after movies and display.
  const std::vector<std::string> expected{"SCRshutdown", "IMEdetach",   "MOVshutdown", "DXGLclose",
                                          "OGSshutdown", "DSLrelease", "INPshutdown"};
  EXPECT_EQ(Recorder.calls, expected);
}

TEST_F(Startup, ShutdownKeepsTheScriptSystemWithAFlag) {
  APPshutdown(1);
  EXPECT_EQ(Recorder.count("SCRshutdown"), 0);
}

TEST_F(Startup, ExitSnapshotWhenAskedAndTheThumbnailWorks) {
  // Bit 0x10000 of this register asks for the snapshot. The thumbnail is refreshed first, and both
  // come before any shutdown step.
  REGset(REG_PAGE_HOOK, 0x10000);
  APPshutdown(0);
  EXPECT_EQ(Recorder.calls.at(0), "SAVrefreshThumbnail");
  EXPECT_EQ(Recorder.calls.at(1), "SAVpushSnapshot");

  // The second half needs an empty log and a fresh engine state, so the register is set again
  // afterwards.
  ENGreset();
  installRecordingServices();
  REGset(REG_PAGE_HOOK, 0x10000);
  // With the thumbnail failing, the snapshot is not pushed, although it was asked for.
  Recorder.thumbnail = 0;
  APPshutdown(0);
  EXPECT_EQ(Recorder.count("SAVpushSnapshot"), 0);
}

struct VoiceCase {
  int32_t set, value27;
  const char* played;  // channel, set, selector; "" when none plays
};

class ExitVoice : public Startup, public ::testing::WithParamInterface<VoiceCase> {};

TEST_P(ExitVoice, SelectorFromGlobalValue27) {
  Popup.ExitVoiceSet = GetParam().set;
  SAVsetGlobalValue(SAV_VAL_EXIT_VOICE, GetParam().value27);
  APPshutdown(0);
  // A voice set of 0 plays nothing and leaves lastVoice as the empty string.
  EXPECT_EQ(Recorder.lastVoice, GetParam().played);
}

// Global value 1 is special: it gives selector -1 for a positive set, and for a negative set -3
// with the sign dropped, so -5 plays set 5. The other values tried are passed on as the selector
// with the set unchanged, as in -2 with 0 giving "7 -2 0".
INSTANTIATE_TEST_SUITE_P(Shutdown, ExitVoice,
                         ::testing::Values(VoiceCase{5, 1, "7 5 -1"}, VoiceCase{-5, 1, "7 5 -3"},
                                           VoiceCase{3, 2, "7 3 2"}, VoiceCase{-2, 0, "7 -2 0"},
                                           VoiceCase{0, 1, ""}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // minus sign is spelled out: -5 with 1 becomes SetMinus5Value1.
                           const auto& p = info.param;
                           return "Set" + std::string(p.set < 0 ? "Minus" : "") + std::to_string(std::abs(p.set)) +
                                  "Value" + std::to_string(p.value27);
                         });

TEST_F(Startup, ShutdownWaitsForTheExitVoiceBeforeReleasingSound) {
  Popup.ExitVoiceSet = 4;
  // Three polls answer that the voice is playing and the fourth that it has ended, which makes
  // four entries in the log before OGSshutdown.
  Recorder.voicePlayingPolls = 3;
  APPshutdown(0);
  // The play call is filtered out because its place in the sequence is not what this test fixes.
  const auto calls = Recorder.without({"SNDplaySystemVoice"});
  const std::vector<std::string> expected{
      "SCRshutdown", "IMEdetach", "MOVshutdown", "DXGLclose", "SNDisSystemVoicePlaying",
      "SNDisSystemVoicePlaying", "SNDisSystemVoicePlaying", "SNDisSystemVoicePlaying",
      "OGSshutdown", "DSLrelease", "INPshutdown"};
  EXPECT_EQ(calls, expected);
}

struct CleanupCase {
  int32_t code;
  uint32_t bits;
  bool fullScreen;
  std::vector<std::string> calls;
};

class Cleanup : public Startup, public ::testing::WithParamInterface<CleanupCase> {};

TEST_P(Cleanup, ExitCodeSelectsSteps) {
  const CleanupCase& c = GetParam();
  App.FullScreen = c.fullScreen;
  EXPECT_EQ(APPcleanupBits(c.code), c.bits);
  APPcleanup(c.code);
  EXPECT_EQ(Recorder.calls, c.calls);
}

// Two things decide the calls. The exit code gives the bits, and App.FullScreen decides whether
// the desktop is restored: 0x68 in a window makes the same calls without APPrestoreDesktop. Bit
// 0x40 alone leads to no recorded call.
INSTANTIATE_TEST_SUITE_P(
    ExitCodes, Cleanup,
    ::testing::Values(
        CleanupCase{EXIT_OTHER_INSTANCE, 0, true, {}}, CleanupCase{EXIT_COM_FAILED, 0, true, {}},
        CleanupCase{EXIT_PROBE_FAILED, 0x40, true, {}},
        CleanupCase{EXIT_WINDOW_FAILED, 0x68, false, {"FPKcloseAll", "APPdesktopShutdown"}},
        CleanupCase{EXIT_INIT_FAILED, 0x68, true, {"FPKcloseAll", "APPrestoreDesktop", "APPdesktopShutdown"}},
        CleanupCase{EXIT_NORMAL, 0x68, true, {"FPKcloseAll", "APPrestoreDesktop", "APPdesktopShutdown"}}),
    [](const auto& info) {
      // Four letters, at most eight hex digits and the terminator need 13 bytes, so 16 are enough.
      char name[16];
      std::snprintf(name, sizeof name, "Code%04X", static_cast<unsigned>(info.param.code));
      return std::string(name);
    });

class DiscFolder : public ::testing::Test {
 protected:
  std::filesystem::path root;
  void SetUp() override {
    // The test's own name is part of the path, so two of these tests never share a folder.
    root = std::filesystem::temp_directory_path() /
           ("tarvose-disc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    for (const char* d : {"a", "b", "c"}) std::filesystem::create_directories(root / d);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // The stream is a temporary and closes at the end of the statement, so the file is on disk
  // before the search begins.
  void mark(const char* disc, const char* name) { std::ofstream(root / disc / name) << "1"; }
  std::vector<std::string> mounts() {
    return {(root / "a").string(), (root / "b").string(), (root / "c").string()};
  }
};

TEST_F(DiscFolder, LastDiscHoldingTheFileWins) {
  mark("a", "KZR_disc1.hbc");
  mark("b", "kzr_DISC1.HBC");  // disc file systems report names in any case
  // The result is 1 here and also when no disc matches, so the folder strings tell whether one was
  // found. Bellwort is appended although no such folder exists under the disc.
  EXPECT_EQ(APPfindDiscFolder(mounts()), 1);
  EXPECT_EQ(App.AltFoldersUtf8, (root / "b" / "Bellwort").string());
  EXPECT_EQ(App.AltFoldersW.size(), App.AltFoldersUtf8.size());
}

TEST_F(DiscFolder, NoDiscLeavesItEmpty) {
  mark("c", "KZR_disc2.hbc");
  // An old value is planted so that the test fails if the search merely leaves the strings alone.
  // The file of disc 2 does not count as a match.
  App.AltFoldersUtf8 = "stale";
  EXPECT_EQ(APPfindDiscFolder(mounts()), 1);
  EXPECT_TRUE(App.AltFolders.empty());
  EXPECT_TRUE(App.AltFoldersUtf8.empty());
}

}  // namespace
