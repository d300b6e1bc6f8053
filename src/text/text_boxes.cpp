// The engine-drawn text boxes and IMMCtrl.
#include "text/text_boxes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/codepage.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/input_state.h"
#include "script/register_file.h"
#include "text/formatted.h"
#include "text/ime_state.h"
#include "text/msg_window.h"
#include "text/text_input.h"

// Keeps the typed text of a few boxes, edits the current one from the input method and the keys,
// and paints the boxes into their cells' source surfaces. A script sets up a box through
// TXTcmdIMMCtrl, makes it current with op 145, then calls op 146 repeatedly, which runs
// TXBeditStep. Each step takes a finished composition, an ongoing one or key presses, updates the
// text and carets in TextBoxes, and redraws if something asks for it. Carets are kept as column
// and line, and become byte offsets only while text is being edited or split.
TextBoxState TextBoxes;

namespace {

TextBoxState& T = TextBoxes;

// Flag bit that keeps TXBeditStep from handling edit and end keys; op 147 passes it for its
// closing step.
constexpr uint32_t kNoKeys = 0x80000000u;
constexpr uint32_t kBoxBackground = 0xFF00FF00u;

// Read afresh on each call. The stored bytes carry no encoding mark, so TextWide has to stay the
// same while a box holds text.
bool wide() { return Ime.TextWide != 0; }
int32_t unitBytes() { return wide() ? 2 : 1; }
bool validBox(int32_t b) { return b >= 0 && b < TEXT_BOXES; }

// A text up to its terminator: a zero unit in UTF-16, a zero byte otherwise.
std::string_view upToTerminator(const uint8_t* bytes, size_t capacity) {
  // In UTF-16 both bytes of a unit must be zero to end the text: 41 00 is a character, so testing
  // single bytes would stop inside it.
  const size_t u = size_t(unitBytes());
  size_t n = 0;
  while (n + u <= capacity && (bytes[n] || (u == 2 && bytes[n + 1]))) n += u;
  return {reinterpret_cast<const char*>(bytes), n};
}

// Layout words come from the script unchecked. The clamp to 0..4094 leaves two bytes of the buffer
// for a terminator in either encoding.
int32_t limitOf(int32_t b) { return std::clamp(T.Layout[b][TXB_LIMIT], 0, TEXT_BOX_BYTES - 2); }

void store(int32_t b, std::string_view text) {
  // The old text is wiped before the copy, so text must not be a view into this same buffer;
  // callers pass a string of their own. The wipe also supplies the terminator, since at most 4094
  // of the 4096 bytes are written.
  std::memset(T.Texts[b], 0, TEXT_BOX_BYTES);
  std::memcpy(T.Texts[b], text.data(), std::min<size_t>(text.size(), TEXT_BOX_BYTES - 2));
}

// Position is a byte offset into text. The limit is a parameter because a text with a composition
// inside it may be longer than the box allows.
TextCaret caretAt(int32_t b, std::string_view text, int32_t position, int32_t limit) {
  TextCaret c;
  IMEposToLineCol(c.column, c.line, c.atEnd, limit, T.Layout[b][TXB_COLUMNS], wide(), text, position);
  return c;
}

int32_t positionOf(int32_t b, std::string_view text, const TextCaret& c) {
  int32_t position = 0, atEnd = 0;
  IMElineColToPos(position, atEnd, limitOf(b), T.Layout[b][TXB_COLUMNS], wide(), text, c.column, c.line);
  // Callers use the offset in substr and erase, so it must lie within the text even when the caret
  // is out of date.
  return std::clamp<int32_t>(position, 0, int32_t(text.size()));
}

// The length counts characters units, so it is scaled to bytes and clamped to the buffer. The view
// points into the live composition buffer and is valid only until that changes.
std::string_view segment(int32_t s) {
  const ImeComposition& comp = Ime.Composition;
  const int32_t bytes = std::clamp<int32_t>(comp.length[s] * unitBytes(), 0, IME_BUFFER_BYTES);
  return {reinterpret_cast<const char*>(comp.buffer[s]), size_t(bytes)};
}

std::string segments() {
  std::string out;
  for (int32_t s = 0; s < 5; ++s) out += segment(s);
  return out;
}

// Appends whole characters of from while the text stays within limit bytes.
void appendWithin(std::string& text, std::string_view from, int32_t limit) {
  for (int32_t at = 0;;) {
    int32_t length = 0, width = 0;
    const int32_t next = IMEnextChar(length, width, wide(), from, at);
    // Stops at the first character that does not fit rather than splitting it: with 4 bytes held
    // and a limit of 5, a two-byte character ends the copy.
    if (length == 0 || int64_t(text.size()) + length > limit) return;
    text.append(from.substr(size_t(at), size_t(length)));
    at = next;
  }
}

void insertResult(int32_t b) {
  ImeComposition& comp = Ime.Composition;
  const std::string text(TXBtext(b));
  const std::string_view result(reinterpret_cast<const char*>(comp.buffer[IME_RESULT]),
                                size_t(std::clamp<int32_t>(comp.length[IME_RESULT], 0, IME_BUFFER_BYTES)));
  std::string filtered;
  IMEfilterChars(filtered, wide(), result);
  const int32_t p = positionOf(b, text, T.Caret[b]);
  std::string out = text.substr(0, size_t(p));
  // The result goes in before the tail, so a full box loses characters from its end. With a limit
  // of 10, 8 bytes of text, the caret at 4 and a 4-byte result, the text grows to 8 and takes 2
  // bytes of the tail; the caret lands at 8.
  appendWithin(out, filtered, limitOf(b));
  const int32_t end = int32_t(out.size());
  appendWithin(out, std::string_view(text).substr(size_t(p)), limitOf(b));
  store(b, out);
  T.Caret[b] = caretAt(b, out, end, limitOf(b));
  // TXBeditStep tests this length first, so leaving it set would insert the same result again on
  // the next step.
  comp.length[IME_RESULT] = 0;
  std::memset(comp.buffer[IME_RESULT], 0, IME_BUFFER_BYTES);
}

// Moves up (-1) or down (+1) a line: character by character until a line beyond at a column
// not past the starting one, or the text's end.
int32_t stepLine(int32_t b, std::string_view text, int32_t p, int32_t direction) {
  const TextCaret from = caretAt(b, text, p, limitOf(b));
  for (;;) {
    int32_t length = 0, width = 0;
    const int32_t next = direction < 0 ? IMEprevChar(length, width, wide(), text, p) : IMEnextChar(length, width, wide(), text, p);
    // No line beyond was found: up on the first line ends at the start of the text, down on the
    // last line at its end.
    if (length == 0) return p;
    p = next;
    const TextCaret c = caretAt(b, text, p, limitOf(b));
    if (direction < 0 && c.line < from.line && c.column <= from.column) return p;
    // Going down, the stop is the first position on a later line at or past the starting column;
    // from column 4 it passes columns 0 and 2 and stops at 4.
    if (direction > 0 && c.line > from.line && c.column >= from.column) return p;
  }
}

// Key editing of the box; true when its text changed.
bool editKeys(int32_t b) {
  std::string text(TXBtext(b));
  int32_t p = positionOf(b, text, T.Caret[b]);
  // The tests below are independent, so keys held together act in turn within one step, each from
  // the position the last one left.
  const uint32_t repeat = Input.BtnRepeat;
  bool changed = false;
  int32_t length = 0, width = 0;
  if (repeat & (1u << 0)) p = IMEprevChar(length, width, wide(), text, p);
  if (repeat & (1u << 1)) p = IMEnextChar(length, width, wide(), text, p);
  if (repeat & (1u << 2)) p = stepLine(b, text, p, -1);
  if (repeat & (1u << 3)) p = stepLine(b, text, p, +1);
  // Bit 24 erases the character after the caret, which stays put; bit 25 erases the one before it
  // and moves the caret back to where that began.
  if (repeat & (1u << 24)) {
    IMEnextChar(length, width, wide(), text, p);
    if (length > 0) {
      text.erase(size_t(p), size_t(length));
      changed = true;
    }
  }
  if (repeat & (1u << 25)) {
    const int32_t before = IMEprevChar(length, width, wide(), text, p);
    if (length > 0) {
      text.erase(size_t(before), size_t(length));
      p = before;
      changed = true;
    }
  }
  if (changed) store(b, text);
  // Recomputed even when the text is unchanged. A plain move is not reported in the return value;
  // TXBeditStep notices it by comparing the two carets.
  T.Caret[b] = caretAt(b, text, p, limitOf(b));
  return changed;
}

// The permission bits in flags have the same values as the statuses returned. Each match
// overwrites the last, so with several keys pressed escape wins over return, and return over tab.
int32_t endKeys(int32_t flags) {
  const uint32_t pressed = Input.BtnPressed;
  int32_t status = 0;
  if ((pressed & (1u << 26)) && (flags & 1)) status = TXB_END_TAB;
  if ((pressed & (1u << 27)) && (flags & 0x10)) status = TXB_END_RETURN;
  if ((pressed & (1u << 28)) && (flags & 0x10000000)) status = TXB_END_ESCAPE;
  return status;
}

void drawRun(int32_t b, int32_t surface, std::string_view run, int32_t style, int32_t column, int32_t line) {
  if (run.empty()) return;
  const int32_t* L = T.Layout[b];
  const int32_t* S = T.Styles[b][style];
  TextBox box;
  box.surface = surface;
  box.textX = box.textY = 0;
  // Columns are half a cell wide: with a cell width of 24, column 3 starts at pixel 36.
  box.x = int32_t(int64_t(column) * L[TXB_CELL_WIDTH] / 2);
  box.y = int32_t(int64_t(line) * L[TXB_CELL_HEIGHT]);
  box.width = int32_t(std::clamp<int64_t>(int64_t(L[TXB_COLUMN_PIXELS]) * L[TXB_COLUMNS], INT32_MIN, INT32_MAX));
  box.height = L[TXB_HEIGHT];
  box.trimmed = 0;
  box.font = L[TXB_FONT];
  box.cellWidth = L[TXB_CELL_WIDTH];
  box.cellHeight = L[TXB_CELL_HEIGHT];
  box.smooth = TXTscaleLock() ? 0 : 1;
  box.colour = S[0];
  box.backColour = S[1];
  // A negative colour means no outline. S[3] with the first ring range takes precedence over S[2]
  // with the second.
  if (S[3] >= 0) {
    box.ringFirst = L[TXB_RING1_FIRST];
    box.ringLast = L[TXB_RING1_LAST];
    box.outlineColour = S[3];
  } else if (S[2] >= 0) {
    box.ringFirst = L[TXB_RING2_FIRST];
    box.ringLast = L[TXB_RING2_LAST];
    box.outlineColour = S[2];
  } else {
    box.ringFirst = box.ringLast = box.outlineColour = -1;
  }
  std::string escaped;
  // Escaping is done last, on the finished run, so that drawPieces measures and cuts the plain
  // text.
  IMEescapeText(escaped, wide(), run);
  if (wide()) {
    const std::u16string text = IMEwideText(escaped);
    TXTprintSurfaceW(box, u"%s", text.c_str());
  } else {
    TXTprintSurfaceA(box, "%s", escaped.c_str());
  }
}

// The view is borrowed and must outlive the drawPieces call; style indexes the box's Styles.
struct Piece {
  std::string_view text;
  int32_t style;
};

// Lays the pieces out from column 0 of line 0, wrapping before a character that would pass
// the line width, and draws each piece's runs line by line.
void drawPieces(int32_t b, int32_t surface, const Piece* pieces, int32_t count) {
  const int32_t wrap = T.Layout[b][TXB_COLUMNS];
  // Column and line carry over from piece to piece, so a composition continues in mid-line where
  // the text before it stopped.
  int32_t column = 0, line = 0;
  for (int32_t i = 0; i < count; ++i) {
    const std::string_view text = pieces[i].text;
    int32_t runStart = 0, runColumn = column, runLine = line;
    for (int32_t at = 0; at < int32_t(text.size());) {
      int32_t length = 0, width = 0;
      const int32_t next = IMEnextChar(length, width, wide(), text, at);
      if (length == 0) break;
      // With 5 columns and two-column characters, the third would reach 6, so the first two are
      // drawn and it starts the next line. The column > 0 test keeps a character wider than the
      // line from leaving an empty line above it.
      if (column > 0 && column + width > wrap) {
        drawRun(b, surface, text.substr(size_t(runStart), size_t(at - runStart)), pieces[i].style, runColumn, runLine);
        ++line;
        column = 0;
        runStart = at;
        runColumn = column;
        runLine = line;
      }
      column += width;
      at = next;
    }
    drawRun(b, surface, text.substr(size_t(runStart)), pieces[i].style, runColumn, runLine);
  }
}

void redraw() {
  for (int32_t b = 0; b < TEXT_BOXES; ++b) {
    const Cell* cell = T.Layout[b][TXB_CELL] > 0 ? SCRcell(T.Layout[b][TXB_CELL]) : nullptr;
    // A box without its cell or its cell's source surface draws nothing.
    if (!cell || cell->source < 0 || cell->source > 999 || !DXGLsurf(cell->source)) continue;
    const Surface* s = DXGLsurf(cell->source);
    const Rect all{0, 0, s->width, s->height};
    DXGLfillRect(cell->source, &all, kBoxBackground);
    const std::string_view text = TXBtext(b);
    if (b != T.CurTextBox) {
      const Piece own{text, TEXT_BOX_OWN_STYLE};
      drawPieces(b, cell->source, &own, 1);
      continue;
    }
    // The split uses Caret, not DisplayCaret, which may already stand after the composition. The
    // five segments go between the two halves without being stored in the text.
    const size_t p = size_t(positionOf(b, text, T.Caret[b]));
    const Piece pieces[7] = {{text.substr(0, p), TEXT_BOX_OWN_STYLE}, {segment(0), 0}, {segment(1), 1},
                             {segment(2), 2}, {segment(3), 3}, {segment(4), 4}, {text.substr(p), TEXT_BOX_OWN_STYLE}};
    drawPieces(b, cell->source, pieces, 7);
  }
  Ime.ImeRedrawRequest = 0;
}

// Out-of-range numbers are ignored, which lets -1 stand for no register.
void setReg(int32_t reg, int32_t value) {
  if (reg >= 0 && reg < REG_COUNT) REGset(reg, value);
}

// The box text or a segment as Shift-JIS, cut on a character to 1023 bytes.
std::string ansiCopy(std::string_view text) {
  std::string ansi = wide() ? HOSTutf16ToSjis(IMEwideText(text)) : std::string(text);
  HOSTcutSjis(ansi, 1023);
  return ansi;
}

// Only raises the request; the painting happens in the next TXBeditStep, and redraw clears it.
void redrawAll() {
  Ime.ImeRedrawRequest = 1;
}

}  // namespace

