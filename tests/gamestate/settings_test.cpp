// Settings, application info and the system commands run from compiled scripts: the volume
// levels, the engine settings, the keyed texts with their cut, and the boxes with their answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "gamestate/app_info.h"
#include "gamestate/settings.h"
#include "gamestate/system_commands.h"
#include "host/window.h"
#include "script/frame_state.h"
#include "script/interpreter.h"
#include "script/register_file.h"
#include "sound/sound.h"
#include "support/script_image.h"
#include "render/cursor_state.h"
#include "text/fonts.h"
#include "text/msg_window.h"
#include "text/voice_settings.h"

namespace {

using Script = std::function<void(ImageWriter&)>;

// Runs short compiled scripts and checks what their statements leave in registers, engine state
// and hooks. Tests write statements with an ImageWriter, run hands the image to TESTrunMain, and
// the checks then read globals such as Registers, AppInfo, Sound and Frame. Message boxes go to
// recordBox, which keeps them in Boxes and returns BoxAnswer, so the answer has to be set before
// the script runs. Registers keep their values between runs of one test, so a later run can build
// on an earlier one.
struct Box {
  std::string text, caption;
  uint32_t style;
};
std::vector<Box> Boxes;
int32_t BoxAnswer = 0;
int32_t recordBox(const char* text, const char* caption, uint32_t style) {
  Boxes.push_back({text, caption, style});
  return BoxAnswer;
}

class Settings_ : public ::testing::Test {
 protected:
  // Boxes and BoxAnswer are globals that outlive a test, so they are cleared here; otherwise the
  // box counts would include those of earlier tests.
  void SetUp() override {
    TESTstartScripts();
    Boxes.clear();
    BoxAnswer = 0;
    SYSmessageBoxHook = recordBox;
  }
  void run(const Script& script, bool replay = false) {
    ImageWriter w;
    script(w);
    TESTrunMain(w, replay);
  }
  // A register holds four bytes, so register 300 starts at byte 1200 and longer data runs on into
  // the next registers. No terminator is added; the caller puts the 0 in its bytes.
  static void storeBytes(int32_t reg, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) REGsetByte(int64_t(reg) * 4 + int64_t(i), bytes[i]);
  }
  static std::string textAt(int32_t reg) {
    char buf[1100] = {};
    REGreadText(reg, buf, sizeof buf);
    return buf;
  }
};

// The table's rule: entry v is the integer nearest to 1000 log2(v / 100); the level is
// (entry + 10000) / 100, truncated.
TEST(VolumeTable, EntriesAndLevels) {
  // The logarithm has no value at 0, so this entry is the floor that makes the level 0.
  EXPECT_EQ(VolumeTable[0], -10000);
  EXPECT_EQ(VolumeTable[25], -2000);
  EXPECT_EQ(VolumeTable[50], -1000);
  EXPECT_EQ(VolumeTable[100], 0);
  EXPECT_EQ(VolumeTable[1], -6644);  // 1000 log2(0.01) = -6643.86
  EXPECT_EQ(VolumeTable[10], -3322);  // -3321.93
  EXPECT_EQ(VolumeTable[75], -415);   // -415.04
  const struct {
    int32_t volume, level;
  } cases[] = {{100, 100}, {50, 90}, {25, 80}, {1, 33}, {0, 0}, {-5, 0}, {250, 100}, {INT32_MIN, 0}};
  // Volumes are held to 0 through 100 before the lookup. Volume 1 gives (-6644 + 10000) / 100 =
  // 33.56, cut to 33.
  for (const auto& c : cases) EXPECT_EQ(CFGvolumeLevel(c.volume), c.level) << c.volume;
}

