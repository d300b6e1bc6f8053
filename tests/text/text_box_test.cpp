// The text boxes' edit step and IMMCtrl, in UTF-16 as the engine runs them.
#include "text/text_boxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine.h"
#include "host/bytes.h"
#include "host/codepage.h"
#include "platform/display/surface.h"
#include "script/cells.h"
#include "script/input_state.h"
#include "script/register_file.h"
#include "support/script_image.h"
#include "text/ime_state.h"
#include "text/text_input.h"

namespace {

bool imeOpen = true;

class TextBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTstartScripts();
    Ime.TextWide = 1;
    imeOpen = true;
    TXTsetImeOpenHook([] { return imeOpen ? 1 : 0; });
    // Box 0: 8 bytes (four UTF-16 units), 4 columns a line, 16 x 20 pixel cells, no cell.
    const int32_t layout[13] = {0, 8, 4, 0, 8, 20, 16, 20, 0, 0, 0, 0, 0};
    std::memcpy(TextBoxes.Layout[0], layout, sizeof layout);
  }
  void TearDown() override { ENGinstallHooks(); }

  static void setText(const std::u16string& text) {
    std::memset(TextBoxes.Texts[0], 0, TEXT_BOX_BYTES);
    std::memcpy(TextBoxes.Texts[0], text.data(), text.size() * 2);
    TextBoxes.Caret[0] = TextBoxes.DisplayCaret[0] = TextCaret{};
  }
  static std::u16string text() { return IMEwideText(TXBtext(0)); }
  static void result(const std::u16string& r) {
    std::memcpy(Ime.Composition.buffer[IME_RESULT], r.data(), r.size() * 2);
    Ime.Composition.length[IME_RESULT] = int32_t(r.size() * 2);
  }
  // The caret to after the nth character.
  static void caretAfter(int32_t n) {
    int32_t atEnd = 0;
    const std::string bytes(TXBtext(0));
    IMEposToLineCol(TextBoxes.Caret[0].column, TextBoxes.Caret[0].line, atEnd, 8, 4, true, bytes, n * 2);
  }
  static int32_t caretOffset() {
    int32_t position = 0, atEnd = 0;
    IMElineColToPos(position, atEnd, 8, 4, true, TXBtext(0), TextBoxes.Caret[0].column, TextBoxes.Caret[0].line);
    return position / 2;
  }
  static int32_t keys(uint32_t repeat, uint32_t pressed = 0, int32_t flags = 0) {
    Input.BtnRepeat = repeat;
    Input.BtnPressed = pressed;
    Ime.ImeCompChanged = 0;
    return TXBeditStep(flags, nullptr, nullptr);
  }
};

TEST_F(TextBoxTest, ResultsFillTheBoxUpToItsByteLimit) {
  struct Case {
    std::u16string before;
    int32_t caret;
    std::u16string result, after;
    int32_t caretAfter;
  };
  const Case cases[] = {
      {u"ab", 2, u"cdef", u"abcd", 4},  // only what fits is inserted
      {u"abc", 1, u"XY", u"aXYb", 3},   // the text after the caret is kept as far as it fits
      {u"abcd", 4, u"Z", u"abcd", 4},   // a full box takes nothing, and the result is consumed
      {u"", 0, u"名前", u"名前", 2},
  };
  for (const Case& c : cases) {
    setText(c.before);
    caretAfter(c.caret);
    result(c.result);
    TXBeditStep(0, nullptr, nullptr);
    EXPECT_EQ(text(), c.after) << std::string(c.result.begin(), c.result.end());
    EXPECT_EQ(caretOffset(), c.caretAfter);
    EXPECT_EQ(Ime.Composition.length[IME_RESULT], 0);
    EXPECT_EQ(Ime.ImeCompChanged, 1);
  }
}

