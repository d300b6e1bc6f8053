// Message windows, the renderer's advances and rectangles, ruby layouts, the typewriter budget,
// the font settings command, formatted text, the text codes and the message-window commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "script/register_file.h"
#include "support/pictures.h"
#include "platform/display/pattern.h"
#include "platform/display/picture.h"
#include "platform/display/surface.h"
#include "render/kernels/kernels.h"
#include "render/soft_cursor.h"
#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "shell/input.h"
#include "support/script_image.h"
#include "text/characters.h"
#include "text/font_ctrl.h"
#include "text/fonts.h"
#include "text/formatted.h"
#include "text/message_output.h"
#include "text/msg_commands.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"
#include "text/renderer.h"
#include "text/settings.h"
#include "text/text_codes.h"
#include "tools/png_file.h"

namespace {

// Checks the text engine by calling its command handlers and drawing functions directly, then
// reading the results from the global state they share: window entries, cells, registers, flags
// and surface pixels. The usual path is a reset, a window joined to a cell and a surface, a few
// fields set by hand, one or more calls, and then the expectations. The typewriter tests instead
// build a small script and step it frame by frame. Because the state is global, a case that needs
// a clean start must reset before it takes references into the tables.
constexpr int32_t kWindowCell = 10, kSurface = 5, kWindowId = kWindowCell;

// Inside the tests the plain name Text means this fixture, so the engine's global object of the
// same name has to be written ::Text.
class Text : public ::testing::Test {
 protected:
  // Also the reset between the cases of one test.
  void SetUp() override {
    // The reset comes first so that the scripts start on fresh state. Afterwards the tests can
    // fetch the main script's cell without allocating it themselves.
    ENGreset();
    TESTstartScripts();
  }

  // A window on cell 10 whose source is a w x h surface, current for the main thread.
  MsgWindow& window(int32_t w = 200, int32_t h = 64, int32_t effect = 0) {
    // A gtest ASSERT needs a function that returns void, so a failed surface creation is recorded
    // here and the helper still runs to its end.
    EXPECT_TRUE(DXGLcreateSurf(kSurface, w, h, 0));
    Cell* c = SCRallocCell(kWindowCell);
    c->source = kSurface;
    c->effect = effect;
    // Entry 0 is claimed directly, without the TSet command, so fonts, colours and cell sizes keep
    // whatever the entry held. A test must set the ones it depends on. The returned reference
    // points into the global table.
    MsgWindow& mw = ::Text.MsgWindowTable[0];
    mw.id = kWindowId;
    ::Text.CurMsgWindow = 0;
    ::Text.CurMsgCell = kWindowId;
    return mw;
  }
  // Calls a handler without the interpreter. The operands are pushed and the count is put back to
  // 0, while the cursor still spans entries 0 to size - 1, which is how the handler finds them.
  // StepFlags is cleared first, so a wait flag seen afterwards comes from this call alone. The
  // operand count must fit in an int8_t.
  static void run(void (*fn)(ArgCursor*), std::vector<Instruction> ops) {
    EvalStack.count = 0;
    for (const Instruction& i : ops) SCRevalPush(i);
    EvalStack.count = 0;
    ArgCursor cursor{0, int8_t(ops.size())};
    Interp.StepFlags = 0;
    fn(&cursor);
  }
  static Instruction I(int32_t v) { return Instruction{0, 0, OPND_INT, v}; }
};

TEST_F(Text, TSetResolvesRelativeFontsAndSizesFromTheRows) {
  ::Text.BaseFontNumber = 12;
  // The negative font operand is stored unchanged in defFont, while font receives the resolved
  // number. The second call passes 3, a positive number, which is taken as it is.
  run(TXTcmdTSet, {I(7), I(-4), I(1), I(2), I(30), I(5), I(0), I(1)});
  const MsgWindow& w = ::Text.MsgWindowTable[0];
  EXPECT_EQ(w.id, 7);
  EXPECT_EQ(w.font, 15);
  EXPECT_EQ(w.defFont, -4);
  EXPECT_EQ(w.glyphWidth, 10);
  EXPECT_EQ(w.glyphHeight, 20);
  EXPECT_EQ(w.cellWidth, 10);
  EXPECT_EQ(w.cellHeight, 20);
  EXPECT_EQ(w.colours[0], 5);
  EXPECT_EQ(w.colours[1], -1);
  EXPECT_EQ(w.choiceLineHeight, 30);
  // The same id changes the same entry; a 33rd id finds no room.
  run(TXTcmdTSet, {I(7), I(3), I(0), I(0), I(0), I(1), I(0), I(0)});
  EXPECT_EQ(::Text.MsgWindowTable[0].font, 3);
  // Ids 100 to 130 are 31 entries, which with id 7 make 32 and fill the table. Id 999 is therefore
  // the one refused, and looking it up gives 0.
  for (int32_t id = 100; id < 131; ++id) run(TXTcmdTSet, {I(id), I(0), I(0), I(0), I(0), I(0), I(0), I(0)});
  run(TXTcmdTSet, {I(999), I(0), I(0), I(0), I(0), I(0), I(0), I(0)});
  for (const MsgWindow& e : ::Text.MsgWindowTable) EXPECT_NE(e.id, 999);
  EXPECT_EQ(TXTfindWindow(999), 0);
}

TEST_F(Text, RingOffsetsWalkEachRingFromItsCorner) {
  const RingOffset first[8] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(RingOffsets[i].dx, first[i].dx) << i;
    EXPECT_EQ(RingOffsets[i].dy, first[i].dy) << i;
  }
  // Ring r has 8r offsets, starts at (r, r) and ends at (r - 1, r). Ring 1 takes indices 0-7 and
  // ring 2 takes 8-23.
  EXPECT_EQ(RingOffsets[8].dx, 2);  // ring 2 starts at (2, 2)
  EXPECT_EQ(RingOffsets[8].dy, 2);
  EXPECT_EQ(RingOffsets[23].dx, 1);  // and ends at (1, 2)
  EXPECT_EQ(RingOffsets[23].dy, 2);
  // Rings 3 and 4 add 24 and 32 offsets, so index 79 is the last of ring 4 and must be (3, 4).
  EXPECT_EQ(RingOffsets[79].dx, 3);
  EXPECT_EQ(RingOffsets[79].dy, 4);
}

