// Text renderer: Shift-JIS runs glyph by glyph into the window cell's surface, with outline
// rings, background boxes, emphasis signs and picture glyphs; names with their readings as ruby.
#include "text/renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "host/codepage.h"
#include "host/fonts.h"
#include "host/saturate.h"
#include "render/cell_draw.h"
#include "render/compositor.h"
#include "script/cells.h"
#include "text/text_input.h"
#include "text/characters.h"
#include "text/font_ctrl.h"
#include "text/fonts.h"
#include "text/msg_window.h"

namespace {

// Draws message text, names with readings and picture glyphs into the surface of the current
// window's cell. TXTdrawText gathers what a run needs in a RunContext, calls drawRun once per ring
// offset for the outline and once more for the text, and widens the text extents in Text. drawRun
// splits the bytes with TXTnextChar and advances the window cursor. TXTdrawNameRuby sets window
// fields for the name and its reading, draws both through TXTdrawText and then puts the record
// back. Cursor positions are in scaled pixels, the extents in unscaled ones.
constexpr std::array<RingOffset, RING_OFFSETS> makeRings() {
  std::array<RingOffset, RING_OFFSETS> out{};
  int32_t i = 0;
  // Radius r adds the 8r edge points of a square, from the lower right corner up, left, down and
  // back right, each once. The rings hold 8, 16, 24 and 32 points and so start at indices 0, 8, 24
  // and 48; ringFirst 0 with ringLast 7 gives a one-pixel outline at scale 1.
  for (int32_t r = 1; r <= 4; ++r) {
    for (int32_t y = r; y >= -r; --y) out[i++] = {r, y};
    for (int32_t x = r - 1; x >= -r; --x) out[i++] = {x, -r};
    for (int32_t y = -r + 1; y <= r; ++y) out[i++] = {-r, y};
    for (int32_t x = -r + 1; x <= r - 1; ++x) out[i++] = {x, r};
  }
  return out;
}
constexpr std::array<RingOffset, RING_OFFSETS> kRings = makeRings();

// Both rectangles of the window-independent text extents move alike.
void eachRects(void (*apply)(TextRects&, int32_t, int32_t, int32_t), int32_t a, int32_t b, int32_t c) {
  apply(Text.MsgTextRect, a, b, c);
  apply(Text.PageTextRect, a, b, c);
}

const FontNumberEntry* fontEntry(int32_t font) {
  return font >= 0 && font < FONT_NUMBERS ? &Text.FontNumberMap[font] : nullptr;
}

const HostFont* fontOf(int32_t font, int32_t scale) {
  const FontNumberEntry* e = fontEntry(font);
  return e ? FNTfont(e->slot, e->size, scale == TXT_SCALE_SMOOTH) : nullptr;
}

struct RunContext {
  MsgWindow* w;
  Cell* cell;
  int32_t surface;
  HostPixels target;
  int32_t scale;
  const HostFont* font;
  const HostFont* emphasisFont;
  int32_t emphasisW, emphasisH;
  int32_t glyphSlot, glyphSize;
};

// The index -1 means no box. In a window with rings the text pass gets none either, since a box
// drawn then would cover the outline.
std::optional<uint32_t> background(int32_t index, bool outlinePass, bool opaque) {
  if (index == -1 || !(outlinePass || opaque)) return std::nullopt;
  return TXTcolour(index);
}

// One pass of the run from (x, y) in surface pixels; advances the window cursor as it goes.
void drawRun(RunContext& rc, const char* text, int32_t x, int32_t y, bool outlinePass, bool opaque) {
  MsgWindow& w = *rc.w;
  const uint32_t colour = TXTcolour(w.colours[outlinePass ? 2 : 0]);
  const size_t signLength = strnlen(w.emphasisSign, sizeof w.emphasisSign);
  for (const char* p = text; *p;) {
    const TextChar ch = TXTnextChar(p, rc.glyphSlot, rc.glyphSize);
    if (ch.length == 0) break;
    const int32_t step = TXTadvancePixels(w.cellWidth, ch.advance, rc.scale);
    if (signLength) {
      const int32_t ex = HOSTsat32(int64_t(x) + (int64_t(step) - rc.emphasisW) / 2);
      HOSTdrawGlyph(rc.emphasisFont, rc.target, ex, HOSTsat32(int64_t(y) - rc.emphasisH),
                    std::string_view(w.emphasisSign, signLength), TXTcolour(w.rubyColours[outlinePass ? 2 : 0]),
                    background(w.rubyColours[1], outlinePass, opaque));
    }
    if (ch.glyph >= 0) {
      TXTdrawPictGlyph(rc.surface, x, y, ch.glyph, rc.glyphSlot, rc.glyphSize, outlinePass,
                       rc.scale == TXT_SCALE_SMOOTH, colour);
    } else {
      HOSTdrawGlyph(rc.font, rc.target, x, y, std::string_view(ch.drawn, size_t(ch.drawnLength)), colour,
                    background(w.colours[1], outlinePass, opaque));
    }
    x = HOSTsat32(int64_t(x) + step);
    w.cursorX = HOSTsat32(int64_t(w.cursorX) + step);
    w.column = HOSTsat32(int64_t(w.column) + ch.advance);
    p += ch.length;
  }
}

}  // namespace