TEST_F(TextBoxTest, EditingKeysMoveTheCaretAndDelete) {
  struct Case {
    int32_t caret;
    uint32_t repeat;
    std::u16string after;
    int32_t caretAfter;
  };
  const Case cases[] = {
      {2, 1u << 0, u"abcd", 1},    // left
      {2, 1u << 1, u"abcd", 3},    // right
      {0, 1u << 0, u"abcd", 0},    // left at the start
      {2, 1u << 24, u"abd", 2},    // Delete takes the character at the caret
      {2, 1u << 25, u"acd", 1},    // BackSpace the one before it
      {1, 1u << 2, u"abcd", 0},    // up on the first line goes to the start
  };
  for (const Case& c : cases) {
    setText(u"abcd");
    caretAfter(c.caret);
    keys(c.repeat);
    EXPECT_EQ(text(), c.after) << c.repeat;
    EXPECT_EQ(caretOffset(), c.caretAfter) << c.repeat;
  }
  // Nothing moves while the input method is closed or the keys are held off.
  setText(u"abcd");
  caretAfter(2);
  imeOpen = false;
  keys(1u << 25);
  imeOpen = true;
  keys(1u << 25, 0, int32_t(0x80000000u));
  EXPECT_EQ(text(), u"abcd");
}

TEST_F(TextBoxTest, UpAndDownFollowTheWrappedLines) {
  // "あい" fills the first line of 4 columns; "うえ" the second.
  TextBoxes.Layout[0][TXB_LIMIT] = 16;
  setText(u"あいうえ");
  int32_t atEnd = 0;
  IMEposToLineCol(TextBoxes.Caret[0].column, TextBoxes.Caret[0].line, atEnd, 16, 4, true, TXBtext(0), 6);
  int32_t x = -1, y = -1;
  Input.BtnRepeat = 1u << 2;
  Ime.ImeCompChanged = 0;
  TXBeditStep(0, &x, &y);
  EXPECT_EQ(TextBoxes.Caret[0].line, 0);
  EXPECT_EQ(TextBoxes.Caret[0].column, 2);
  EXPECT_EQ(x, 2 * 16 / 2);
  EXPECT_EQ(y, 0);
  Input.BtnRepeat = 1u << 3;
  TXBeditStep(0, &x, &y);
  EXPECT_EQ(TextBoxes.Caret[0].line, 1);
  EXPECT_EQ(y, 20);
}

TEST_F(TextBoxTest, EndKeysByFlagsTheLaterOverriding) {
  struct Case {
    uint32_t pressed;
    int32_t flags, status;
  };
  const Case cases[] = {
      {1u << 26, 0x11, 1},
      {1u << 27, 0x11, 16},
      {1u << 28, 0x11, 0},  // Escape needs its own flag
      {1u << 28, 0x10000000, 0x10000000},
      {(1u << 26) | (1u << 27), 0x11, 16},
      {1u << 27, 0x01, 0},
  };
  for (const Case& c : cases) {
    setText(u"ab");
    EXPECT_EQ(keys(0, c.pressed, c.flags), c.status) << c.pressed << " " << c.flags;
  }
}

TEST_F(TextBoxTest, CompositionMovesTheShownCaretOnly) {
  TextBoxes.Layout[0][TXB_LIMIT] = 16;
  setText(u"ab");
  caretAfter(1);
  const std::u16string seg = u"かな";
  std::memcpy(Ime.Composition.buffer[3], seg.data(), 4);
  Ime.Composition.length[3] = 2;
  int32_t x = 0, y = 0;
  TXBeditStep(0, &x, &y);
  // "a" and "か" fill 3 of the 4 columns: "な" wraps, and the caret shows after it.
  EXPECT_EQ(TextBoxes.DisplayCaret[0].column, 2);
  EXPECT_EQ(TextBoxes.DisplayCaret[0].line, 1);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(TextBoxes.Caret[0].column, 1);
  EXPECT_EQ(text(), u"ab");
  EXPECT_EQ(Ime.ImeCompChanged, 1);
  // The change flag once more: the key that ended the composition does not act.
  Ime.Composition = ImeComposition{};
  Input.BtnPressed = 1u << 27;
  EXPECT_EQ(TXBeditStep(0x10, nullptr, nullptr), 0);
  EXPECT_EQ(Input.BtnPressed, 0u);
  EXPECT_EQ(Ime.ImeCompChanged, 0);
}