TEST_F(Text, AdvancesAndRectanglesOfHalfAndFullWidthText) {
  // dx is the cursor movement in surface pixels and grows with the scale; column counts half-width
  // units and does not. "AB" moves 18 at scale 1 and 36 at scale 2, yet is 2 columns in both. The
  // mixed text gives 9 + 17 = 26 and 1 + 2 = 3 columns.
  struct Case {
    const char* text;
    int32_t effect;
    int32_t cellWidth;
    int32_t dx, column;
  };
  // Half-width: (17 + 1) / 2 = 9 a letter; full-width: (17 x 2 + 1) / 2 = 17; scale 2 doubles.
  const Case cases[] = {
      {"AB", 0, 17, 18, 2},
      {"\x82\xa0", 0, 17, 17, 2},
      {"A\x82\xa0", 0, 17, 26, 3},
      {"AB", EFFECT_VALUE_HALVE, 17, 36, 2},
      {"\x82\xa0\x82\xa0", EFFECT_VALUE_HALVE, 17, 68, 4},
      {"\\#", 0, 10, 5, 1},
  };
  for (const Case& c : cases) {
    // Repeats the full reset, since the cursor, column and rectangles of the previous case would
    // otherwise carry over.
    SetUp();
    MsgWindow& w = window(200, 64, c.effect);
    w.cellWidth = c.cellWidth;
    w.cellHeight = 20;
    // The cursor is kept in surface pixels and so starts at 10 x s, while the text rectangle is
    // kept in unscaled units. This is why the expected right edge divides dx by s.
    const int32_t s = c.effect ? 2 : 1;
    w.cursorX = 10 * s;
    w.cursorY = 4 * s;
    const Rect p{10, 4, 10, 4};
    ::Text.MsgTextRect = {{p, p}};
    TXTdrawText(c.text);
    EXPECT_EQ(w.cursorX, 10 * s + c.dx) << c.text;
    EXPECT_EQ(w.column, c.column) << c.text;
    const Rect& box = ::Text.MsgTextRect.r[0];
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.right, 10 + c.dx / s) << c.text;
    // The top 4 plus the cell height 20, the same at both scales.
    EXPECT_EQ(box.bottom, 24);
    EXPECT_EQ(::Text.MsgTextRect.r[1].right, 10 + c.dx / s);
  }
}

TEST_F(Text, EmphasisSignRaisesTheRectangleTopAndEmptyRunsLeaveItAlone) {
  MsgWindow& w = window();
  w.cellWidth = 16;
  w.cellHeight = 16;
  w.rubyCellHeight = 8;
  w.cursorX = 0;
  w.cursorY = 20;
  const Rect p{0, 20, 0, 20};
  ::Text.MsgTextRect = {{p, p}};
  TXTdrawText("");
  // With a cell height of 16, a drawn run would have moved the bottom to 36. Empty text must
  // return before it touches the rectangle.
  EXPECT_EQ(::Text.MsgTextRect.r[0].bottom, 20);
  std::strcpy(w.emphasisSign, "*");
  TXTdrawText("A");
  // The sign needs the ruby band above the line, so the top rises by rubyCellHeight: 20 - 8 = 12.
  EXPECT_EQ(::Text.MsgTextRect.r[0].top, 12);
}

TEST_F(Text, MissingWindowCellOrSurfaceDrawsNothing) {
  MsgWindow& w = window();
  w.cellWidth = 16;
  // Losing the cell must stop the advance as well as the drawing, so the cursor is what gets
  // checked. The cell is then allocated again to reach the second case, a source number with no
  // surface behind it.
  SCRfreeCell(kWindowCell);
  TXTdrawText("AB");
  EXPECT_EQ(w.cursorX, 0);
  Cell* c = SCRallocCell(kWindowCell);
  c->source = 400;  // no surface there
  TXTdrawText("AB");
  EXPECT_EQ(w.cursorX, 0);
}

