// The engine-drawn text boxes: up to four boxes the player types into, with the input
// method's composition shown at the caret, drawn into the source surfaces of their cells.
#pragma once
#include <cstdint>
#include <string_view>

#include "script/instruction.h"

enum : int32_t {
  TEXT_BOXES = 4,
  TEXT_BOX_WORDS = 16,
  TEXT_BOX_STYLES = 8,
  TEXT_BOX_STYLE_WORDS = 5,
  TEXT_BOX_BYTES = 4096,
  TEXT_BOX_OWN_STYLE = 7,  // the box's own text; styles 0-4 draw the composition segments
};

// Layout words.
enum : int32_t {
  TXB_CELL = 0,
  TXB_LIMIT = 1,
  TXB_COLUMNS = 2,
  TXB_FONT = 3,
  TXB_COLUMN_PIXELS = 4,
  TXB_HEIGHT = 5,
  TXB_CELL_WIDTH = 6,
  TXB_CELL_HEIGHT = 7,
  TXB_RING2_FIRST = 8,
  TXB_RING2_LAST = 9,
  TXB_RING1_FIRST = 10,
  TXB_RING1_LAST = 11,
};

// Status bits of the edit step: the end key pressed.
enum : int32_t { TXB_END_TAB = 1, TXB_END_RETURN = 16, TXB_END_ESCAPE = 0x10000000 };

struct TextCaret {
  int32_t column = 0, line = 0, atEnd = 0;
  bool operator==(const TextCaret&) const = default;
};

struct TextBoxState {
  int32_t Layout[TEXT_BOXES][TEXT_BOX_WORDS] = {};
  int32_t Styles[TEXT_BOXES][TEXT_BOX_STYLES][TEXT_BOX_STYLE_WORDS] = {};
  // Zero-terminated, in the input method's text encoding.
  uint8_t Texts[TEXT_BOXES][TEXT_BOX_BYTES] = {};
  TextCaret Caret[TEXT_BOXES];
  TextCaret DisplayCaret[TEXT_BOXES];
  int32_t CurTextBox = 0;
  void reset() { *this = TextBoxState{}; }
};
extern TextBoxState TextBoxes;

// One tick of editing the current box; writes the caret in pixels where x, y are given and
// returns the end key's status (0 when none fired).
int32_t TXBeditStep(int32_t flags, int32_t* x, int32_t* y);
// The box's text as the box stores it, up to its terminator.
std::string_view TXBtext(int32_t box);
// Sets the box's text from Shift-JIS, the caret at its end.
void TXBsetText(int32_t box, const char* sjis);

void TXTcmdIMMCtrl(ArgCursor* cursor);