// A box draws into its cell's source surface, filled with the key colour first; a box whose
// cell or surface is missing draws nothing.
TEST_F(TextBoxTest, RedrawFillsTheCellsSourceAndSkipsAMissingOne) {
  ASSERT_EQ(DXGLcreateSurf(5, 64, 32, 0), 1);
  std::memset(DXGLlockSurf(5, 1), 0x11, 64 * 32 * 4);
  Cell* cell = SCRallocCell(9);
  ASSERT_NE(cell, nullptr);
  cell->source = 5;
  TextBoxes.Layout[0][TXB_CELL] = 9;
  TextBoxes.Layout[1][TXB_CELL] = 10;  // no such cell
  setText(u"a");
  Ime.ImeRedrawRequest = 1;
  TXBeditStep(0, nullptr, nullptr);
  const uint8_t* px = DXGLlockSurf(5, 1);
  EXPECT_EQ(HOSTreadU32(px + (31 * 64 + 63) * 4), 0xFF00FF00u);
  EXPECT_EQ(Ime.ImeRedrawRequest, 0);
  // The cell's surface gone: nothing to draw into, and nothing breaks.
  DXGLfreeSurf(5);
  Ime.ImeRedrawRequest = 1;
  TXBeditStep(0, nullptr, nullptr);
  EXPECT_EQ(Ime.ImeRedrawRequest, 0);
}

void run(std::initializer_list<ImageOperand> operands) {
  ImageWriter w;
  w.stmt("IMMCtrl", operands);
  TESTrunMain(w);
}

TEST_F(TextBoxTest, IMMCtrlSetsRequestsTextAndCopiesBack) {
  run({Int(-1), Int(0)});
  EXPECT_EQ(Ime.ImeMaxCompLen, 200);
  EXPECT_EQ(Ime.ImeWantOpen, 0);
  run({Int(-1), Int(97), Int(64)});
  run({Int(-1), Int(96), Int(30)});
  EXPECT_EQ(REGget(30), 64);
  // Text in Shift-JIS, kept in UTF-16, copied back as Shift-JIS.
  run({Int(-1), Int(144), Int(1), Str("\x96\xBC\x91\x4F")});  // 名前
  EXPECT_EQ(IMEwideText(TXBtext(1)), u"名前");
  run({Int(-1), Int(145), Int(1)});
  EXPECT_EQ(TextBoxes.CurTextBox, 1);
  EXPECT_EQ(Ime.ImeWantOpen, 1);
  run({Int(-1), Int(148), Int(40), Int(0)});
  char copy[16] = {};
  REGreadText(40, copy, sizeof copy);
  EXPECT_STREQ(copy, "\x96\xBC\x91\x4F");
  // Box and style numbers outside their ranges change nothing; a register outside the table
  // receives nothing.
  run({Int(-1), Int(128), Int(4), Int(9), Int(9)});
  run({Int(-1), Int(129), Int(0), Int(8), Int(1)});
  run({Int(-1), Int(145), Int(7)});
  EXPECT_EQ(TextBoxes.CurTextBox, 1);
  run({Int(-1), Int(96), Int(5000)});
  // The edit step's status lands in the result register.
  Input.BtnPressed = 1u << 26;
  Ime.ImeCompChanged = 0;
  run({Int(50), Int(146), Int(1), Int(51), Int(52)});
  EXPECT_EQ(REGget(50), 1);
  run({Int(-1), Int(255), Int(-1)});
  EXPECT_EQ(TextBoxes.Layout[0][TXB_LIMIT], 0);
}

}  // namespace