TEST_F(Text, RubyLayoutSpreadsOrCentresTheNarrowerText) {
  // Base "AB" + full-width: 4 bytes at cellWidth 20 (s = 1): width 10 + 10... two full-width
  // characters give 40; a reading of five full-width characters at 12 gives 60.
  TextMeasure base{40, 4, 2}, reading{60, 10, 2};
  RubyLayout l = TXTrubyLayout(base, 20, reading, 12, 1);
  // The spread is 2 x (reading width / s - cellWidth) / (base bytes - 2). The second base
  // character then starts at 40 and ends at 60, level with the end of the reading.
  EXPECT_EQ(l.baseAdvance, 2 * (60 - 20) / 2);  // 40
  EXPECT_EQ(l.baseOffset, 0);
  EXPECT_EQ(l.rubyAdvance, 12);
  // One full-width character under a three-character reading: centred, advance 0.
  base = {20, 2, 2};
  reading = {36, 6, 2};
  l = TXTrubyLayout(base, 20, reading, 12, 1);
  // A base of two bytes would make the divisor 2 - 2 = 0, so a single full-width character has to
  // take the centring path instead.
  EXPECT_EQ(l.baseAdvance, 0);
  EXPECT_EQ(l.baseOffset, (36 - 20) / 2);
  // A wide base spreads the reading: 2 x (w_b / s - rubyCellWidth) / (n_r - 2), at scale 2.
  base = {160, 8, 2};
  reading = {96, 8, 2};
  l = TXTrubyLayout(base, 20, reading, 12, 2);
  // 2 x 68 / 6 is 22 in integer division. The base width 160 is first divided by the scale to give
  // 80, because advances are in unscaled units.
  EXPECT_EQ(l.rubyAdvance, 2 * (80 - 12) / 6);  // 22
  EXPECT_EQ(l.baseAdvance, 20);
  // A reading of at most two bytes over a wider base is centred.
  reading = {24, 2, 2};
  l = TXTrubyLayout(base, 20, reading, 12, 2);
  EXPECT_EQ(l.rubyAdvance, 0);
  // Offsets, unlike advances, are in surface pixels: both widths are used undivided even at scale
  // 2, giving 68.
  EXPECT_EQ(l.rubyOffset, (160 - 24) / 2);
}

TEST_F(Text, RubyCodeDrawsTheBaseUnderTheReadingAndMovesByTheWider) {
  MsgWindow& w = window();
  w.cellWidth = 20;
  w.cellHeight = 20;
  w.rubyCellWidth = 10;
  w.rubyFont = 12;  // row height 16
  w.cursorX = 30;
  w.cursorY = 40;
  // One full-width base (20) under four full-width ruby characters (40).
  TXTdrawRuby("\x8a\xbf", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6");
  // The wider text decides the movement: the reading takes 4 x 10 = 40 and the base only 20, so
  // the cursor goes from 30 to 70. Cell width and cursorY must come back unchanged, so that
  // following text continues on the same line with the base's metrics.
  EXPECT_EQ(w.cursorX, 70);
  EXPECT_EQ(w.cellWidth, 20);
  EXPECT_EQ(w.column, 10);  // 8 half-width units of ruby, 2 of base
  EXPECT_EQ(w.cursorY, 40);
}

// The reading lands in the band above the base line once the ruby font, sizes and colour are
// set; a window whose ruby fields still hold the zero record (font 0 unmapped, cell width 0)
// draws no reading at all, so scripts set them with \msr or \mdr.
TEST_F(Text, RubyPixelsAppearAboveTheBaseText) {
  Fonts.FontSlotEnable[0] = 1;
  std::strcpy(Fonts.FontIncludePatterns[0][0], "IPAGothic");
  Fonts.FontCreateRows[0] = {20, 10, {400}};
  Fonts.FontCreateRows[1] = {10, 5, {400}};
  // The slot, pattern and row sizes must be in place before the rebuild, which creates fonts from
  // them. Row 0 serves the base through font number 24 and row 1 the reading through number 12.
  FNTrebuildAll();
  if (!FNTfont(0, 0, false) || !FNTfont(0, 1, false)) GTEST_SKIP() << "IPAGothic is not installed";
  ::Text.FontNumberMap[24] = {0, 0};
  ::Text.FontNumberMap[12] = {0, 1};
  ::Text.TextColorTables[0][1] = 0xFFFFFF;
  ::Text.TextColorTables[0][3] = 0x00FF00;
  const uint32_t base = 0xFFFFFF, reading = 0x00FF00;  // read back as B,G,R
  struct Case {
    bool setRuby;
    bool readingDrawn;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setRuby ? "with \\msr" : "zero ruby fields");
    // Only the surfaces and the window entry are renewed for each case. The fonts, number map and
    // colours set above serve both.
    Surfaces.reset();
    ::Text.MsgWindowTable[0] = MsgWindow{};
    MsgWindow& w = window(200, 64);
    run(TXTcmdTSet, {I(kWindowId), I(24), I(0), I(0), I(0), I(1), I(0), I(0)});
    // \msr colour 3, font 12, glyph 8 x 16, cell 8 x 16.
    if (c.setRuby) run(TXTcodeMsr, {I(3), I(12), I(8), I(16), I(8), I(16)});
    w.cursorX = 10;
    w.cursorY = 30;
    TXTdrawRuby("\x97\x5b\x95\xe9", "\x82\xe4\x82\xa4\x82\xae\x82\xea");  // 夕暮 / ゆうぐれ
    const Surface* s = DXGLsurf(kSurface);
    int32_t above = 0, wrongAbove = 0, line = 0;
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x) {
        const uint8_t* p = s->pixels + size_t(y) * s->pitch + size_t(x) * 4;
        // Packs the bytes in memory order with the first one highest, to match the two constants
        // above.
        const uint32_t bgr = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        // The cursor is at 30, so rows 0-29 are the reading's band and rows 30-49 hold the
        // 20-pixel base line. A pixel in the band that is neither black nor the reading's colour
        // is counted as wrong, which also catches base text that is drawn too high.
        if (y < 30) {
          if (bgr == reading) ++above;
          else if (bgr != 0) ++wrongAbove;
        } else if (y < 50 && bgr == base) {
          ++line;
        }
      }
    EXPECT_GT(line, 20) << "the base text is drawn on its line";
    EXPECT_EQ(wrongAbove, 0);
    if (c.readingDrawn)
      EXPECT_GT(above, 10) << "the reading is drawn above the base";
    else
      EXPECT_EQ(above, 0);
  }
}