// The view looks into the box's own buffer, so copy it before calling store on that box.
std::string_view TXBtext(int32_t box) {
  if (!validBox(box)) return {};
  return upToTerminator(T.Texts[box], TEXT_BOX_BYTES - 2);
}

void TXBsetText(int32_t box, const char* sjis) {
  if (!validBox(box)) return;
  std::string text = sjis ? sjis : "";
  if (wide()) {
    std::u16string units = HOSTsjisToUtf16(text);
    // 2047 units are 4094 bytes, the same room the Shift-JIS branch allows.
    HOSTcutUtf16(units, 2047);
    text = IMEwideBytes(units);
  } else {
    HOSTcutSjis(text, TEXT_BOX_BYTES - 2);
  }
  store(box, text);
  const std::string_view stored = TXBtext(box);
  T.Caret[box] = caretAt(box, stored, int32_t(stored.size()), limitOf(box));
  T.DisplayCaret[box] = T.Caret[box];
  redrawAll();
}

// One source of input is handled per step, in the order result, composition, closing of the
// composition, keys. Keys therefore do nothing to the text while the input method is busy.
int32_t TXBeditStep(int32_t flags, int32_t* xOut, int32_t* yOut) {
  const int32_t b = T.CurTextBox;
  if (!validBox(b)) return 0;
  bool draw = false;
  bool composing = false;
  int32_t status = 0;
  if (Ime.Composition.length[IME_RESULT] >= 1) {
    insertResult(b);
    draw = true;
    Ime.ImeCompChanged = 1;
  } else if (const std::string segs = segments(); !segs.empty()) {
    composing = true;
    const std::string_view text = TXBtext(b);
    const size_t p = size_t(positionOf(b, text, T.Caret[b]));
    const std::string shown = std::string(text.substr(0, p)) + segs + std::string(text.substr(p));
    // The limit is raised by the size of the segments, as they are shown but not yet part of the
    // text.
    const TextCaret c = caretAt(b, shown, int32_t(p + segs.size()), limitOf(b) + int32_t(segs.size()));
    if (c != T.DisplayCaret[b]) draw = true;
    T.DisplayCaret[b] = c;
    Ime.ImeCompChanged = 1;
  } else if (Ime.ImeCompChanged) {
    // The key that closed the input method does not also act on the box.
    Input.BtnPressed = Input.BtnReleased = Input.BtnRepeat = Input.BtnRepeatSlow = 0;
    // Cleared here so that just one step's keys are dropped.
    Ime.ImeCompChanged = 0;
  } else if (TXTimeIsOpen() && !(uint32_t(flags) & kNoKeys)) {
    if (editKeys(b)) draw = true;
    status = endKeys(flags);
    if (status) draw = true;
  }
  // Brings the shown caret back to the text caret after a key move, an insertion or an abandoned
  // composition, and the redraw wipes any segments still on the surface.
  if (!composing && T.DisplayCaret[b] != T.Caret[b]) {
    T.DisplayCaret[b] = T.Caret[b];
    draw = true;
  }
  if (draw || Ime.ImeRedrawRequest) redraw();
  const TextCaret& c = T.DisplayCaret[b];
  const int32_t x = int32_t(int64_t(c.column) * T.Layout[b][TXB_CELL_WIDTH] / 2);
  const int32_t y = int32_t(int64_t(c.line) * T.Layout[b][TXB_CELL_HEIGHT]);
  if (xOut) *xOut = x;
  if (yOut) *yOut = y;
  // The candidate window follows the caret on the screen.
  if (const Cell* cell = T.Layout[b][TXB_CELL] > 0 ? SCRcell(T.Layout[b][TXB_CELL]) : nullptr) {
    Ime.CaretX = cell->x + x;
    Ime.CaretY = cell->y + y;
    Ime.CaretHeight = T.Layout[b][TXB_CELL_HEIGHT];
  }
  return status;
}

