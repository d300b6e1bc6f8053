// The global data, file registry, restore list and page index commands, run from compiled
// scripts through the interpreter: operands as the statements give them, the replay guard.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game_folder.h"
#include "gamestate/page_state.h"
#include "text/msg_window.h"
#include "text/page_read.h"
#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "script/slots.h"
#include "support/script_image.h"

namespace {

using Script = std::function<void(ImageWriter&)>;

// Runs statements through the interpreter: a test builds a small script, run executes it for one
// frame as the main script, and the test then reads the engine's global state directly. That state
// outlives a run, so later scripts in a test can build on what earlier ones left, such as the save
// naming.
class DataCommands : public GameFolder {
 protected:
  // The base SetUp has to be called by hand because this override replaces it. It points the file
  // layer at the test's own folder and derives the save key.
  void SetUp() override {
    GameFolder::SetUp();
    TESTstartScripts();
  }
  // Runs the statements as the main script for one frame; with replay the main thread is the
  // thread that replays a history page.
  void run(const Script& script, bool replay = false) {
    ImageWriter w;
    script(w);
    TESTrunMain(w, replay);
  }
};

// Eight flags share a byte, so flag 50 lies in byte 50 / 8 = 6 of the flag table. The whole byte
// comes back, with flags 48 to 55 in it.
int32_t flagByte(const std::vector<uint8_t>& file, int32_t flag) { return file[GBL_OFF_FLAGS + flag / 8]; }

// One row of the command table: before prepares state through direct calls, script runs as the
// main script, and check looks at what it left. The loop clears the tables first, so before must
// set whatever the row depends on.
struct Case {
  const char* what;
  std::function<void()> before;
  Script script;
  std::function<void()> check;
};

TEST_F(DataCommands, GlobalDataCommands) {
  const Case cases[] = {
      {"IGblFlgSet sets, with 0 clears; IGblFlgMsk clears", [] { SAVsetGlobalFlag(41); SAVsetGlobalFlag(42); },
       [](ImageWriter& w) {
         w.stmt("IGblFlgSet", {Int(40)}).stmt("IGblFlgSet", {Int(41), Int(0)}).stmt("IGblFlgMsk", {Int(42)});
         w.stmt("IGblFlgSet", {Int(43), Int(-5)});
       },
       [] {
         EXPECT_EQ(SAVtestGlobalFlag(40), 1);
         EXPECT_EQ(SAVtestGlobalFlag(41), 0);
         EXPECT_EQ(SAVtestGlobalFlag(42), 0);
         EXPECT_EQ(SAVtestGlobalFlag(43), 1);
       }},
      {"IGblFlgGet into a register", [] { SAVsetGlobalFlag(3199); },
       [](ImageWriter& w) { w.stmt("IGblFlgGet", {Int(100), Int(3199)}).stmt("IGblFlgGet", {Int(101), Int(3198)}); },
       [] {
         // 3199 is the last flag of the table and shares its byte with 3198, so the pair shows
         // that a single bit is read and not the whole byte.
         EXPECT_EQ(REGget(100), 1);
         EXPECT_EQ(REGget(101), 0);
       }},
      {"IGblValSet from registers, number first",
       [] {
         REGset(200, 7);
         REGset(201, -8);
         REGset(202, 9);
       },
       [](ImageWriter& w) { w.stmt("IGblValSet", {Int(5), Int(200), Int(3)}); },
       [] {
         EXPECT_EQ(SAVgetGlobalValue(5), 7);
         EXPECT_EQ(SAVgetGlobalValue(6), -8);
         EXPECT_EQ(SAVgetGlobalValue(7), 9);
         EXPECT_EQ(SAVgetGlobalValue(8), 0);
       }},
      {"IGblValGet into registers, register first; count 0 does nothing",
       [] {
         SAVsetGlobalValue(398, 11);
         SAVsetGlobalValue(399, 12);
         REGset(300, -1);
       },
       [](ImageWriter& w) { w.stmt("IGblValGet", {Int(301), Int(398), Int(5)}).stmt("IGblValGet", {Int(300), Int(398), Int(0)}); },
       [] {
         EXPECT_EQ(REGget(300), -1);
         EXPECT_EQ(REGget(301), 11);
         EXPECT_EQ(REGget(302), 12);
         EXPECT_EQ(REGget(303), 0);  // values past 399 are not read
       }},
      {"IFNameSet replaces the slot naming", [] {},
       [](ImageWriter& w) { w.stmt("IFNameSet", {Int(1), Str("Slots"), Str("sv"), Str("bin"), Str("MAGIC12345")}); },
       [] {
         const SaveNaming& n = SaveNames.Kinds[SAV_KIND_SLOT];
         EXPECT_STREQ(n.Folder, "Slots");
         EXPECT_STREQ(n.Name, "sv");
         EXPECT_STREQ(n.Extension, "bin");
         EXPECT_EQ(std::memcmp(n.Magic, "MAGIC123", 8), 0);
       }},
      {"IFNameSet refuses a folder that climbs out, and another kind", [] {},
       [](ImageWriter& w) {
         // Three refusals in one script: a folder with a parent step, a kind that is not accepted,
         // and a folder name of 300 letters. The global naming checked afterwards must still be
         // the default one.
         w.stmt("IFNameSet", {Int(0), Str("..\\x"), Str("g"), Str("dat"), Str("M")});
         w.stmt("IFNameSet", {Int(3), Str("a"), Str("g"), Str("dat"), Str("M")});
         w.stmt("IFNameSet", {Int(0), Str(std::string(300, 'f').c_str()), Str("g"), Str("dat"), Str("M")});
       },
       [] {
         EXPECT_STREQ(SaveNames.Kinds[SAV_KIND_GLOBAL].Folder, "");
         EXPECT_STREQ(SaveNames.Kinds[SAV_KIND_GLOBAL].Name, "KZR_gbl");
       }},
  };
  for (const Case& c : cases) {
    // Clearing comes before the row's own preparation, or it would wipe it. SaveNames is cleared
    // too because the IFNameSet rows would otherwise change the naming for later rows.
    GlobalData.reset();
    SaveNames.reset();
    Registers.reset();
    c.before();
    run(c.script);
    SCOPED_TRACE(c.what);
    c.check();
    EXPECT_FALSE(exists("KZR_gbl.dat"));  // nothing enabled writing
  }
}

// ISaveGbl enables writing; the changes after it are written at the end of the tick, into the
// file the naming gives, and ILoadGbl reads it back.
TEST_F(DataCommands, SaveAndLoadTheGlobalSave) {
  // Flag 50 changes while writing is still off, so it leaves nothing pending and the flush below
  // creates no file.
  run([](ImageWriter& w) {
    w.stmt("IFNameSet", {Int(0), Str("Gbl"), Str("mine"), Str("sav"), Str("TESTMAGC")});
    w.stmt("IGblFlgSet", {Int(50)}).stmt("ISaveGbl");
  });
  SAVflushGlobalSave();
  EXPECT_FALSE(exists("Gbl/mine.sav"));  // the first ISaveGbl only enables writing
  EXPECT_EQ(GlobalData.GlobalSaveWritable, 1);
  // These changes come after writing was enabled, so the flush writes them. Flag 50 reaches the
  // file as well, because the whole flag table is written and not just the changed items.
  run([](ImageWriter& w) { w.stmt("IGblFlgSet", {Int(51)}).stmt("IGblValSet", {Int(9), Int(0), Int(1)}); });
  SAVflushGlobalSave();
  ASSERT_TRUE(exists("Gbl/mine.sav"));
  const std::vector<uint8_t> file = read("Gbl/mine.sav");
  ASSERT_EQ(file.size(), size_t(GBL_FILE_SIZE));
  EXPECT_EQ(flagByte(file, 50), 0x0C);  // flags 50 and 51: bits 2 and 3 of byte 6

  // Empties the tables and withdraws the write permission, so what is found afterwards must come
  // from the file. SaveNames is left as it is, which is how ILoadGbl finds Gbl/mine.sav.
  GlobalData.reset();
  run([](ImageWriter& w) { w.stmt("ILoadGbl").stmt("IGblFlgGet", {Int(10), Int(51)}); });
  EXPECT_EQ(REGget(10), 1);
  EXPECT_EQ(GlobalData.GlobalSaveWritable, 1);
  EXPECT_EQ(SAVtestGlobalFlag(50), 1);

  // ILoadGbl of a missing file keeps the tables and still enables writing
  GlobalData.reset();
  SAVsetGlobalFlag(70);
  run([](ImageWriter& w) { w.stmt("IFNameSet", {Int(0), Str(""), Str("absent"), Str("dat"), Str("X")}).stmt("ILoadGbl"); });
  EXPECT_EQ(SAVtestGlobalFlag(70), 1);
  EXPECT_EQ(GlobalData.GlobalSaveWritable, 1);
}

TEST_F(DataCommands, FileRegistryCommands) {
  run([](ImageWriter& w) {
    w.stmt("IFileSet", {Int(4), Str("bg01.png"), Int(1), Int(20), Int(3), Int(4), Int(5), Int(6), Int(7), Int(8),
                        Str("Title"), Str("Sub")});
    w.stmt("IFileSet", {Int(5), Str("bg02.png"), Int(1), Int(30)});
    w.stmt("IFileSet", {Int(6), Str("ev01.png"), Int(2)});
    // mask bit 0: number 0 equals 1; bit 17 (16 + 1): number 1 is 25 or more
    w.stmt("IFileNum", {Int(100), Int(0x1), Int(1)});
    // The 0 belongs to number 0, which this mask does not test; it is there to bring 25 into
    // second place. The second numbers are 20, 30 and 0, so one entry matches.
    w.stmt("IFileNum", {Int(101), Int(0x20000), Int(0), Int(25)});
    w.stmt("IFileNum", {Int(102), Int(0)});
    // The operands are the first target register, the match counted from 0, the mask and the
    // values. Number 0 equals 1 in bg01.png and bg02.png, so match 1 is bg02.png.
    w.stmt("IFileVal", {Int(110), Int(1), Int(0x1), Int(1)});
    w.stmt("IFileStr", {Int(120), Int(0), Int(1), Int(0x1), Int(1)});
    w.stmt("IFileVal", {Int(130), Int(5), Int(0)});  // no sixth match
  });
  ASSERT_EQ(FileRegistry.Count, 3);
  const FileRegistryEntry& first = FileRegistry.Entries[0];
  EXPECT_EQ(first.Key, 5);
  EXPECT_STREQ(first.Name, "bg01.png");
  EXPECT_EQ(first.Numbers[7], 8);
  EXPECT_STREQ(first.Texts[0], "Title");
  EXPECT_STREQ(first.Texts[1], "Sub");
  EXPECT_STREQ(FileRegistry.Entries[1].Texts[0], "");
  EXPECT_EQ(REGget(100), 2);
  EXPECT_EQ(REGget(101), 1);
  EXPECT_EQ(REGget(102), 3);
  EXPECT_EQ(REGget(110), 1);  // the second match is bg02.png: 1, 30, then zeros
  EXPECT_EQ(REGget(111), 30);
  EXPECT_EQ(REGget(112), 0);
  char text[16] = {};
  REGreadText(120, text, sizeof text);
  EXPECT_STREQ(text, "Sub");
  EXPECT_EQ(REGget(130), 0);

  // IFileReset compares with the stored key: 6 frees what was registered under 5; a new
  // registration with only key and name reuses that entry's numbers
  run([](ImageWriter& w) {
    w.stmt("IFileReset", {Int(6)}).stmt("IFileSet", {Int(9), Str("bgm01.ogg")});
  });
  EXPECT_EQ(FileRegistry.Count, 3);
  EXPECT_EQ(FileRegistry.Entries[1].Key, 10);
  EXPECT_STREQ(FileRegistry.Entries[1].Name, "bgm01.ogg");
  EXPECT_EQ(FileRegistry.Entries[1].Numbers[1], 30);
  run([](ImageWriter& w) { w.stmt("IFileReset", {Int(-1)}); });
  EXPECT_EQ(FileRegistry.Count, 0);
  EXPECT_EQ(FREGfindName(5), nullptr);
}

TEST_F(DataCommands, RestoreListCommands) {
  run([](ImageWriter& w) {
    w.stmt("ISurfSet", {Int(10)}).stmt("ISurfSet", {Int(11)}).stmt("ISSurfSet", {Int(12)});
    w.stmt("IChrSet", {Int(20)}).stmt("IChrSet", {Int(21)}).stmt("ISChrSet", {Int(22)});
    w.stmt("ISurfReset", {Int(10)}).stmt("IChrReset", {Int(20)});
    w.stmt("ISurfSet", {Int(13)}).stmt("IChrSet", {Int(23)});
  });
  // the freed first positions are filled again
  EXPECT_EQ(RSTsurfaceIndex(13), 0);
  // 11 keeps position 1, so freeing 10 left a gap instead of moving the later entries down.
  EXPECT_EQ(RSTsurfaceIndex(11), 1);
  EXPECT_EQ(RSTsurfaceIndex(10), -1);
  EXPECT_EQ(RSTisKeptSurface(12), 1);
  EXPECT_EQ(RSTcellIndex(23), 0);
  EXPECT_EQ(RSTcellIndex(21), 1);
  EXPECT_EQ(RSTisKeptCell(22), 1);
  EXPECT_EQ(RestoreLists.Counts[RST_SURFACES], 2);

  SurfOpLog.Counts[1] = 3;
  run([](ImageWriter& w) {
    w.stmt("ISurfReset", {Int(-1)}).stmt("ISSurfReset", {Int(-1)});
    w.stmt("IChrReset", {Int(-1)}).stmt("ISChrReset", {Int(22)});
  });
  for (int32_t list = 0; list < RST_LIST_COUNT; ++list) EXPECT_EQ(RestoreLists.Counts[list], 0) << list;
  EXPECT_EQ(SurfOpLog.Counts[1], 0);
  EXPECT_EQ(SurfOpLog.Records[1][0].Words[3], 0x00FFFFFFu);
}

// IPageInit without a "PageInfo" rebuilds the index from the registered scripts through the
// script engine's slots, and frees again a script it had to load.
TEST_F(DataCommands, PageInitRebuildsFromTheEngineSlots) {
  // The byte on disk is no script. The compiled image goes to TESTaddScript under the name without
  // its extension, while registration and lookup use book.gks.
  write("Script/book.gks", {'x'});
  ImageWriter book;
  book.label("start").stmt("RegSet", {Int(1), Int(2)});
  const int32_t at = book.codeSize();
  book.stmt("IPageStart", {Int(123), Int(0x40)});
  const int32_t at2 = book.codeSize();
  book.stmt("IPageStart", {Int(124)});
  TESTaddScript("book", book.build());
  FREGcmdFileSet(6, "book.gks", {}, {});
  // An entry for a page that the book does not start; the rebuild must clear it and not just add
  // to the index.
  PageIndex.PageScriptKey[9] = 1;
  run([](ImageWriter& w) { w.stmt("IPageInit"); });
  EXPECT_EQ(PageIndex.PageScriptKey[9], 0);
  EXPECT_EQ(PageIndex.PageScriptKey[123], 7);
  EXPECT_EQ(PageIndex.PageStartPos[123], at);
  EXPECT_EQ(PageIndex.PageFlags[123], 0x40);
  EXPECT_EQ(PageIndex.PageStartPos[124], at2);
  EXPECT_EQ(SCRfindLoaded(-1, "book.gks"), 0);
  // a script that was loaded stays loaded
  ASSERT_NE(SCRload(-1, "book.gks"), 0);
  run([](ImageWriter& w) { w.stmt("IPageInit"); });
  EXPECT_NE(SCRfindLoaded(-1, "book.gks"), 0);
  EXPECT_EQ(PageIndex.PageScriptKey[124], 7);
}

TEST_F(DataCommands, PageResetClearsThePageWordsAndModes) {
  PageReadFlag = 1;
  PageWords.PrevPageWasRead = 0;
  Text.LinePos[1] = 5;
  Text.PageVoiceRecorded = 1;
  // ENG_REPLAY is set on purpose or not, the reset still takes effect, because run is called here
  // without replay and the thread is not a replaying one.
  Engine.EngineFlags = ENG_SKIP_MODE | ENG_AUTO_ACTIVE | ENG_REPLAY;
  run([](ImageWriter& w) { w.stmt("IPageReset"); });
  EXPECT_EQ(PageReadFlag, 0);
  // The two words start as 1 and 0 and must end as 0 and 1, so the page being left counts as the
  // previous one.
  EXPECT_EQ(PageWords.PrevPageWasRead, 1);
  EXPECT_EQ(Text.PageTextFlags, 1u);
  EXPECT_EQ(Text.LinePos[1], 0);
  EXPECT_EQ(Text.PageVoiceRecorded, 0);
  EXPECT_EQ(Engine.EngineFlags & (ENG_SKIP_MODE | ENG_AUTO_ACTIVE), 0u);
}

// While the main thread replays a history page, every guarded command leaves the game alone;
// IFileSet has no guard.
TEST_F(DataCommands, TheReplayGuardHoldsBackEveryGuardedCommand) {
  // Gives the guarded commands something to destroy: a flag to clear, a registered file and a
  // surface to remove, and a register whose 5 would show up in value 1.
  SAVsetGlobalFlag(41);
  REGset(200, 5);
  FREGcmdFileSet(0, "kept.png", {}, {});
  RSTcmdSurfSet(3);
  PageReadFlag = 1;
  run(
      [](ImageWriter& w) {
        w.stmt("IGblFlgSet", {Int(40)}).stmt("IGblFlgMsk", {Int(41)}).stmt("IGblValSet", {Int(1), Int(200), Int(1)});
        // The reading commands are guarded too. Unguarded, flag 41 would put 1 into register 300
        // and the one registered file would put 1 into register 302.
        w.stmt("IGblFlgGet", {Int(300), Int(41)}).stmt("IGblValGet", {Int(301), Int(0), Int(1)});
        w.stmt("IFNameSet", {Int(1), Str(""), Str("x"), Str("dat"), Str("M")}).stmt("ISaveGbl").stmt("ILoadGbl");
        w.stmt("IFileNum", {Int(302), Int(0)}).stmt("IFileVal", {Int(303), Int(0), Int(0)});
        w.stmt("IFileStr", {Int(304), Int(0), Int(0), Int(0)}).stmt("IFileReset", {Int(-1)});
        w.stmt("ISurfSet", {Int(4)}).stmt("ISSurfSet", {Int(4)}).stmt("IChrSet", {Int(4)}).stmt("ISChrSet", {Int(4)});
        w.stmt("ISurfReset", {Int(-1)}).stmt("ISSurfReset", {Int(-1)}).stmt("IChrReset", {Int(-1)});
        w.stmt("ISChrReset", {Int(-1)}).stmt("IPageReset").stmt("IPageInit");
        // Placed after IFileReset, so a count of 2 with new.png in position 1 shows that kept.png
        // was still there.
        w.stmt("IFileSet", {Int(1), Str("new.png")});
      },
      true);
  EXPECT_EQ(SAVtestGlobalFlag(40), 0);
  EXPECT_EQ(SAVtestGlobalFlag(41), 1);
  EXPECT_EQ(SAVgetGlobalValue(1), 0);
  for (int32_t r = 300; r <= 304; ++r) EXPECT_EQ(REGget(r), 0) << r;
  EXPECT_STREQ(SaveNames.Kinds[SAV_KIND_SLOT].Name, "KZR_s");
  EXPECT_EQ(GlobalData.GlobalSaveWritable, 0);
  EXPECT_EQ(FileRegistry.Count, 2);
  EXPECT_STREQ(FileRegistry.Entries[1].Name, "new.png");
  EXPECT_EQ(RSTsurfaceIndex(3), 0);
  EXPECT_EQ(RSTsurfaceIndex(4), -1);
  EXPECT_EQ(RestoreLists.Counts[RST_KEPT_SURFACES], 0);
  EXPECT_EQ(PageReadFlag, 1);

  // the same thread out of replay runs them
  run([](ImageWriter& w) { w.stmt("IGblFlgSet", {Int(40)}); });
  EXPECT_EQ(SAVtestGlobalFlag(40), 1);
}

}  // namespace