TEST_F(Text, TypewriterBudgetFollowsTheWorkedSequence) {
  window();
  ::Text.TextSpeeds[0] = 40;
  ::Text.MsgWindowTable[0].cellWidth = 16;
  ImageWriter w;
  // The final wait gives the thread somewhere to stay when the message is finished, so the script
  // does not run off its end.
  w.label("start").stmt("{", {Int(kWindowId)}).stmt("MsgOut", {Str("abcd")}).stmt("}").label("idle").stmt("Wait", {Int(1000)});
  TESTaddScript("main", w.build());
  ASSERT_TRUE(TESTstartMain("main.gks"));
  // Ticks 1-3 raise the budget to 16, 32, 48; tick 4 draws (8 left); then ticks 6 and 9.
  const int32_t expected[] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3};
  // Values after each tick. A tick first spends 40 per half-width character if the budget covers
  // it, then adds 16. Tick 3 leaves 48, so tick 4 draws and ends at 48 - 40 + 16 = 24. Tick 5
  // finds only 24 and raises it to 40, and tick 6 draws because an exact 40 is enough.
  const int32_t budget[] = {16, 32, 48, 24, 40, 16, 32, 48, 24, 40};
  for (int i = 0; i < 10; ++i) {
    const int r = SCRrunFrame();
    ASSERT_EQ(r, 0) << (TESTboxes.empty() ? "" : TESTboxes[0]) << " pc " << SCRcell(CELL_MAIN_SCRIPT)->pc;
    EXPECT_EQ(::Text.MsgWindowTable[0].column, expected[i]) << "tick " << i + 1;
    EXPECT_EQ(SCRcell(kWindowCell)->waitMs, budget[i]) << "tick " << i + 1;
  }
}

TEST_F(Text, InstantAndFastForwardTypeTheWholeRunInOneTick) {
  struct Case {
    int32_t speed;
    uint32_t repeatSlow;
    uint32_t engine;
  };
  // In order: speed 0, a held repeat button, and active skipping. The last two keep the slow speed
  // of 40, which shows that they override the budget.
  const Case cases[] = {{0, 0, 0}, {40, 0x10, 0}, {40, 0, ENG_SKIP_ACTIVE}};
  for (const Case& c : cases) {
    SetUp();
    window();
    ::Text.TextSpeeds[0] = c.speed;
    ::Text.MsgWindowTable[0].cellWidth = 16;
    // Both inputs are assigned in every case, including the zeros, so one case's fast-forward
    // cannot leak into the next.
    Input.BtnRepeatSlow = c.repeatSlow;
    Engine.EngineFlags = c.engine;
    ImageWriter w;
    w.label("start").stmt("{", {Int(kWindowId)}).stmt("MsgOut", {Str("ab\x82\xa0")}).stmt("}").label("idle").stmt("Wait", {Int(1000)});
    TESTaddScript("main", w.build());
    ASSERT_TRUE(TESTstartMain("main.gks"));
    SCRrunFrame();
    // Two half-width letters and one full-width character make 4 columns after a single frame. The
    // text cursor is back at 0, ready for the next message.
    EXPECT_EQ(::Text.MsgWindowTable[0].column, 4) << c.speed;
    EXPECT_EQ(SCRcell(CELL_MAIN_SCRIPT)->textCursor, 0);
    if (c.speed == 0) {
      EXPECT_EQ(SCRcell(kWindowCell)->waitMs, 0);
    }
  }
}

TEST_F(Text, MessageTextFromLocalsAndRegisters) {
  std::string t;
  REGwriteText(100, "reg");
  EXPECT_TRUE(TXTmessageText(Instruction{0, 0, OPND_REG_STR, 100}, t));
  EXPECT_EQ(t, "reg");
  // An integer register is followed one step further: register 5 holds 100, and text register 100
  // holds the string.
  REGset(5, 100);
  EXPECT_TRUE(TXTmessageText(Instruction{0, 0, OPND_REG, 5}, t));
  EXPECT_EQ(t, "reg");
  // Locals are looked up by thread, so the current thread id must be set before a local operand is
  // read.
  Interp.CurThreadId = CELL_MAIN_SCRIPT;
  std::memcpy(&Interp.ThreadLocals[CELL_MAIN_SCRIPT][62], "loc!", 4);
  std::memcpy(&Interp.ThreadLocals[CELL_MAIN_SCRIPT][63], "ends", 4);  // no terminator before the end
  EXPECT_TRUE(TXTmessageText(Instruction{0, 0, OPND_LOCAL_STR, 62}, t));
  EXPECT_EQ(t, "loc!ends");
  // Index 63 is the last local, so 64 is refused. The read above must likewise stop at the end of
  // the array when no terminator is found.
  EXPECT_FALSE(TXTmessageText(Instruction{0, 0, OPND_LOCAL_STR, 64}, t));
  EXPECT_FALSE(TXTmessageText(Instruction{0, 0, OPND_RESULT, 0}, t));
}

