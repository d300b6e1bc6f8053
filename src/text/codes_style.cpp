// Text codes: colour, shadow, font and ruby.
#include <cstring>
#include <string>

#include "host/codepage.h"
#include "script/command_api.h"
#include "text/characters.h"
#include "text/msg_window.h"
#include "text/renderer.h"
#include "text/text_codes.h"

namespace {

// Runs the codes that set colours, shadow rings, fonts and sizes, and draws text with ruby above
// it. The window holds a current set, used for drawing, and a default set, copied back on a page
// clear; codes differ in whether they write one or both, which decides how long a change lasts.
// Many handlers seed their locals from the window before reading, so an operand the read leaves
// alone keeps the seeded value. Ruby drawing borrows the window's normal text fields and puts them
// back afterwards.
MsgWindow& window() {
  TXTbeginCode();
  return *TXTwindow();
}

// The colour, font and four sizes of \ms, \msr, \md and \mdr.
struct FontFields {
  int32_t colour, font, glyphWidth, glyphHeight, cellWidth, cellHeight;
};

void readFontFields(ArgCursor* cursor, FontFields& f) {
  SCRreadArgs(cursor, f.colour, f.font, f.glyphWidth, f.glyphHeight, f.cellWidth, f.cellHeight);
}

// Any negative value selects the default; 0 is a real colour number and is kept.
int32_t orDefault(int32_t v, int32_t def) { return v < 0 ? def : v; }

// \ms and \msr: colour, font and four sizes into the current fields.
void setCurrent(ArgCursor* cursor, int32_t& colour, int32_t& font, int32_t* sizes) {
  FontFields v{colour, font, sizes[0], sizes[1], sizes[2], sizes[3]};
  readFontFields(cursor, v);
  // A negative colour keeps the current one here, rather than going back to the default.
  if (v.colour >= 0) colour = v.colour;
  // The font is resolved first because the four size lookups depend on the resolved number.
  font = TXTresolveFont(v.font);
  sizes[0] = TXTrowWidth(font, v.glyphWidth);
  sizes[1] = TXTrowHeight(font, v.glyphHeight);
  sizes[2] = TXTrowWidth(font, v.cellWidth);
  sizes[3] = TXTrowHeight(font, v.cellHeight);
}

}  // namespace

void TXTcodeShadow(ArgCursor* cursor) {
  MsgWindow& w = window();
  int32_t colour = 0, ringFirst = 0, ringLast = 0;
  SCRreadArgs(cursor, colour, ringFirst, ringLast);
  // Colour slot 2 and the ring range go into both sets, so the shadow survives a page clear.
  w.defColours[2] = w.colours[2] = colour;
  w.defRingFirst = w.ringFirst = ringFirst;
  w.defRingLast = w.ringLast = ringLast;
}

void TXTcodeShadowR(ArgCursor* cursor) {
  MsgWindow& w = window();
  int32_t colour = 0, ringFirst = 0, ringLast = 0;
  SCRreadArgs(cursor, colour, ringFirst, ringLast);
  w.defRubyColours[2] = w.rubyColours[2] = colour;
  w.defRubyRingFirst = w.rubyRingFirst = ringFirst;
  w.defRubyRingLast = w.rubyRingLast = ringLast;
}

void TXTcodeFontCol(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t index = -1, colours[TEXT_COLOR_TABLES] = {};
  SCRreadArgs(cursor, index);
  // One operand is read for each colour table, and all are read before the index is checked, so a
  // bad index still uses up its operands.
  for (int32_t& c : colours) SCRreadArg(cursor, c);
  if (index < 0 || index >= TEXT_COLORS) return;
  for (int32_t t = 0; t < TEXT_COLOR_TABLES; ++t)
    Text.TextColorTables[t][index] = static_cast<uint32_t>(colours[t]);
}

void TXTcodeCol(ArgCursor* cursor) {
  MsgWindow& w = window();
  int32_t text = w.colours[0], ruby = w.rubyColours[0];
  SCRreadArgs(cursor, text, ruby);
  // Only the current colours change, so a page clear undoes this code.
  w.colours[0] = orDefault(text, w.defColours[0]);
  w.rubyColours[0] = orDefault(ruby, w.defRubyColours[0]);
}

void TXTcodeColS(ArgCursor* cursor) {
  MsgWindow& w = window();
  int32_t text = w.colours[0], outline = w.colours[2];
  SCRreadArgs(cursor, text, outline);
  // Ruby is seeded with the text values just read: if the second read finds nothing, text 5 and
  // outline 7 give ruby 5 and 7 too. A negative value still falls back to ruby's own defaults.
  int32_t ruby = text, rubyOutline = outline;
  SCRreadArgs(cursor, ruby, rubyOutline);
  w.colours[0] = orDefault(text, w.defColours[0]);
  w.colours[2] = orDefault(outline, w.defColours[2]);
  w.rubyColours[0] = orDefault(ruby, w.defRubyColours[0]);
  w.rubyColours[2] = orDefault(rubyOutline, w.defRubyColours[2]);
}