void TXTcmdIMMCtrl(ArgCursor* cursor) {
  int32_t resultReg = -1, op = -1;
  SCRreadArgs(cursor, resultReg, op);
  int32_t a[16] = {};
  char text[1024] = {};
  int32_t count = 0;
  if (op == 144) {
    SCRreadArgs(cursor, a[0], SCRtext(text));
  } else {
    if (op == 255) a[0] = -1;
    while (SCRargsLeft(cursor) > 0 && count < 16) SCRreadArg(cursor, a[count++]);
  }
  // Arguments are consumed before the replay guard returns, so the cursor has moved past the
  // command in either case.
  SCRskipRest(cursor);
  if (SCRreplayGuard()) return;

  int32_t result = 0;
  int32_t* word = nullptr;
  // Ops come in pairs: the even one reads the setting into register a[0], the odd one stores a[0].
  // Both 32 and 33 select ImeWantOpen; 33 sets it.
  switch (op & ~1) {
    case 16: word = &Ime.ImeWantEnable; break;
    case 32: word = &Ime.ImeWantOpen; break;
    case 48: word = &Ime.ImeWantCapture; break;
    case 64: word = &Ime.ImeWantConvMode; break;
    case 80: word = &Ime.ImeWantSentenceMode; break;
    case 96: word = &Ime.ImeMaxCompLen; break;
    default: break;
  }
  if (word) {
    if (op & 1) *word = a[0];
    else setReg(a[0], *word);
  }
  switch (op) {
    case 0:
      Ime.ImeWantEnable = Ime.ImeWantOpen = Ime.ImeWantCapture = 0;
      Ime.ImeWantConvMode = Ime.ImeWantSentenceMode = 0;
      Ime.ImeMaxCompLen = 200;
      break;
    case 128:
      // Fills layout words 0 to 12 from a[1] to a[13]; arguments the script left out arrive as 0.
      if (validBox(a[0])) std::copy(a + 1, a + 14, T.Layout[a[0]]);
      break;
    case 129:
      if (validBox(a[0]) && a[1] >= 0 && a[1] < TEXT_BOX_STYLES) std::copy(a + 2, a + 7, T.Styles[a[0]][a[1]]);
      break;
    case 144:
      TXBsetText(a[0], text);
      break;
    case 145:
      if (!validBox(a[0])) break;
      T.CurTextBox = a[0];
      Ime.ImeWantOpen = 1;
      redrawAll();
      // Makes the next step without a composition drop its keys, so the press that led here does
      // not also edit the box.
      Ime.ImeCompChanged = 1;
      break;
    case 146: {
      int32_t x = 0, y = 0;
      result = TXBeditStep(a[0], &x, &y);
      setReg(a[1], x);
      setReg(a[2], y);
      break;
    }
    case 147:
      // A last step without keys still inserts a result that is waiting, before the input method
      // is asked to close.
      TXBeditStep(int32_t(kNoKeys), nullptr, nullptr);
      Ime.ImeWantOpen = 0;
      redrawAll();
      Ime.ImeCompChanged = 1;
      break;
    case 148: {
      if (a[0] < 0 || a[0] >= REG_COUNT) break;
      // Values 1 to 5 pick composition segments 0 to 4; others give the current box's text.
      const std::string copy = ansiCopy(a[1] >= 1 && a[1] <= 5 ? segment(a[1] - 1) : TXBtext(T.CurTextBox));
      REGwriteText(a[0], copy.c_str());
      break;
    }
    case 255:
      for (int32_t b = 0; b < TEXT_BOXES; ++b) {
        // A negative number clears every box, and is the default when no argument is given. Texts
        // and carets stay, but with layout word TXB_CELL at 0 a box is no longer drawn.
        if (a[0] >= 0 && a[0] != b) continue;
        std::fill(std::begin(T.Layout[b]), std::end(T.Layout[b]), 0);
        for (auto& style : T.Styles[b]) std::fill(std::begin(style), std::end(style), 0);
      }
      break;
    default:
      break;
  }
  setReg(resultReg, result);
}