TEST_F(Text, FontCtrlMapsFontNumbersAndGuardsItsIndices) {
  // The two groups of four are base, step, divisor and modulus, for slot and then size. For entry
  // 4 the slot is 4 / 1 % 3 = 1 and the size 4 / 3 % 13 = 1; for entry 38 they are 2 and 12. The
  // range covers entries 0-38, so 39 keeps its -1.
  run(TXTcmdFontCtrl, {I(0), I(307), I(0), I(39), I(0), I(1), I(1), I(3), I(0), I(1), I(3), I(13)});
  EXPECT_EQ(::Text.FontNumberMap[0].slot, 0);
  EXPECT_EQ(::Text.FontNumberMap[4].slot, 1);
  EXPECT_EQ(::Text.FontNumberMap[4].size, 1);
  EXPECT_EQ(::Text.FontNumberMap[38].slot, 2);
  EXPECT_EQ(::Text.FontNumberMap[38].size, 12);
  EXPECT_EQ(::Text.FontNumberMap[39].slot, -1);
  // Zero divisors leave the entries alone; indices past the map are skipped.
  run(TXTcmdFontCtrl, {I(0), I(307), I(60), I(10), I(0), I(1), I(0), I(0), I(0), I(1), I(1), I(1)});
  EXPECT_EQ(::Text.FontNumberMap[60].slot, -1);
  // Explicit slot and size pairs for entries 62, 63 and 64. Entry 63 takes the second pair (3, 4),
  // and the third pair falls past the map and is dropped.
  run(TXTcmdFontCtrl, {I(0), I(306), I(62), I(3), I(1), I(2), I(3), I(4), I(5), I(6)});
  EXPECT_EQ(::Text.FontNumberMap[63].slot, 3);
  // A slot operand of -1 writes the value to all font slots.
  run(TXTcmdFontCtrl, {I(0), I(545), I(2), I(5), I(-1), I(9)});
  for (int32_t s = 0; s < FONT_SLOTS; ++s) EXPECT_EQ(Glyphs.GlyphMap[2][5][s], 9);
  run(TXTcmdFontCtrl, {I(0), I(545), I(64), I(5), I(0), I(9)});
  run(TXTcmdFontCtrl, {I(0), I(289), I(32), I(10), I(5)});
  // Replay leaves the tables alone.
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  // A replay is recognised by the flag together with the current cell being the replay thread, so
  // both are set up. Entry 0 must keep slot 0 although the call asks for 7.
  Interp.CurThreadCell = main;
  Interp.ReplayThread = main;
  Engine.EngineFlags = ENG_REPLAY;
  run(TXTcmdFontCtrl, {I(0), I(305), I(0), I(7), I(7)});
  EXPECT_EQ(::Text.FontNumberMap[0].slot, 0);
}

TEST_F(Text, FormatPiecesLikeTheSystemFormatter) {
  const Instruction args[] = {Instruction{0, 0, OPND_INT, 42}, Instruction{0, 0, OPND_INT, 0x141}};
  EXPECT_EQ(TXTformat("%05d", args, 1), "00042");
  EXPECT_EQ(TXTformat("plain", args, 0), "plain");
  EXPECT_EQ(TXTformat("100%% at %d!", args, 1), "100% at 42!");
  // %c uses only the low byte of its argument: 0x141 prints as 0x41, "A", while %X in the next
  // line shows the whole value.
  EXPECT_EQ(TXTformat("[%-4d][%c]", args, 2), "[42  ][A]");
  EXPECT_EQ(TXTformat("%x %X", args, 2), "2a 141");
  // A piece runs from its percent sign up to the next one, so the literal "b" is lost along with
  // the unknown %q.
  EXPECT_EQ(TXTformat("a%qb%d", args, 1), "a42");  // an unknown conversion drops its piece
  EXPECT_EQ(TXTformat("%d %d", args, 1), "42 0");  // past the arguments: 0
  REGwriteText(200, "name");
  const Instruction text[] = {Instruction{0, 0, OPND_INT, 200}};
  // The argument of %s is a register number, not a pointer: the integer 200 fetches the text
  // stored in register 200.
  EXPECT_EQ(TXTformat("<%s>", text, 1), "<name>");
  // The huge field width must be cut at the output limit instead of producing a string of that
  // length.
  EXPECT_EQ(TXTformat("%999999999d", args, 1).size(), size_t(PRINTF_OUTPUT_BYTES));
}