TEST_F(Settings_, VolumeSettingsSetRegisterAndMasters) {
  run([](ImageWriter& w) {
    w.stmt("CfgCtrl", {Int(0xFF00), Int(32), Int(50)});
    w.stmt("CfgCtrl", {Int(0xFF00), Int(33), Int(1)});
    w.stmt("CfgCtrl", {Int(0xFF00), Int(34), Int(400)});
  });
  EXPECT_EQ(REGget(REG_VOL_BGM), 50);
  EXPECT_EQ(Sound.levels.bgmMaster[0], 90);
  EXPECT_EQ(Sound.levels.bgmMaster[1], 90);
  EXPECT_EQ(REGget(REG_VOL_SE), 1);
  EXPECT_EQ(Sound.levels.seMaster[0], 33);
  // The register keeps the value as given, 400; only the master level is limited.
  EXPECT_EQ(REGget(REG_VOL_VOICE), 400);
  EXPECT_EQ(Sound.levels.voiceMaster[1], 100);
}

TEST_F(Settings_, FrameSkipCapValues) {
  // Values 1, 2 and 3 give 4, 8 and 16. 255 and -1 count as 0, no skipping beyond a cap of 1,
  // while 7 gets the same 8 as 2.
  const struct {
    int32_t value, cap;
  } cases[] = {{0, 1}, {-1, 1}, {255, 1}, {1, 4}, {2, 8}, {3, 16}, {7, 8}};
  for (const auto& c : cases) {
    run([&](ImageWriter& w) { w.stmt("CfgCtrl", {Int(0xFF00), Int(1), Int(c.value)}); });
    EXPECT_EQ(Frame.FrameSkipCap, c.cap) << c.value;
  }
}

TEST_F(Settings_, DisplayModeGoesThroughTheShell) {
  // Static, so that the lambda can reach it without a capture; it therefore outlives the test and
  // is cleared first.
  static std::vector<int32_t> modes;
  modes.clear();
  CFGshellHooks.setDisplayMode = [](int32_t v) { modes.push_back(v); };
  run([](ImageWriter& w) { w.stmt("CfgCtrl", {Int(0xFF00), Int(0), Int(2)}); });
  EXPECT_EQ(modes, std::vector<int32_t>{2});
}

TEST_F(Settings_, MessageSettingsGoThroughTheRegisters) {
  run([](ImageWriter& w) {
    // The eight values after the item number go to registers 15 through 22 in order: 30 lands in
    // 15 and the last 1 in 22.
    w.stmt("CfgCtrl", {Int(0xFF00), Int(18), Int(30), Int(1500), Int(1), Int(0), Int(10), Int(900), Int(0), Int(1)});
  });
  EXPECT_EQ(REGget(15), 30);
  EXPECT_EQ(REGget(22), 1);
  EXPECT_EQ(::Text.TextSpeeds[0], 30);
  EXPECT_EQ(::Text.AutoWaits[1], 900);
  EXPECT_EQ(VoiceSettings.VoiceWaitWord, 1u);
}

TEST_F(Settings_, ConfigSetsAndTheirBounds) {
  // A value other than 0 shows that the read from set 4 below writes nothing at all.
  REGset(600, 77);
  run([](ImageWriter& w) {
    // The second argument names the set, and the values fill it from index 0, so index 2 of set 2
    // is 7. Reads with 17 take the target register, the set and the index.
    w.stmt("CfgCtrl", {Int(1), Int(2), Int(5), Int(6), Int(7)});
    w.stmt("CfgCtrl", {Int(3), Int(3), Int(-9)});
    w.stmt("CfgCtrl", {Int(2), Int(1), Str("first"), Str("second")});
    w.stmt("CfgCtrl", {Int(17), Int(500), Int(2), Int(2)});
    w.stmt("CfgCtrl", {Int(17), Int(501), Int(2), Int(3)});
    w.stmt("CfgCtrl", {Int(19), Int(502), Int(3), Int(0)});
    w.stmt("CfgCtrl", {Int(18), Int(510), Int(1), Int(1)});
    w.stmt("CfgCtrl", {Int(17), Int(600), Int(4), Int(0)});   // set 4: nothing
    w.stmt("CfgCtrl", {Int(17), Int(5000), Int(2), Int(0)});  // register out of the file
    w.stmt("CfgCtrl", {Int(17), Int(601), Int(2), Int(16)});  // index 16
  });
  EXPECT_EQ(REGget(500), 7);
  // Three values were given, so index 3 of the set still reads 0.
  EXPECT_EQ(REGget(501), 0);
  EXPECT_EQ(REGget(502), -9);
  EXPECT_EQ(textAt(510), "second");
  EXPECT_EQ(REGget(600), 77);
  EXPECT_EQ(REGget(601), 0);
}