// The twenty R entries copy all 80 ring points, so a change to the radii in makeRings must also
// change this list and RING_OFFSETS.
const RingOffset RingOffsets[RING_OFFSETS] = {
#define R(i) kRings[i], kRings[i + 1], kRings[i + 2], kRings[i + 3]
    R(0),  R(4),  R(8),  R(12), R(16), R(20), R(24), R(28), R(32), R(36),
    R(40), R(44), R(48), R(52), R(56), R(60), R(64), R(68), R(72), R(76),
#undef R
};

// The advance counts half cells. An odd product is rounded up before scaling: a cellWidth of 15
// and an advance of 1 give (15 + 1) / 2 = 8, or 16 at scale 2.
int32_t TXTadvancePixels(int32_t cellWidth, int32_t advance, int32_t scale) {
  return HOSTsat32((int64_t(cellWidth) * advance + 1) / 2 * scale);
}

// length is what the caller skips in the text; drawn and drawnLength are what appears. The lengths
// must agree with TXTcharLength, which cuts the pieces MsgOut passes to TXTdrawText, or a pair
// could be split.
TextChar TXTnextChar(const char* text, int32_t slot, int32_t size) {
  TextChar ch;
  if (!text || !text[0]) return ch;
  const uint8_t b = uint8_t(text[0]);
  // A pair whose second byte is the terminator is drawn as the first byte alone.
  if ((b == '#' || b == '\\') && text[1]) {
    ch.length = 2;
    ch.drawn = text + 1;
    ch.drawnLength = 1;
    ch.advance = 1;
    if (b == '#') {
      ch.glyph = TXTfindPictGlyph(text + 1, slot, size);
      if (ch.glyph >= 0) ch.advance = Glyphs.PictGlyphTable[ch.glyph].advance;
    }
    return ch;
  }
  ch.drawn = text;
  if (HOSTisLeadByte(b) && text[1]) {
    ch.length = ch.drawnLength = 2;
    ch.advance = 2;
  } else {
    ch.length = ch.drawnLength = 1;
    ch.advance = 1;
  }
  return ch;
}

