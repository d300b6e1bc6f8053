// The page index: read from "PageInfo", or rebuilt from the IPageStart statements of the
// registered scripts; lookups of page locations.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game_folder.h"
#include "gamestate/file_registry.h"
#include "gamestate/page_index.h"
#include "gamestate/page_state.h"
#include "text/msg_window.h"
#include "text/page_read.h"
#include "script/command_table.h"
#include "script/engine_flags.h"

namespace {

using Code = std::vector<uint8_t>;

// Appends one 8-byte instruction, low byte first. operand(code, 12) becomes 0, 0, 0x00, 0x80, 12,
// 0, 0, 0. The cast to unsigned gives a negative value its two's complement bytes. Since each call
// adds exactly 8 bytes, the tests can write a position as instruction number times 8.
void put(Code& code, uint8_t args, uint16_t type, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t ins[8] = {0, args, uint8_t(type), uint8_t(type >> 8), uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                          uint8_t(v >> 24)};
  code.insert(code.end(), ins, ins + 8);
}
void operand(Code& code, int32_t value, uint16_t type = 0x8000) { put(code, 0, type, value); }
// The index goes into the type field. The args count must match the operands appended just before,
// because the start of a statement is found by stepping back that many instructions.
void command(Code& code, uint16_t index, uint8_t args) { put(code, args, index, 0); }
void terminator(Code& code) { command(code, 3, 0); }
uint16_t pageStart() { return static_cast<uint16_t>(SCRspecialToken(TOK_IPAGESTART)); }


TEST(PageIndexCode, IPageStartStatementsAreIndexedByTheirFirstOperand) {
  Code code;
  operand(code, 1);
  command(code, 101, 1);  // some other command
  terminator(code);
  operand(code, 12);  // IPageStart 12, 0x40 at instruction 3
  operand(code, 0x40);
  // This command is instruction 5 and has two operands, so its statement starts at 5 - 2 = 3, byte
  // 24. The first operand is the page, the second its flags; page 13 below has no second operand
  // and gets flags 0.
  command(code, pageStart(), 2);
  terminator(code);
  operand(code, 13);  // IPageStart 13 at instruction 7
  command(code, pageStart(), 1);
  terminator(code);
  operand(code, 5, 0x8010);  // IPageStart @5: the raw value counts
  command(code, pageStart(), 1);
  // The index ends at page 39999. Nothing is checked for this one; the call just has to come back
  // without storing it.
  operand(code, 40000);  // outside the index
  command(code, pageStart(), 1);
  PAGEindexCode(9, code.data(), static_cast<uint32_t>(code.size()));
  EXPECT_EQ(PageIndex.PageScriptKey[12], 9);
  EXPECT_EQ(PageIndex.PageStartPos[12], 3 * 8);
  EXPECT_EQ(PageIndex.PageFlags[12], 0x40);
  EXPECT_EQ(PageIndex.PageStartPos[13], 7 * 8);
  EXPECT_EQ(PageIndex.PageFlags[13], 0);
  EXPECT_EQ(PageIndex.PageScriptKey[5], 9);
  EXPECT_EQ(PageIndex.PageScriptKey[1], 0);

  // a later occurrence overwrites an earlier one
  Code other;
  // The terminator moves the statement to instruction 1, byte 8, so the new position differs from
  // the old 24. The flags must fall from 0x40 to 0, which shows that the entry is replaced as a
  // whole.
  terminator(other);
  operand(other, 12);
  command(other, pageStart(), 1);
  PAGEindexCode(4, other.data(), static_cast<uint32_t>(other.size()));
  EXPECT_EQ(PageIndex.PageScriptKey[12], 4);
  EXPECT_EQ(PageIndex.PageStartPos[12], 8);
  EXPECT_EQ(PageIndex.PageFlags[12], 0);

  // a command at the very start has no operands before it and is skipped
  Code bare;
  command(bare, pageStart(), 1);
  PAGEindexCode(1, bare.data(), static_cast<uint32_t>(bare.size()));
}

TEST(PageIndexCode, LocationsStayInsideTheCode) {
  // Page 3 is the one good entry. Page 4 starts at 64, one past the end; page 5 at 12, which is no
  // multiple of 8; page 6 before the code. Pages -1 and 40000 are not in the index at all.
  PageIndex.PageStartPos[3] = 16;
  PageIndex.PageFlags[3] = 7;
  PageIndex.PageStartPos[4] = 64;
  PageIndex.PageStartPos[5] = 12;
  PageIndex.PageStartPos[6] = -8;
  const uint8_t code[64] = {};
  int32_t flags = -1;
  EXPECT_EQ(PAGEfindLocation(code, 64, 3, &flags), code + 16);
  EXPECT_EQ(flags, 7);
  EXPECT_EQ(PAGEfindLocation(code, 64, 3, nullptr), code + 16);
  for (int32_t page : {4, 5, 6, -1, 40000}) EXPECT_EQ(PAGEfindLocation(code, 64, page, nullptr), nullptr) << page;
}

class PageInfoFile : public GameFolder {};

// Builds a file image with an 8-byte head and three tables of 40000 32-bit words: script keys at
// 8, start positions at 160008, flags at 320008. Page 39999 fills the last word of the first
// table, at 160004, so a table read one entry short shows up. A size below PAGE_INFO_SIZE gives
// only zeros, which keeps the writes inside the buffer.
std::vector<uint8_t> pageInfo(size_t size) {
  std::vector<uint8_t> b(size, 0);
  if (size < PAGE_INFO_SIZE) return b;
  TESTput32(b, 8 + 4 * 100, 3);
  TESTput32(b, 8 + 160000 + 4 * 100, 800);
  TESTput32(b, 8 + 320000 + 4 * 100, 0x11);
  TESTput32(b, 8 + 4 * 39999, 5);
  return b;
}

TEST_F(PageInfoFile, AFileOfTheRightSizeIsTaken) {
  write("PageInfo", pageInfo(PAGE_INFO_SIZE));
  // A leftover that must be gone after loading: the file replaces the index and is not merged into
  // it.
  PageIndex.PageScriptKey[7] = 99;
  EXPECT_EQ(PAGEloadInfo(), 1);
  EXPECT_EQ(PageIndex.PageScriptKey[100], 3);
  EXPECT_EQ(PageIndex.PageStartPos[100], 800);
  EXPECT_EQ(PageIndex.PageFlags[100], 0x11);
  EXPECT_EQ(PageIndex.PageScriptKey[39999], 5);
  EXPECT_EQ(PageIndex.PageScriptKey[7], 0);
}

// A script engine that holds one compiled script and notes what the rebuild does with it.
struct FakeScripts {
  static inline Code code;
  static inline bool loadedBefore = false;
  static inline std::vector<int32_t> freed;
  static inline std::vector<std::string> loads;
  // The hooks are lambdas without captures, so what they share has to be static. Only the notes
  // are cleared here; code and loadedBefore carry over from test to test and must be set by each
  // one.
  static void install() {
    freed.clear();
    loads.clear();
    PageIndexScripts.FindLoaded = [](int32_t slot, const char*) { return loadedBefore && slot == -1 ? -3 : 0; };
    PageIndexScripts.Load = [](int32_t, const char* name) {
      loads.emplace_back(name);
      return std::string(name) == "broken.gks" ? 0 : -3;
    };
    PageIndexScripts.FreeSlot = [](int32_t slot) { freed.push_back(slot); };
    PageIndexScripts.Code = [](int32_t, uint32_t* bytes) {
      *bytes = static_cast<uint32_t>(code.size());
      return static_cast<const uint8_t*>(code.data());
    };
  }
};

TEST_F(PageInfoFile, AFileOfAnotherSizeIsIgnoredAndTheIndexRebuilt) {
  write("PageInfo", pageInfo(PAGE_INFO_SIZE - 1));
  write("Script/main.gks", {'x'});
  write("Script/broken.gks", {'x'});
  FakeScripts::code.clear();
  operand(FakeScripts::code, 21);
  operand(FakeScripts::code, 2);
  command(FakeScripts::code, pageStart(), 2);
  FakeScripts::loadedBefore = false;
  FakeScripts::install();
  // Four registry entries, one per outcome. "main.GKS" resolves to main.gks despite its case,
  // bg.png is no script, missing.gks has no file, and broken.gks resolves but its load returns 0,
  // so it leaves nothing to index or to free. The stored key is the registry index plus one, hence
  // 1 for main.
  const int32_t none[] = {0};
  FREGcmdFileSet(0, "main.GKS", none, {});
  FREGcmdFileSet(1, "bg.png", none, {});
  FREGcmdFileSet(2, "missing.gks", none, {});
  FREGcmdFileSet(3, "broken.gks", none, {});
  PageIndex.PageScriptKey[100] = 7;
  EXPECT_EQ(PAGEloadInfo(), 1);
  EXPECT_EQ(PageIndex.PageScriptKey[100], 0);
  EXPECT_EQ(PageIndex.PageScriptKey[21], 1);
  EXPECT_EQ(PageIndex.PageStartPos[21], 0);
  EXPECT_EQ(PageIndex.PageFlags[21], 2);
  // only the scripts that resolve are loaded; one that was not loaded before is freed again
  EXPECT_EQ(FakeScripts::loads, (std::vector<std::string>{"main.GKS", "broken.gks"}));
  EXPECT_EQ(FakeScripts::freed, std::vector<int32_t>{-3});
}

TEST_F(PageInfoFile, AScriptLoadedBeforeTheRebuildStaysLoaded) {
  write("Script/main.gks", {'x'});
  FakeScripts::code.clear();
  // FindLoaded now reports slot -3 before the rebuild loads anything. The rebuild may free only
  // what it loaded itself, or it would take a script away from its user.
  FakeScripts::loadedBefore = true;
  FakeScripts::install();
  FREGcmdFileSet(0, "main.gks", {}, {});
  EXPECT_EQ(PAGEloadInfo(), 1);
  EXPECT_TRUE(FakeScripts::freed.empty());
  EXPECT_EQ(FakeScripts::loads.size(), 1u);
}

TEST(PageReset, ResetsThePageWordsAndTheSkipAndAutoBits) {
  // The words start at values that differ from the expected ones, so each check proves a write.
  // ENG_REPLAY is set as well, to show that the reset leaves bits outside skip and auto alone.
  PageReadFlag = 1;
  PageWords.PrevPageWasRead = 0;
  Text.PageTextFlags = 0x70u;
  Text.LinePos[0] = 4;
  Text.LinePos[1] = 5;
  Text.PageVoiceRecorded = 1;
  Engine.EngineFlags = ENG_SKIP_MODE | ENG_AUTO_MODE | ENG_SKIP_ACTIVE | ENG_AUTO_ACTIVE | ENG_REPLAY;
  PAGEcmdPageReset();
  EXPECT_EQ(PageReadFlag, 0);
  EXPECT_EQ(PageWords.PrevPageWasRead, 1);
  EXPECT_EQ(Text.PageTextFlags, 1u);
  EXPECT_EQ(Text.LinePos[0], 0);
  EXPECT_EQ(Text.LinePos[1], 0);
  EXPECT_EQ(Text.PageVoiceRecorded, 0);
  EXPECT_EQ(Engine.EngineFlags, ENG_REPLAY);
}

}  // namespace