TEST_F(Settings_, SEKWaitSetOpsAndChannels) {
  VoiceSettings.VoiceWaitWord = 3;
  // Op 99 writes the wait word to the register named by its second argument; the -7 makes that
  // write visible.
  REGset(120, -7);
  run([](ImageWriter& w) {
    w.stmt("SEKWaitSet", {Int(99), Int(120)});
  });
  EXPECT_EQ(REGget(120), 3);
  for (int32_t ch : VoiceSettings.VoiceChannels) EXPECT_EQ(ch, -1);
  // Each case starts from word 3. Op 0 replaces it, op 16 adds (3 + 5 = 8) and op 19 divides (3 /
  // 2 = 1). A zero operand for 19, 20 or 35 leaves the word as it was.
  const struct {
    int32_t op, value;
    uint32_t word;
  } cases[] = {{0, 2, 2}, {1, 4, 7}, {2, 1, 2}, {16, 5, 8}, {19, 0, 3}, {20, 0, 3}, {35, 0, 3}, {19, 2, 1}};
  for (const auto& c : cases) {
    // The previous case changed the word, so it is put back before each run.
    VoiceSettings.VoiceWaitWord = 3;
    run([&](ImageWriter& w) { w.stmt("SEKWaitSet", {Int(c.op), Int(c.value), Int(8), Int(9)}); });
    EXPECT_EQ(VoiceSettings.VoiceWaitWord, c.word) << c.op;
    EXPECT_EQ(VoiceSettings.VoiceChannels[1], 9);
    // Channels not named in the statement read -1.
    EXPECT_EQ(VoiceSettings.VoiceChannels[2], -1);
  }
}

TEST_F(Settings_, AppInfoKeysAndTheCut) {
  APPfillAppInfo("Title", "(c) thirty bytes of a copyright", "home");
  run([](ImageWriter& w) {
    // The key's high byte picks the row of AppInfo.texts and its low byte the column: 1792 is
    // 0x700, so it sets texts[7][0].
    for (int32_t k : {1792, 4096, 4352, 4608, 4864, 5120}) w.stmt("RegSetStr", {Int(800), Int(4), Str("keyed")}).stmt("SetAppInfo", {Int(k), Int(800)});
    // Two registers hold eight bytes: seven of text and the closing zero.
    w.stmt("GetAppInfo", {Int(700), Int(2), Int(1281)});
    w.stmt("GetAppInfo", {Int(710), Int(1), Int(258)});
    w.stmt("GetAppInfo", {Int(720), Int(10), Int(5120)});
    w.stmt("GetAppInfo", {Int(730), Int(10), Int(1282)});  // no such key
  });
  char first[8];
  std::memcpy(first, &Registers.RegisterFile[700], 8);
  EXPECT_EQ(std::string(first, 8), std::string("(c) thi\0", 8));
  EXPECT_EQ(REGget(710), 1);
  EXPECT_EQ(textAt(720), "keyed");
  EXPECT_EQ(AppInfo.texts[7][0], "keyed");
  EXPECT_EQ(REGget(730), 0);
}

TEST_F(Settings_, GetAppInfoNeverSplitsACharacter) {
  // "ab" then a double-byte character across bytes 6 and 7 of a two-register run.
  APPfillAppInfo("t", "abcd\x82\xA0\x82\xA2xyz", "");
  // The 0x5A bytes tell untouched places from written ones.
  REGset(701, int32_t(0x5A5A5A5A));
  // Seven bytes are left for text. abcd and the first double-byte character take six, and the
  // second would need bytes 6 and 7, so it is dropped whole.
  run([](ImageWriter& w) { w.stmt("GetAppInfo", {Int(700), Int(2), Int(1281)}); });
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&Registers.RegisterFile[700]);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "abcd");
  EXPECT_EQ(b[4], 0x82);
  EXPECT_EQ(b[5], 0xA0);
  EXPECT_EQ(b[6], 0);     // the split lead byte's place ends the text
  EXPECT_EQ(b[7], 0x5A);  // the run's last byte keeps its value
  // A run that would pass the register file's end stops at it.
  APPfillAppInfo("t", "abcdefghijklmnop", "");
  // 4999 is the last register, so only four of the sixteen bytes asked for exist: three letters
  // and the zero.
  run([](ImageWriter& w) { w.stmt("GetAppInfo", {Int(4999), Int(4), Int(1281)}); });
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Registers.RegisterFile[4999]), 3), "abc");
  EXPECT_EQ(Registers.RegisterFile[4999] >> 24, 0);
}

