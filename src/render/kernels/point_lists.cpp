// Polyline and instance effects: a cell drawn many times from the rows of a table slot.
#include <cmath>
#include <cstring>

#include "host/bytes.h"
#include "host/diag.h"
#include "render/kernels/kernel_trig.h"
#include "render/kernels/line_effects.h"
#include "render/kernels/table_slots.h"


namespace {

float readFloat(const uint8_t* p) {
  const uint32_t bits = HOSTreadU32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Truncation toward zero; false when the value does not fit 32 bits or is not a number.
bool truncFits(float v, int32_t& out) {
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return false;
  out = int32_t(v);
  return true;
}

// As the processor converts: a value that does not fit becomes the one pattern 0x80000000.
int32_t truncToInt(float v) {
  int32_t i;
  return truncFits(v, i) ? i : INT32_MIN;
}

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The destination rectangle of one instance at the cell's (16.16) position and scale, false
// when an edge lies beyond 32 bits.
bool instanceRect(const DrawCellView& cell, Rect& d) {
  const float posScale = 1.0f / 65536.0f;
  const float sx = cell.scaleX, sy = cell.scaleY;
  int32_t x, y, w, h;
  if (sx == 1.0f && sy == 1.0f) {
    if (!truncFits(float(cell.x) * posScale, x) || !truncFits(float(cell.y) * posScale, y)) return false;
    const int64_t left = int64_t(x) - cell.originX, top = int64_t(y) - cell.originY;
    const int64_t right = left + cell.srcW, bottom = top + cell.srcH;
    if (!fits32(left) || !fits32(top) || !fits32(right) || !fits32(bottom)) return false;
    d = Rect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    return true;
  }
  if (!truncFits(float(cell.x) * posScale - float(cell.originX) * sx, x) ||
      !truncFits(float(cell.y) * posScale - float(cell.originY) * sy, y) || !truncFits(float(cell.srcW) * sx, w) ||
      !truncFits(float(cell.srcH) * sy, h) || !fits32(int64_t(w) + x) || !fits32(int64_t(h) + y))
    return false;
  d = Rect{x, y, w + x, h + y};
  return true;
}

int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// The first of count rows of rowBytes each from row first of a table slot, or null (reported)
// when the slot is empty or the rows do not all lie inside its block.
const uint8_t* tableRows(const char* effect, int32_t slot, int32_t first, int32_t count, int32_t rowBytes) {
  const TableSlot* s = TBLslot(slot);
  if (!s || !s->block) {
    DIAGreport("render", "the %s effect names table slot %d, which holds no table", effect, int(slot));
    return nullptr;
  }
  const int64_t end = (int64_t(first) + count) * rowBytes;
  if (first < 0 || end > int64_t(s->byteSize)) {
    DIAGreport("render", "the %s effect reads rows %d to %lld of table slot %d, which holds %u bytes", effect,
               int(first), static_cast<long long>(int64_t(first) + count - 1), int(slot), unsigned(s->byteSize));
    return nullptr;
  }
  return s->block + int64_t(first) * rowBytes;
}

}  // namespace

BlitResult BLTdrawPolyline(const BlitRequest& rq) {
  const DrawCellView* cell = Kernels.CurrentDrawCell;
  if (!cell || !rq.effectParams || !BLTengineCos16) return 1;
  const int32_t* p = rq.effectParams;
  const int32_t count = p[2];
  if (count <= 0) return 1;
  const uint8_t* rows = tableRows("polyline", p[0], p[1], count, POLYLINE_POINT_BYTES);
  if (!rows) return 1;

  const int32_t c = BLTengineCos16(p[3]), s = BLTengineCos16(wrapSub(p[3], 0x4000));
  // The line entry reads eight parameters; the rest of a record stays 0.
  int32_t line[18] = {p[4], 0, 0, 0, 0, p[5], p[6], p[7]};
  BlitRequest segment = rq;
  segment.effectParams = line;
  bool penSet = false;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* row = rows + int64_t(i) * POLYLINE_POINT_BYTES;
    const uint32_t flags = HOSTreadU32(row);
    if (flags & POLYLINE_SKIP) continue;
    const int32_t x = truncToInt(readFloat(row + 4) * cell->scaleX);
    const int32_t y = truncToInt(cell->scaleY * readFloat(row + 8));
    // 32-bit products as the effect always had them: far points wrap rather than saturate.
    const int32_t px = wrapAdd(cell->x, wrapSub(wrapMul(x, c), wrapMul(y, s)) >> 16);
    const int32_t py = wrapAdd(cell->y, wrapAdd(wrapMul(x, s), wrapMul(y, c)) >> 16);
    if (penSet) {
      line[3] = px;
      line[4] = py;
      Kernels.ActiveKernelTable[int32_t(KERNEL_EFFECT_BASE) + EFFECT_LINE](segment);
      if (flags & POLYLINE_END) break;
    }
    penSet = true;
    line[1] = px;
    line[2] = py;
  }
  return 1;
}

BlitResult BLTdrawInstances(const BlitRequest& rq) {
  DrawCellView* cell = Kernels.CurrentDrawCell;
  BlitSurface src;
  if (!cell || !BLTsurfaceView(rq.srcSurface, src)) return 0;
  if (!rq.effectParams) return 1;
  const int32_t* p = rq.effectParams;
  const int32_t count = p[2];
  if (count <= 0) return 1;
  const uint8_t* rows = tableRows("instances", p[0], p[1], count, INSTANCE_POINT_BYTES);
  if (!rows) return 1;

  // The kernels' view carries no depth, priority or position scale: no kernel below reads
  // them, so an instance's z, priority and scaleZ change nothing that is drawn.
  const DrawCellView saved = *cell;
  BlitRequest copy = rq;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* row = rows + int64_t(i) * INSTANCE_POINT_BYTES;
    if (HOSTreadI32(row) < 0) continue;
    // A position or size beyond 32 bits draws no copy rather than a wrapped one.
    if (!truncFits(readFloat(row + 4) * 65536.0f, cell->x) || !truncFits(readFloat(row + 8) * 65536.0f, cell->y))
      continue;
    cell->scaleX = readFloat(row + 20);
    cell->scaleY = readFloat(row + 24);
    if (!instanceRect(*cell, copy.dstRect)) continue;
    if (cell->scaleX == 1.0f && cell->scaleY == 1.0f) BLTdrawPlain(copy);
    else BLTdrawScaled(copy);
  }
  *cell = saved;
  return 1;
}