TEST_F(Text, SPrintfBoxesTooLargeForASurfaceDrawNothing) {
  ASSERT_TRUE(DXGLcreateSurf(kSurface, 8, 8, 0));
  const Rect all{0, 0, 8, 8};
  DXGLfillRect(kSurface, &all, 0xFF123456u);
  REGwriteText(200, "A");
  // Extents whose area does not fit in 32 bits, and negative ones. 0x10000 x 0x10000 is 2^32,
  // which wraps to 0 in 32-bit arithmetic, so a check on the wrapped product alone would let it
  // through.
  const int32_t sizes[][2] = {{INT32_MAX, INT32_MAX}, {INT32_MAX, 2}, {0x10000, 0x10000}, {INT32_MIN, INT32_MIN}};
  for (const auto& size : sizes) {
    run(TXTcmdSPrintf, {I(kSurface), I(size[0]), I(size[1]), I(0), I(0), I(0), I(-1), I(-1), I(0), I(-1), I(-1),
                        I(0), I(-1), I(200)});
    // The fill colour is still there, so neither a box nor a glyph reached the surface.
    EXPECT_EQ(fixtures::pixel(kSurface, 3, 3), 0xFF123456u) << size[0] << " x " << size[1];
  }
}

TEST_F(Text, LineAndMoveCodesKeepTheHangingIndent) {
  MsgWindow& w = window();
  w.cellWidth = 16;
  w.cellHeight = 20;
  w.textOriginX = 5;
  w.textOriginY = 3;
  // run() does not set the current thread cell, so it is set by hand before the text codes are
  // called.
  Interp.CurThreadCell = SCRcell(CELL_MAIN_SCRIPT);
  run(TXTcodeV, {I(0), I(0)});
  EXPECT_EQ(w.cursorX, 5);
  EXPECT_EQ(w.cursorY, 3);
  TXTdrawText("A");
  run(TXTcodeX, {});
  // Origin 5, 8 for the drawn half-width letter, and 8 more. Later line breaks return to this 21
  // instead of to the origin, and each adds the cell height: 3 + 20 + 20 = 43.
  EXPECT_EQ(w.lineStartX, 5 + 8 + 8);
  run(TXTcodeN, {});
  run(TXTcodeN, {});
  EXPECT_EQ(w.cursorX, 21);
  EXPECT_EQ(w.cursorY, 43);
  EXPECT_EQ(w.line, 2);
}

TEST_F(Text, TickWaitsCountDownByThePeriod) {
  window();
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  Interp.CurThreadCell = main;
  int calls = 0;
  // The same operand is passed again on each call, as when a waiting instruction is re-run. The
  // remaining time therefore has to survive between calls: three calls wait and the fourth goes
  // on.
  do {
    run(TXTcodeT, {I(3)});
    ++calls;
  } while (Interp.StepFlags & STEP_WAIT);
  EXPECT_EQ(calls, 4);
  // A held button cuts the keyed wait short. Only one call waits and the second goes on, although
  // the operand is 30.
  Input.BtnHeld = 1u << 5;
  calls = 0;
  do {
    run(TXTcodeTk, {I(30)});
    ++calls;
  } while (Interp.StepFlags & STEP_WAIT);
  EXPECT_EQ(calls, 2);
}

TEST_F(Text, HideListShowStacksAndOps) {
  for (int32_t c : {20, 21, 22}) SCRallocCell(c)->visible = 1;
  run(TXTcmdMsgCSet, {I(20), I(-1)});
  run(TXTcmdMsgCSet, {I(20), I(0)});
  run(TXTcmdMsgCSet, {I(21), I(1)});
  run(TXTcmdMsgCSet, {I(22), I(0)});
  // Four calls name three different cells, so the repeated calls for cell 20 leave a single entry.
  EXPECT_EQ(MsgHide.MsgHideCount, 3);
  // The set command only records the request; cells change when the update command runs. With 129
  // nothing is pushed on the saved-state stack, so showDepth stays 0, whereas the value 1 used
  // further down does push.
  run(TXTcmdMsgHideSet, {I(129)});
  run(TXTcmdMsgHideUpd, {});
  EXPECT_EQ(Engine.MsgHideState, 2);
  EXPECT_EQ(SCRcell(20)->visible, 0);
  EXPECT_EQ(SCRcell(20)->showDepth, 0);
  run(TXTcmdMsgHideSet, {I(128)});
  run(TXTcmdMsgHideUpd, {});
  EXPECT_EQ(Engine.MsgHideState, 0);
  EXPECT_EQ(SCRcell(20)->visible, 0);  // mode -1, no saved state: stays hidden
  EXPECT_EQ(SCRcell(21)->visible, 1);
  EXPECT_EQ(SCRcell(22)->visible, 0);
  // Three saved states at most.
  for (int i = 0; i < 4; ++i) {
    // Forces the state back to not hidden, so each round hides again and tries to save one more
    // state. The fourth round finds the stack full at 3.
    Engine.MsgHideState = 0;
    run(TXTcmdMsgHideSet, {I(1)});
    run(TXTcmdMsgHideUpd, {});
  }
  EXPECT_EQ(SCRcell(20)->showDepth, 3);

  // The high half of the first operand picks the rectangle, here number 1, and operation 0 stores
  // left, top, right and bottom.
  run(TXTcmdMsgRect, {I(0x10000), I(0), I(1), I(2), I(3), I(4)});
  EXPECT_EQ(::Text.MsgTextRect.r[1].right, 3);
  // Operation 9 goes the other way and copies the edges into the named registers; -1 skips an
  // edge.
  run(TXTcmdMsgRect, {I(0x10000), I(9), I(300), I(301), I(-1), I(303)});
  EXPECT_EQ(REGget(300), 1);
  EXPECT_EQ(REGget(303), 4);
  // Division by zero leaves the value; a rectangle past 1 is refused.
  run(TXTcmdMsgRect, {I(0x10000), I(19), I(0), I(0), I(0), I(0)});
  EXPECT_EQ(::Text.MsgTextRect.r[1].left, 1);
  run(TXTcmdMsgRect, {I(0x50000), I(0), I(9), I(9), I(9), I(9)});
  int32_t t = INT32_MIN;
  // INT32_MIN / -1 has no 32-bit result and is undefined in C++, so the division must leave the
  // value as it was.
  TXTapplyOp(19, t, -1);
  EXPECT_EQ(t, INT32_MIN);
  int32_t u = 7;
  TXTapplyOp(35, u, 0);
  EXPECT_EQ(u, 7);
}