TEST_F(Settings_, SetAppInfoCutsLongTextsOnACharacter) {
  // The character after the 254 letters lies at offsets 254 and 255. Keeping 255 bytes would leave
  // its lead byte alone, so the whole character goes.
  std::vector<uint8_t> text(254, 'a');
  text.push_back(0x82);
  text.push_back(0xA0);
  text.push_back('z');
  text.push_back(0);
  storeBytes(900, text);
  run([](ImageWriter& w) { w.stmt("SetAppInfo", {Int(257), Int(900)}); });
  EXPECT_EQ(AppInfo.texts[1][1], std::string(254, 'a'));
  run([](ImageWriter& w) { w.stmt("RegSetStr", {Int(900), Int(4), Str("New title")}).stmt("SetAppInfo", {Int(0), Int(900)}); });
  EXPECT_EQ(AppInfo.texts[0][0], "New title");
  // Key 0 is the title, and message boxes take their caption from the same text.
  EXPECT_STREQ(CFGboxCaption(), "New title");
}

TEST_F(Settings_, MsgBoxStyleTextAndAnswer) {
  AppInfo.texts[0][0] = "Cap";
  BoxAnswer = MSGBOX_ANSWER_NO;
  // Backslash n becomes a line break and a doubled backslash a single one. Before another
  // character the backslash is dropped and the character kept, and one at the very end vanishes.
  storeBytes(300, {'a', '\\', 'n', 'b', '\\', '\\', 'c', '\\', 'x', 'd', '\\', 0});
  // The answer register 301 lies inside the text, which fills 300 to 302, so the text must be read
  // before the answer is written.
  run([](ImageWriter& w) { w.stmt("MsgBox", {Int(0x20403), Int(300), Int(301)}); });
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].text, "a\nb\\cxd");
  EXPECT_EQ(Boxes[0].caption, "Cap");
  EXPECT_EQ(Boxes[0].style, 0x20403u);
  EXPECT_EQ(REGget(301), MSGBOX_ANSWER_NO);
  int32_t icon, buttons, def;
  SYSboxStyle(0x20403, icon, buttons, def);
  EXPECT_EQ(icon, HOST_ICON_WARNING);
  EXPECT_EQ(buttons, HOST_BUTTONS_YES_NO_CANCEL);
  EXPECT_EQ(def, 2);
  // With only the low byte set there is no icon and the default is 0; button value 4 falls back to
  // OK alone.
  SYSboxStyle(4, icon, buttons, def);
  EXPECT_EQ(icon, HOST_ICON_NONE);
  EXPECT_EQ(buttons, HOST_BUTTONS_OK);
  EXPECT_EQ(def, 0);
}

TEST_F(Settings_, MsgBoxTextStopsAtItsRoomAndTheRegisterEnd) {
  std::vector<uint8_t> text(1200, 'q');
  text.push_back(0);
  storeBytes(100, text);
  EXPECT_EQ(SYSexpandBoxText(100).size(), 1023u);
  // A lead byte before the terminator and text running to the last register.
  storeBytes(4998, {'a', 'b', 0x82, 0, 'c', 'd', 'e', 'f'});
  // A lead byte followed by the terminator is no character: it is dropped and the text ends there,
  // so register 4999 is not reached.
  EXPECT_EQ(SYSexpandBoxText(4998), "ab");
  storeBytes(4999, {'w', 'x', 'y', 'z'});
  // With no terminator the text ends at the last register's last byte.
  EXPECT_EQ(SYSexpandBoxText(4999), "wxyz");
  EXPECT_EQ(SYSexpandBoxText(5000), "");
  EXPECT_EQ(SYSexpandBoxText(-1), "");
}