void TXTcodeColF(ArgCursor* cursor) {
  MsgWindow& w = window();
  int32_t mask = 0;
  SCRreadArgs(cursor, mask);
  const uint32_t m = static_cast<uint32_t>(mask);
  // Bits 0 to 4 pick text colours and bits 8 to 12 ruby colours, with one operand for each set
  // bit. The two kinds alternate by slot: mask 0x105 reads text 0, ruby 0, then text 2.
  for (int32_t i = 0; i < 5; ++i) {
    if (m & (1u << i)) {
      int32_t v = w.defColours[i];
      SCRreadArg(cursor, v);
      // Here -1 is stored as a value of its own; only numbers below -1 select the default.
      const int32_t value = v >= -1 ? v : w.defColours[i];
      // Bit 0x80 protects the default and bit 0x40 the current colour; 0x8000 and 0x4000 do the
      // same for ruby. With none of them set, both sets change.
      if (!(m & 0x80)) w.defColours[i] = value;
      if (!(m & 0x40)) w.colours[i] = value;
    }
    if (m & (1u << (8 + i))) {
      int32_t v = w.defRubyColours[i];
      SCRreadArg(cursor, v);
      const int32_t value = v >= -1 ? v : w.defRubyColours[i];
      if (!(m & 0x8000)) w.defRubyColours[i] = value;
      if (!(m & 0x4000)) w.rubyColours[i] = value;
    }
  }
}

void TXTcodeMs(ArgCursor* cursor) {
  MsgWindow& w = window();
  // The order must match setCurrent, which takes glyph width, glyph height, cell width and cell
  // height by index.
  int32_t sizes[4] = {w.glyphWidth, w.glyphHeight, w.cellWidth, w.cellHeight};
  setCurrent(cursor, w.colours[0], w.font, sizes);
  w.glyphWidth = sizes[0], w.glyphHeight = sizes[1], w.cellWidth = sizes[2], w.cellHeight = sizes[3];
}

void TXTcodeMsr(ArgCursor* cursor) {
  MsgWindow& w = window();
  int32_t sizes[4] = {w.rubyGlyphWidth, w.rubyGlyphHeight, w.rubyCellWidth, w.rubyCellHeight};
  setCurrent(cursor, w.rubyColours[0], w.rubyFont, sizes);
  w.rubyGlyphWidth = sizes[0], w.rubyGlyphHeight = sizes[1], w.rubyCellWidth = sizes[2], w.rubyCellHeight = sizes[3];
}

void TXTcodeMd(ArgCursor* cursor) {
  MsgWindow& w = window();
  // The seeds are the current values, not the defaults, so values set earlier by \ms can become
  // defaults here.
  FontFields v{w.colours[0], w.font, w.glyphWidth, w.glyphHeight, w.cellWidth, w.cellHeight};
  readFontFields(cursor, v);
  const int32_t speaker = TXTspeaker();
  const int32_t nameColour = TXTcharacterColour(speaker, CHRCOL_NAME);
  // A negative colour is replaced by the speaker's name colour when that is 0 or more; otherwise
  // the operand is stored as it is.
  w.defColours[0] = v.colour < 0 && nameColour >= 0 ? nameColour : v.colour;
  const int32_t outline = TXTcharacterColour(speaker, CHRCOL_NAME_OUTLINE);
  if (outline >= 0) w.defColours[2] = w.colours[2] = outline;
  // The defaults keep the font and sizes as read, while the current fields get the resolved ones.
  // A page clear can then resolve them again from the same defaults.
  w.defFont = v.font;
  w.defGlyphWidth = v.glyphWidth, w.defGlyphHeight = v.glyphHeight;
  w.defCellWidth = v.cellWidth, w.defCellHeight = v.cellHeight;
  w.colours[0] = w.defColours[0];
  w.font = TXTresolveFont(w.defFont);
  w.glyphWidth = TXTrowWidth(w.font, w.defGlyphWidth);
  w.glyphHeight = TXTrowHeight(w.font, w.defGlyphHeight);
  w.cellWidth = TXTrowWidth(w.font, w.defCellWidth);
  w.cellHeight = TXTrowHeight(w.font, w.defCellHeight);
}

void TXTcodeMdr(ArgCursor* cursor) {
  MsgWindow& w = window();
  FontFields v{w.rubyColours[0],  w.rubyFont,      w.rubyGlyphWidth,
               w.rubyGlyphHeight, w.rubyCellWidth, w.rubyCellHeight};
  readFontFields(cursor, v);
  if (v.colour >= 0) w.defRubyColours[0] = v.colour;
  w.defRubyFont = v.font;
  w.defRubyGlyphWidth = v.glyphWidth, w.defRubyGlyphHeight = v.glyphHeight;
  w.defRubyCellWidth = v.cellWidth, w.defRubyCellHeight = v.cellHeight;
  w.rubyColours[0] = w.defRubyColours[0];
  w.rubyFont = TXTresolveFont(w.defRubyFont);
  w.rubyGlyphWidth = TXTrowWidth(w.rubyFont, w.defRubyGlyphWidth);
  w.rubyGlyphHeight = TXTrowHeight(w.rubyFont, w.defRubyGlyphHeight);
  w.rubyCellWidth = TXTrowWidth(w.rubyFont, w.defRubyCellWidth);
  w.rubyCellHeight = TXTrowHeight(w.rubyFont, w.defRubyCellHeight);
}