void TXTdrawText(const char* text) {
  MsgWindow* w = TXTwindow();
  Cell* cell = TXTwindowCell();
  // A window whose cell or surface is missing draws nothing.
  if (!w || !cell || !text) return;
  Surface* surface = DXGLsurf(cell->source);
  if (!surface || surface->bytesPerPixel != 4) return;
  uint8_t* pixels = surface->pixels ? surface->pixels : (surface->bitmap ? surface->bitmap : surface->interface);
  if (!pixels) return;

  RunContext rc{};
  rc.w = w;
  rc.cell = cell;
  rc.surface = cell->source;
  rc.target = {pixels, surface->width, surface->height, surface->pitch};
  rc.scale = TXTscale();
  rc.font = fontOf(w->font, rc.scale);
  if (w->emphasisSign[0]) {
    rc.emphasisFont = fontOf(w->rubyFont, rc.scale);
    rc.emphasisW = HOSTsat32(int64_t(w->rubyCellWidth) * rc.scale);
    rc.emphasisH = HOSTsat32(int64_t(w->rubyCellHeight) * rc.scale);
  }
  const FontNumberEntry* e = fontEntry(w->font);
  rc.glyphSlot = e ? e->slot : -1;
  rc.glyphSize = e ? e->size : -1;
  const int32_t s = rc.scale;

  bool opaque = true;
  if (w->windowFlags & MSGWIN_RINGS) {
    // Each outline pass must start from the same place, so the cursor that drawRun moved is put
    // back after every one, and the text pass begins there too.
    const int32_t cx = w->cursorX, col = w->column, cy = w->cursorY, line = w->line;
    if (w->ringFirst >= 0) {
      // Ring indices outside the table are left out.
      const int32_t last = std::min<int32_t>(w->ringLast, RING_OFFSETS - 1);
      for (int32_t i = w->ringFirst; i <= last; ++i) {
        const int64_t x = int64_t(cell->srcX) + w->cursorX + int64_t(RingOffsets[i].dx) * s;
        const int64_t y = int64_t(cell->srcY) + w->cursorY + int64_t(RingOffsets[i].dy) * s;
        drawRun(rc, text, HOSTsat32(x), HOSTsat32(y), true, opaque);
        w->cursorX = cx;
        w->column = col;
        w->cursorY = cy;
        w->line = line;
      }
    }
    opaque = false;
  }

  const bool empty = text[0] == 0;
  if (!empty) {
    const int32_t x = w->cursorX / s, y = w->cursorY / s;
    eachRects(
        [](TextRects& r, int32_t x, int32_t y, int32_t top) {
          if (top != INT32_MAX) r.r[0].top = std::min(r.r[0].top, top);
          r.r[0].left = std::min(r.r[0].left, x);
          if (y < r.r[1].top) {
            r.r[1].left = x;
            r.r[1].top = y;
          } else if (y == r.r[1].top && x < r.r[1].left) {
            r.r[1].left = x;
          }
        },
        x, y, w->emphasisSign[0] ? HOSTsat32((int64_t(w->cursorY) - rc.emphasisH) / s) : INT32_MAX);
  }
  drawRun(rc, text, HOSTsat32(int64_t(cell->srcX) + w->cursorX), HOSTsat32(int64_t(cell->srcY) + w->cursorY), false,
          opaque);
  if (!empty) {
    const int32_t x = w->cursorX / s;
    const int32_t yb = HOSTsat32(int64_t(w->cursorY / s) + w->cellHeight);
    eachRects(
        [](TextRects& r, int32_t x, int32_t yb, int32_t) {
          r.r[0].right = std::max(r.r[0].right, x);
          r.r[0].bottom = std::max(r.r[0].bottom, yb);
          // r[1] keeps the end of the last line here: a lower bottom edge takes over even with a
          // smaller x, because a short last line ends further left than the one above.
          if (yb > r.r[1].bottom) {
            r.r[1].right = x;
            r.r[1].bottom = yb;
          } else if (yb == r.r[1].bottom && x > r.r[1].right) {
            r.r[1].right = x;
          }
        },
        x, yb, 0);
  }
}

// Measures names before IMEescapeAnsi, so # and backslash count as ordinary characters. A
// lead-byte pair takes a full cell, a single byte half a cell rounded up: at cellWidth 15 and
// scale 1 they take 15 and 8.
TextMeasure TXTmeasure(const char* text, int32_t cellWidth, int32_t scale) {
  TextMeasure m;
  int64_t width = 0;
  for (const char* p = text; p && *p;) {
    const int32_t n = HOSTisLeadByte(uint8_t(*p)) && p[1] ? 2 : 1;
    width += n == 2 ? int64_t(cellWidth) * scale : (int64_t(cellWidth) + 1) / 2 * scale;
    m.bytes += n;
    m.lastBytes = n;
    p += n;
  }
  m.width = HOSTsat32(width);
  return m;
}