TEST_F(Text, HideResetClearsTheHidingAndTheDrawnCursorAlsoInAReplay) {
  SCRallocCell(20)->visible = 1;
  run(TXTcmdMsgCSet, {I(20), I(0)});
  MsgHide.MsgHideRequest = MsgHide.MsgShowRequest = 1;
  Engine.MsgHideState = 2;
  Engine.CursorHideFlag = 0x808001;
  SoftCursors.SoftCursorShown = 1;
  Interp.CurThreadCell = Interp.ReplayThread = SCRcell(CELL_MAIN_SCRIPT);
  Engine.EngineFlags |= ENG_REPLAY;
  // Unlike the font settings, this command must also take effect during a replay. The thread and
  // flag are set as for a real replay, and the flag is removed straight after the call.
  run(TXTcmdMsgHideReset, {});
  Engine.EngineFlags &= ~uint32_t(ENG_REPLAY);
  EXPECT_EQ(MsgHide.MsgHideCount, 0);
  EXPECT_EQ(MsgHide.MsgHideRequest | MsgHide.MsgShowRequest, 0);
  EXPECT_EQ(Engine.MsgHideState, 0);
  EXPECT_EQ(Engine.CursorHideFlag, 0u);
  EXPECT_EQ(SoftCursors.SoftCursorShown, 0);
  SoftCursors.reset();
}

TEST_F(Text, SmoothSettingLocksTheScaleAtTheNextClear) {
  MsgWindow& w = window(200, 64, EFFECT_VALUE_HALVE);
  Interp.CurThreadCell = SCRcell(CELL_MAIN_SCRIPT);
  EXPECT_EQ(TXTscale(), 2);
  // The setting reaches its register at once, but the drawing scale is fixed only when the window
  // is next cleared, so one page is not drawn at two scales.
  run(TXTcmdMsgSmooth, {I(0)});
  EXPECT_EQ(REGget(REG_SMOOTH), 0);
  run(TXTcodeE, {});
  EXPECT_EQ(Kernels.TextScaleLock, 1);
  EXPECT_EQ(TXTscale(), 1);
  (void)w;
}

// \e clears what the cell shows: all of a plain cell's source rectangle, the top-left quarter of
// a halving cell drawn at single size, all of a halving cell at double size.
TEST_F(Text, ClearFillsTheVisiblePartOfTheSource) {
  struct Case {
    int32_t effect;
    int32_t lock;
    int32_t clearedW, clearedH;
  } cases[] = {{0, 0, 200, 64}, {EFFECT_VALUE_HALVE, 1, 100, 32}, {EFFECT_VALUE_HALVE, 0, 200, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect * 10 + c.lock);
    Surfaces.reset();
    window(200, 64, c.effect);
    Interp.CurThreadCell = SCRcell(CELL_MAIN_SCRIPT);
    Cell* cell = SCRcell(kWindowCell);
    cell->srcX = cell->srcY = 0;
    cell->srcW = 200;
    cell->srcH = 64;
    cell->colourKey = 0x00123456;
    Kernels.TextScaleLock = c.lock;
    // The clear takes the lock over from the smooth setting, so setting the lock alone would not
    // last through the call. Both have to agree.
    TextSettings.SmoothTextOff = c.lock;
    // White everywhere first, so that a pixel equal to the colour key can only come from the
    // clear.
    DXGLfillRect(kSurface, nullptr, 0xFFFFFFFFu);
    run(TXTcodeE, {});
    const Surface* s = DXGLsurf(kSurface);
    int32_t keyed = 0, inside = 0;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        uint32_t v;
        std::memcpy(&v, s->pixels + size_t(y) * s->pitch + size_t(x) * 4, 4);
        keyed += v == 0x00123456;
        inside += v == 0x00123456 && x < c.clearedW && y < c.clearedH;
      }
    // The two checks together pin the exact rectangle: the keyed pixels are as many as its area,
    // and none of them lies outside it.
    EXPECT_EQ(keyed, c.clearedW * c.clearedH);
    EXPECT_EQ(inside, keyed);
  }
}