TEST_F(Settings_, GameEndAsksOnceAndCancelGoesOn) {
  BoxAnswer = MSGBOX_ANSWER_CANCEL;
  run([](ImageWriter& w) { w.stmt("GameEnd", {Int(1)}).stmt("RegSet", {Int(50), Int(1)}); });
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].style, 0x203u);
  EXPECT_EQ(REGget(REG_QUIT), 0);
  // The statement after GameEnd ran, so a cancelled end lets the script go on.
  EXPECT_EQ(REGget(50), 1);
  BoxAnswer = MSGBOX_ANSWER_OK;
  run([](ImageWriter& w) { w.stmt("GameEnd", {Int(1)}); });
  EXPECT_EQ(REGget(REG_QUIT), 1);
  run([](ImageWriter& w) { w.stmt("GameEnd", {Int(1)}); });
  EXPECT_EQ(Boxes.size(), 2u);  // quitting already: no second box
}

TEST_F(Settings_, SettingsKeepTheReplayGuard) {
  // The true passed at the end runs the script as a replay, in which these settings are skipped
  // and the registers and sets keep their zeros.
  run([](ImageWriter& w) {
    w.stmt("CfgCtrl", {Int(0xFF00), Int(32), Int(50)});
    w.stmt("CfgCtrl", {Int(1), Int(0), Int(5)});
    w.stmt("SetAppInfo", {Int(258), Int(0)});
  }, true);
  EXPECT_EQ(REGget(REG_VOL_BGM), 0);
  EXPECT_EQ(Settings.ConfigSets[0].listA[0], 0);
}

}  // namespace

namespace {

TEST_F(Settings_, FontWordNamesTheSupplyingSlots) {
  // -1 means no face, so a slot left untouched, such as slot 2, reads FF in the word.
  for (auto& row : Fonts.ChosenFace) std::fill(std::begin(row), std::end(row), -1);
  for (auto& row : Fonts.FallbackUsed) std::fill(std::begin(row), std::end(row), -1);
  Fonts.ChosenFace[0][3] = 5;  // its own faces
  Fonts.ChosenFace[1][2] = 1;  // from the second entry of its fallback list
  Fonts.FallbackUsed[1][2] = 1;
  Fonts.FontFallbackLists[1][1] = 7;
  Fonts.ChosenFace[1][9] = 2;  // a later size does not count
  ::Text.BaseFontNumber = 0x1234;
  run([](ImageWriter& w) {
    w.stmt("CfgCtrl", {Int(0xFE00), Int(500), Int(16)});
    w.stmt("CfgCtrl", {Int(0xFE00), Int(501), Int(15)});  // only 16 is asked for
  });
  // The top byte is the low byte of the base font number, 0x34. Below it comes one byte for each
  // slot from slot 2 down to 0: FF for no face, 07 for the fallback slot that supplied slot 1, and
  // 00 for slot 0 using its own faces.
  EXPECT_EQ(uint32_t(REGget(500)), 0x34FF0700u);
  EXPECT_EQ(REGget(501), 0);
}

TEST_F(Settings_, CursorSettingReloadsTheCursorFile) {
  static std::string loaded;
  loaded.clear();
  CFGshellHooks.loadCursor = [](const char* name) { loaded = name; };
  // Five bytes, so that the terminator is copied too.
  std::memcpy(Cursor.CursorFile, "hand", 5);
  run([](ImageWriter& w) { w.stmt("CfgCtrl", {Int(0xFF00), Int(2), Int(3)}); });
  EXPECT_EQ(REGget(REG_CURSOR_KIND), 3);
  // The setting carries only the kind, so the name passed to the hook is the one already in
  // Cursor.CursorFile.
  EXPECT_EQ(loaded, "hand");
}

}  // namespace