// The wider text keeps its cell width and the narrower one is spread to the same span. Advances
// are unscaled cell widths, because TXTadvancePixels applies the scale later, while offsets are
// scaled pixels ready to add to cursorX.
RubyLayout TXTrubyLayout(const TextMeasure& base, int32_t cellWidth, const TextMeasure& ruby, int32_t rubyCellWidth,
                         int32_t scale) {
  RubyLayout l{cellWidth, 0, rubyCellWidth, 0};
  const int32_t s = scale < 1 ? 1 : scale;
  if (base.width < ruby.width) {
    // One two-byte character has no gap to widen, so it is centred: a cell of 24 under a ruby of
    // 120 gives an offset of 48 at scale 1.
    if (base.bytes < 3) {
      l.baseAdvance = 0;
      l.baseOffset = HOSTsat32((int64_t(ruby.width) - int64_t(cellWidth) * s) / 2);
    } else {
      // The last two-byte character keeps its own cell and the others share the rest. Six bytes, a
      // cell of 24 and a ruby width of 120 give 2 * (120 - 24) / 4 = 48, so the characters start
      // at 0, 48 and 96 and the last ends at 120.
      l.baseAdvance = HOSTsat32(2 * (int64_t(ruby.width) / s - cellWidth) / (base.bytes - 2));
    }
  } else {
    if (ruby.bytes < 3) {
      l.rubyAdvance = 0;
      l.rubyOffset = HOSTsat32((int64_t(base.width) - int64_t(rubyCellWidth) * s) / 2);
    } else {
      l.rubyAdvance = HOSTsat32(2 * (int64_t(base.width) / s - rubyCellWidth) / (ruby.bytes - 2));
    }
  }
  return l;
}