// The picture-glyph image is loaded into an empty slot only, a missing file leaves the slot
// empty, and the settings command frees it again (never slot 0).
TEST_F(Text, PictureGlyphSurfaceLoadsIntoAnEmptySlotAndIsFreed) {
  fixtures::servePictures();
  // 2 x 1 pixels, 24 bits: one row of 6 bytes padded to 8.
  fixtures::store()["Graph\\glyphs.BMP"] = fixtures::bmp(2, 1, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0});
  Fonts.PictGlyphSurface = 7;
  std::strcpy(Fonts.PictGlyphFile, "glyphs");
  FNTloadGlyphSurface();
  ASSERT_NE(DXGLsurf(7), nullptr);
  EXPECT_EQ(DXGLsurf(7)->width, 2);
  // Bitmap pixels are stored blue, green, red, so the second pixel's bytes 4, 5, 6 read as
  // 0x060504. The top byte is masked because a 24-bit image does not carry it.
  EXPECT_EQ(fixtures::pixel(7, 1, 0) & 0x00FFFFFFu, 0x00060504u);
  // Loaded once: a second call keeps the same surface.
  const Surface* first = DXGLsurf(7);
  FNTloadGlyphSurface();
  EXPECT_EQ(DXGLsurf(7), first);
  run(TXTcmdFontCtrl, {I(0), I(767)});
  EXPECT_EQ(DXGLsurf(7), nullptr);
  // A surface the script made in the slot stays.
  ASSERT_TRUE(DXGLcreateSurf(7, 3, 3, 0));
  FNTloadGlyphSurface();
  // Still 3 wide, where the glyph picture would be 2, so the loader did not replace it.
  EXPECT_EQ(DXGLsurf(7)->width, 3);
  // A missing image leaves the slot empty.
  run(TXTcmdFontCtrl, {I(0), I(767)});
  std::strcpy(Fonts.PictGlyphFile, "absent");
  FNTloadGlyphSurface();
  EXPECT_EQ(DXGLsurf(7), nullptr);
  // Surface 0 is never loaded or freed.
  ASSERT_TRUE(DXGLcreateSurf(0, 4, 4, 0));
  Fonts.PictGlyphSurface = 0;
  std::strcpy(Fonts.PictGlyphFile, "glyphs");
  run(TXTcmdFontCtrl, {I(0), I(767)});
  EXPECT_NE(DXGLsurf(0), nullptr);
}

// A rendered line against the golden picture: IPAGothic 16 px, outline ring 0-7, smooth off.
TEST_F(Text, RenderedLineMatchesTheGolden) {
  Fonts.FontSlotEnable[0] = 1;
  std::strcpy(Fonts.FontIncludePatterns[0][0], "IPAGothic");
  Fonts.FontCreateRows[0] = {16, 8, {400}};
  FNTrebuildAll();
  if (!FNTfont(0, 0, false)) GTEST_SKIP() << "IPAGothic is not installed";
  MsgWindow& w = window(160, 24);
  DXGLfillRect(kSurface, nullptr, 0xFF404040u);
  ::Text.FontNumberMap[0] = {0, 0};
  ::Text.TextColorTables[0][1] = 0xFFFFFF;
  ::Text.TextColorTables[0][2] = 0x2040C0;
  w.font = 0;
  w.cellWidth = 16;
  w.cellHeight = 16;
  w.colours[0] = 1;
  w.colours[1] = -1;
  w.colours[2] = 2;
  w.ringFirst = 0;
  w.ringLast = 7;
  // Offsets 0-7 are the first ring, the eight neighbours one pixel away. The entries in colours
  // are indices into the colour table, with -1 for none.
  w.windowFlags = MSGWIN_RINGS;
  w.cursorX = 4;
  w.cursorY = 4;
  TXTdrawText("\x83\x65\x83\x4c\x83\x58\x83\x67 Ab1");  // テキスト Ab1
  const Surface* s = DXGLsurf(kSurface);
  const std::string golden = std::string(TARVOSE_TEXT_GOLDEN_DIR) + "/line.png";
  // With this variable set, the golden is overwritten by the current output before it is compared,
  // so such a run passes whatever was drawn. It is for accepting a deliberate change of rendering.
  if (std::getenv("TARVOSE_WRITE_GOLDEN")) {
    ASSERT_TRUE(TOOLwritePng(golden, s->pixels, s->width, s->height, s->pitch, true));
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int32_t bits = 0, width = 0, height = 0;
  // The size is probed and checked first because the decode buffer is allocated from it.
  ASSERT_TRUE(IMGprobePng(png.data(), png.size(), &bits, &width, &height));
  ASSERT_EQ(width, s->width);
  ASSERT_EQ(height, s->height);
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  ASSERT_TRUE(IMGdecodePng(pixels.data(), 4, width * 4, png.data(), png.size()));
  // Counts differing colour channels, not pixels, and leaves the fourth byte out. The decoded rows
  // are packed at width x 4 bytes, while the surface rows are pitch bytes apart, so the two index
  // expressions differ.
  int32_t differ = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        if (pixels[(size_t(y) * width + x) * 4 + c] != s->pixels[size_t(y) * s->pitch + size_t(x) * 4 + c]) ++differ;
  EXPECT_EQ(differ, 0);
}

}  // namespace