void TXTcodeM(ArgCursor* cursor) {
  MsgWindow& w = window();
  int32_t colour = w.colours[0], font = w.font;
  SCRreadArgs(cursor, colour, font);
  if (colour >= 0) w.colours[0] = colour;
  w.font = TXTresolveFont(font);
  // Passing 0 as the size leaves the cell size to the font's row. The glyph sizes are not touched.
  w.cellWidth = TXTrowWidth(w.font, 0);
  w.cellHeight = TXTrowHeight(w.font, 0);
}

void TXTcodeMr(ArgCursor* cursor) {
  MsgWindow& w = window();
  int32_t colour = w.rubyColours[0], font = w.rubyFont;
  SCRreadArgs(cursor, colour, font);
  if (colour >= 0) w.rubyColours[0] = colour;
  w.rubyFont = TXTresolveFont(font);
  w.rubyCellWidth = TXTrowWidth(w.rubyFont, 0);
  w.rubyCellHeight = TXTrowHeight(w.rubyFont, 0);
}

void TXTdrawRuby(const char* base, const char* ruby) {
  MsgWindow* pw = TXTwindow();
  if (!pw) return;
  MsgWindow& w = *pw;
  const int32_t s = TXTscale();
  const TextMeasure mb = TXTmeasure(base, w.cellWidth, s);
  const TextMeasure mr = TXTmeasure(ruby, w.rubyCellWidth, s);
  const RubyLayout l = TXTrubyLayout(mb, w.cellWidth, mr, w.rubyCellWidth, s);
  // A full copy is taken before any field is borrowed; both positions below are worked out from
  // it, so drawing the ruby cannot shift the base text.
  const MsgWindow saved = w;
  w.cursorX = saved.cursorX + l.rubyOffset;
  // Ruby sits one ruby row above the text: cursorY 100, row height 12 and scale 2 put it at 76.
  w.cursorY = static_cast<int32_t>(int64_t(saved.cursorY) - int64_t(TXTrowHeight(w.rubyFont, 0)) * s);
  w.font = w.rubyFont;
  w.glyphWidth = w.rubyGlyphWidth;
  w.glyphHeight = w.rubyGlyphHeight;
  w.cellHeight = w.rubyCellHeight;
  w.cellWidth = l.rubyAdvance;
  // Only slots 0 to 2 are borrowed, and the same three are restored below.
  for (int i = 0; i < 3; ++i) w.colours[i] = w.rubyColours[i];
  w.ringFirst = w.rubyRingFirst;
  w.ringLast = w.rubyRingLast;
  TXTdrawText(ruby);
  w.cursorX = saved.cursorX + l.baseOffset;
  w.cursorY = saved.cursorY;
  w.font = saved.font;
  w.glyphWidth = saved.glyphWidth;
  w.glyphHeight = saved.glyphHeight;
  w.cellHeight = saved.cellHeight;
  for (int i = 0; i < 3; ++i) w.colours[i] = saved.colours[i];
  w.ringFirst = saved.ringFirst;
  w.ringLast = saved.ringLast;
  // The base text may need wider spacing under long ruby, so the real cell width comes back only
  // after it is drawn.
  w.cellWidth = l.baseAdvance;
  TXTdrawText(base);
  // The next text starts after the wider of the two: base 40 and ruby 60 move the cursor by 60.
  w.cursorX = saved.cursorX + (mb.width > mr.width ? mb.width : mr.width);
  w.cellWidth = saved.cellWidth;
  TXTtouchCell();
}

void TXTcodeR(ArgCursor* cursor) {
  TXTbeginCode();
  char base[1024] = {}, ruby[1024] = {};
  SCRreadArgs(cursor, SCRtext(base), SCRtext(ruby));
  TXTdrawRuby(base, ruby);
}

void TXTcodeRA(ArgCursor* cursor) {
  MsgWindow& w = window();
  char sign[1024] = {};
  SCRreadArgs(cursor, SCRtext(sign));
  // Clearing first removes the trail byte of an earlier two-byte sign; an empty operand leaves no
  // sign at all.
  std::memset(w.emphasisSign, 0, sizeof w.emphasisSign);
  // The sign is the first character only: a lead byte keeps its trail byte.
  const int32_t len = sign[0] == 0 ? 0 : (HOSTisLeadByte(uint8_t(sign[0])) && sign[1] ? 2 : 1);
  std::memcpy(w.emphasisSign, sign, size_t(len));
}

void TXTcodeNoEffect(ArgCursor* cursor) {
  // The operands are passed over and nothing in the window is set here.
  TXTbeginCode();
  SCRskipRest(cursor);
}