// TXTdrawText reads its settings from the window record, so this overwrites the record, draws, and
// restores it from copyA at the end. An empty name draws nothing, but the keepCursor shift still
// applies.
void TXTdrawNameRuby(int32_t tag, int32_t stringIndex, int32_t character, uint32_t flags, int32_t x, int32_t y,
                     int32_t font, int32_t colour, int32_t outlineColour, int32_t keepCursor, int32_t dx, int32_t dy) {
  MsgWindow* w = TXTwindow();
  if (!w) return;
  const MsgWindow copyA = *w;
  // Strings come in pairs, the name at an even index and its reading right after it: 4 and 5 both
  // select strings 4 and 5.
  const int32_t k = 2 * (stringIndex / 2);
  const char* name = TXTcharacterString(character, k);
  const char* reading = TXTcharacterString(character, k + 1);
  const int32_t s = TXTscale();
  const int32_t side = flags & NAME_SIDE;
  const FaceLayout& f = w->face;
  if (name[0]) {
    if (flags & NAME_AT_PLATE) {
      w->cursorX = HOSTsat32(int64_t(f.plateX[side]) * s);
      w->cursorY = HOSTsat32(int64_t(f.plateY[side]) * s);
      int32_t text = f.plateColour[side];
      if (text < 0 && TXTcharacterColour(character, CHRCOL_NAME) >= 0)
        text = TXTcharacterColour(character, CHRCOL_NAME);
      w->colours[0] = text;
      w->font = TXTresolveFont(f.plateFont[side]);
      // The word packs signed bytes, from the lowest up: outline colour, first ring, last ring.
      // 0x00070005 means colour 5 with rings 0 to 7. A byte of 0xFF reads as -1, which for the
      // colour falls back to the character's own if it has one, and for the first ring turns the
      // outline passes off.
      const uint32_t word = static_cast<uint32_t>(f.plateOutline[side]);
      int32_t outline = int8_t(word & 0xFF);
      if (outline < 0 && TXTcharacterColour(character, CHRCOL_NAME_OUTLINE) >= 0)
        outline = TXTcharacterColour(character, CHRCOL_NAME_OUTLINE);
      w->colours[2] = outline;
      w->ringFirst = int8_t((word >> 8) & 0xFF);
      w->ringLast = int8_t((word >> 16) & 0xFF);
      w->rubyColours[0] = text;
      w->rubyColours[2] = outline;
      w->rubyRingFirst = w->ringFirst;
      w->rubyRingLast = w->ringLast;
    } else {
      w->cursorX = HOSTsat32(int64_t(copyA.cursorX) + int64_t(x) * s);
      w->cursorY = HOSTsat32(int64_t(copyA.cursorY) + int64_t(y) * s);
      w->colours[0] = w->rubyColours[0] = colour;
      w->colours[2] = w->rubyColours[2] = outlineColour;
      w->font = TXTresolveFont(font);
    }
    w->glyphWidth = f.plateGlyphWidth[side];
    w->glyphHeight = f.plateGlyphHeight[side];
    w->cellWidth = f.plateCellWidth[side];
    w->cellHeight = f.plateCellHeight[side];
    w->nameTag = tag;

    const MsgWindow copyB = *w;
    TextMeasure mn = TXTmeasure(name, w->cellWidth, s);
    TextMeasure mr = TXTmeasure(reading, w->rubyCellWidth, s);
    const int64_t P = f.plateWidth[side];
    // A measured width may be replaced by the plate width, which TXTrubyLayout then takes as the
    // span for the other text. With a cell of 24, a plate of 200 and a four-byte name ending in a
    // pair, 2 * ((24 + 200) / 6) = 74 is above 24, so a name at least as wide as its reading gets
    // a width of 200 at scale 1.
    if (flags & NAME_SPREAD) {
      const int64_t ln = mn.lastBytes, lr = mr.lastBytes;
      if (mn.width >= mr.width &&
          w->cellWidth < 2 * ((((4 - ln) * w->cellWidth) / 2 + P) / (mn.bytes - ln + 4)))
        mn.width = HOSTsat32(P * s);
      if (mn.width < mr.width &&
          w->rubyCellWidth < 2 * ((((4 - lr) * w->rubyCellWidth) / 2 + P) / (mr.bytes - lr + 2)))
        mr.width = HOSTsat32(P * s);
    }
    RubyLayout l = TXTrubyLayout(mn, w->cellWidth, mr, w->rubyCellWidth, s);
    if (flags & NAME_CENTRED) {
      const int32_t centre = HOSTsat32((P * s - mn.width) / 2);
      l.baseOffset = HOSTsat32(int64_t(l.baseOffset) + centre);
      l.rubyOffset = HOSTsat32(int64_t(l.rubyOffset) + centre);
    }
    std::string escaped;
    if (tag & NAME_TAG_READING) {
      w->cursorX = HOSTsat32(int64_t(copyB.cursorX) + l.rubyOffset);
      const int32_t rubyFont = w->rubyFont;
      w->cursorY = HOSTsat32(int64_t(copyB.cursorY) - int64_t(TXTrowHeight(rubyFont, 0)) * s);
      w->font = rubyFont;
      w->glyphWidth = w->rubyGlyphWidth;
      w->glyphHeight = w->rubyGlyphHeight;
      w->cellWidth = l.rubyAdvance;
      w->cellHeight = w->rubyCellHeight;
      w->colours[0] = w->rubyColours[0];
      IMEescapeAnsi(escaped, false, reading);
      TXTdrawText(escaped.c_str());
    }
    // The reading has moved the cursor and changed the font, sizes and colour, so the name's own
    // values come back from copyB before it is drawn.
    w->cursorX = HOSTsat32(int64_t(copyB.cursorX) + l.baseOffset);
    w->cursorY = copyB.cursorY;
    w->font = copyB.font;
    w->glyphWidth = copyB.glyphWidth;
    w->glyphHeight = copyB.glyphHeight;
    w->cellHeight = copyB.cellHeight;
    w->colours[0] = copyB.colours[0];
    w->cellWidth = l.baseAdvance;
    IMEescapeAnsi(escaped, false, name);
    TXTdrawText(escaped.c_str());
    TXTtouchCell();
  }
  MsgWindow restored = copyA;
  // dx and dy are added unscaled to the old cursor, unlike x and y above, and do not count from
  // the end of the drawn name.
  if (keepCursor & 1) {
    restored.cursorX = HOSTsat32(int64_t(copyA.cursorX) + dx);
    restored.cursorY = HOSTsat32(int64_t(copyA.cursorY) + dy);
  }
  *w = restored;
}

