// Number kernel.
#include "render/kernels/number.h"

#include "render/kernels/cell_geometry.h"

namespace {

// Glyphs are gathered from the right end of the number to the left.
struct GlyphList {
  int32_t g[NUMBER_MAX_GLYPHS];
  int32_t n = 0;
  void push(int32_t glyph) {
    if (n < NUMBER_MAX_GLYPHS) g[n++] = glyph;
  }
  void pushIfGiven(int32_t glyph) {
    if (glyph >= 0) push(glyph);
  }
  // Length must not exceed NUMBER_MAX_GLYPHS: a full list takes no more glyphs, so n would never
  // reach it and the loop would not end.
  void padTo(int32_t pad, int32_t length) {
    if (pad < 0) return;
    while (n < length) push(pad);
  }
};

int32_t truncated(float f) {
  // The negated test also catches NaN, which becomes 0. Casting a float outside the int32 range is
  // undefined, hence both limits.
  if (!(f > -2147483648.0f)) return f != f ? 0 : INT32_MIN;
  if (f >= 2147483648.0f) return INT32_MAX;
  return int32_t(f);
}

}  // namespace

int32_t BLTnumberGlyphs(const int32_t* p, int32_t out[NUMBER_MAX_GLYPHS]) {
  const int32_t width = p[0], signMode = p[1], signPlace = p[2], pad = p[4], value = p[6];
  // The magnitude is worked unsigned, so that -2147483648 shows all its digits.
  const uint32_t m = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  int32_t sign = -1;
  // Mode -1 hides the minus; mode 1 gives a plus to values above zero, mode 2 to zero as well.
  if (value < 0) sign = signMode == -1 ? -1 : NUMBER_GLYPH_MINUS;
  else if (signMode == 2 || (signMode == 1 && value != 0)) sign = NUMBER_GLYPH_PLUS;

  // A width past the list's room pads as far as the room goes.
  const int32_t room = width < NUMBER_MAX_GLYPHS ? width : NUMBER_MAX_GLYPHS;
  GlyphList list;
  list.pushIfGiven(p[10]);
  list.pushIfGiven(p[9]);
  uint32_t rest = m;
  // The body runs once even for zero, which so shows one digit.
  do {
    list.push(int32_t(rest % 10));
    rest /= 10;
  } while (rest != 0);
  list.pushIfGiven(p[8]);
  // With -7, width 4, pad glyph 0 and no extras, place 0 gives 0 0 - 7 and place 1 gives - 0 0 7.
  // Other places show no sign.
  if (sign >= 0 && signPlace == 0) {
    list.push(sign);
    list.padTo(pad, room);
  } else if (sign >= 0 && signPlace == 1) {
    list.padTo(pad, room - 1);
    list.push(sign);
  } else {
    list.padTo(pad, room);
  }
  list.pushIfGiven(p[7]);
  // Width also cuts, from the left: 12345 at width 3 leaves 345, and a width of zero or less
  // leaves nothing.
  const int32_t n = width < list.n ? (width > 0 ? width : 0) : list.n;
  for (int32_t i = 0; i < n; ++i) out[i] = list.g[n - 1 - i];
  return n;
}

BlitResult BLTdrawNumber(const BlitRequest& rq) {
  DrawCellView* cell = Kernels.CurrentDrawCell;
  if (!cell) return 0;
  static const int32_t kNone[18] = {};
  const int32_t* p = rq.effectParams ? rq.effectParams : kNone;
  int32_t glyphs[NUMBER_MAX_GLYPHS];
  const int32_t n = BLTnumberGlyphs(p, glyphs);
  const int32_t align = p[3], advance = p[5];
  const float step = float(advance);
  float offset = 0.0f;
  // Three glyphs at advance 10 start at -10 when centred; alignments other than 1 and -1 start at
  // -20, so the last glyph lands on 0.
  if (align == 1) offset = -(float(n - 1) * step * 0.5f);
  else if (align != -1) offset = float(1 - n) * step;

  // The loop edits the shared current cell, so each glyph is worked from this copy and the cell is
  // put back afterwards.
  const DrawCellView saved = *cell;
  const bool plain = saved.scaleX == 1.0f && saved.scaleY == 1.0f;
  for (int32_t i = 0; i < n; ++i, offset += step) {
    cell->srcX = blt::wrapAdd(saved.srcX, int32_t(uint32_t(glyphs[i]) * uint32_t(saved.srcW)));
    cell->originX = blt::wrapSub(saved.originX, truncated(offset));
    BlitRequest glyph = rq;
    if (plain) {
      blt::plainAxis(cell->srcX, saved.srcW, cell->originX, saved.x, glyph.srcRect.left, glyph.srcRect.right,
                     glyph.dstRect.left, glyph.dstRect.right);
      BLTdrawPlain(glyph);
    } else {
      blt::scaledAxis(cell->srcX, saved.srcW, cell->originX, saved.x, saved.scaleX, glyph.srcRect.left,
                      glyph.srcRect.right, glyph.dstRect.left, glyph.dstRect.right);
      BLTdrawScaled(glyph);
    }
  }
  *cell = saved;
  return 1;
}