bool TXTisReplayTarget() { return TXTreplaying() && Text.ReplayTarget >= 0 && Text.ReplayTarget == Text.HistReplayCount; }

int32_t TXTfindPictGlyph(const char* text, int32_t slot, int32_t size) {
  if (!text || !text[0]) return -1;
  if (slot < 0 || slot >= FONT_SLOTS || size < 0 || size >= FONT_SIZES) return -1;
  for (int32_t i = 0; i < PICT_GLYPHS; ++i) {
    const PictGlyph& g = Glyphs.PictGlyphTable[i];
    // An entry counts only if it has a record for this very size and slot, so a later entry with
    // the same key can still match.
    if (g.key != 0 && g.key == text[0] && Glyphs.GlyphMap[i][size][slot] >= 0) return i;
  }
  return -1;
}

// Lends cell number n to a temporary cell, for calls such as DRWdrawCell that take a number. The
// slot is emptied before SCRallocCell fills it, while saved_ holds the old pointer for the
// destructor to put back.
TXTtempCell::TXTtempCell(int32_t n) : n_(n), saved_(SCRcell(n)), cell_(nullptr) {
  if (n < 0 || n >= CELL_COUNT) return;
  Cells.CellTable[n] = nullptr;
  cell_ = SCRallocCell(n);
}

TXTtempCell::~TXTtempCell() {
  if (n_ < 0 || n_ >= CELL_COUNT) return;
  delete Cells.CellTable[n_];
  Cells.CellTable[n_] = saved_;
}

void TXTdrawPictGlyph(int32_t surface, int32_t x, int32_t y, int32_t glyph, int32_t slot, int32_t size,
                      bool outlinePass, bool doubleSize, uint32_t colour) {
  if (surface < 0 || surface > 999 || !DXGLsurf(surface)) return;
  if (glyph < 0 || glyph >= PICT_GLYPHS || slot < 0 || slot >= FONT_SLOTS || size < 0 || size >= FONT_SIZES) return;
  const int32_t k = Glyphs.GlyphMap[glyph][size][slot];
  if (k < 0 || k >= GLYPH_RECORDS) return;
  FNTloadGlyphSurface();
  const Surface* dst = DXGLsurf(surface);
  TXTtempCell temp(CELL_MAIN_SCRIPT);
  Cell* c = temp.get();
  if (!c || !dst) return;
  // A record has four rectangles: 0 normal, 1 its outline, 2 double size, 3 the double-size
  // outline.
  const PatternRect& r = Glyphs.GlyphRects[k][(doubleSize ? 2 : 0) + (outlinePass ? 1 : 0)];
  c->target = surface;
  c->source = Fonts.PictGlyphSurface;
  c->srcX = r.x;
  c->srcY = r.y;
  c->srcW = r.width;
  c->srcH = r.height;
  c->originX = r.hotX;
  c->originY = r.hotY;
  c->x = x;
  c->y = y;
  c->colourKey = PICT_GLYPH_COLORKEY;
  c->visible = 1;
  const uint32_t own = outlinePass ? GLYPH_OWN_COLOURS_OUTLINE : GLYPH_OWN_COLOURS;
  // A glyph without the own-colours flag for this pass is toned with the colour of the run.
  if (!(Glyphs.PictGlyphTable[glyph].flags & own)) {
    c->tone = 0;
    c->toneColour = colour;
  }
  // The clip is the target surface's own rectangle.
  const Rect clip{0, 0, dst->width, dst->height};
  DRWdrawCell(surface, CELL_MAIN_SCRIPT, &clip);
}
