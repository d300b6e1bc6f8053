// Axis maps and parameter maps. Neither command has the replay guard: tables are not part of
// the page state.
#include "render/axis_maps.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "host/diag.h"
#include "host/divide.h"
#include "render/kernels/table_slots.h"
#include "script/command_api.h"
#include "script/math.h"

namespace {

// Builds lookup tables in table slots: axis maps, whose grid pairs are computed per cell by a
// polar, rotation or perspective formula, and parameter maps of weighted displacements. The three
// axis builders go through build, which has newMap check sizes and lay out the block, then calls
// the formula for each cell. The u- and v-tables are filled separately by TBLeditAxisTable, so a
// map must be built in the slot before its tables are edited. Script-supplied numbers go through
// mul, add and sub where they could overflow, so that they wrap at 32 bits.
int32_t mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

AxisPair* pairsAt(AxisMapHeader* m, uint32_t offset) {
  return reinterpret_cast<AxisPair*>(reinterpret_cast<uint8_t*>(m) + offset);
}

// A new zeroed map with its header written; null when refused.
AxisMapHeader* newMap(int32_t slot, int32_t width, int32_t height, int32_t uCount, int32_t vCount, const char* kind) {
  // Widened to 64 bits because the product is formed before width and height are range-checked.
  const int64_t gridPairs = int64_t(width) * height;
  const bool fits = width >= 0 && width <= 0x7FFF && height >= 0 && height <= 0x7FFF && uCount >= 0 &&
                    uCount <= 0x7FFF && vCount >= 0 && vCount <= 0x7FFF &&
                    gridPairs + uCount + vCount <= AXIS_MAP_MAX_PAIRS;
  // Everything is tested before TBLallocSlot, so a refused request doesn't disturb the map already
  // in the slot.
  if (!TBLslot(slot) || !fits) {
    DIAGreport("render", "%s axis map of %dx%d with tables of %d and %d refused for table slot %d", kind, width,
               height, uCount, vCount, slot);
    return nullptr;
  }
  // Offsets count bytes from the block's start, 4 per pair. A 4x2 grid with 3 u-pairs and 2
  // v-pairs gives grid 20, u 52, v 64 and a block of 72 bytes.
  const uint32_t grid = sizeof(AxisMapHeader), u = grid + uint32_t(gridPairs) * 4, v = u + uint32_t(uCount) * 4;
  uint8_t* block = TBLallocSlot(slot, v + uint32_t(vCount) * 4);
  if (!block) return nullptr;
  const AxisMapHeader h{int16_t(width), int16_t(height), int16_t(uCount), int16_t(vCount), grid, u, v};
  std::memcpy(block, &h, sizeof h);
  return reinterpret_cast<AxisMapHeader*>(block);
}

// The angle of (dx, dy) in 65536ths of a turn, through 1/pi in single precision.
int32_t polarAngle(int32_t dx, int32_t dy) {
  // atan2 gives -pi..pi, scaled to about -32768..32768; the mask turns negative angles into the
  // upper half turn. The single-precision factor is slightly below 1/pi and the cast truncates, so
  // straight down (0, 1) gives 16383, not 16384, and (0, -1) gives 49153.
  return int32_t(int64_t(std::atan2(double(dy), double(dx)) * 32768.0 * 0.31830987732601135) & 0xFFFF);
}
int32_t distance(int32_t dx, int32_t dy) { return int32_t(std::sqrt(double(dx) * dx + double(dy) * dy)); }

template <class Fill>
uint8_t* build(int32_t slot, int32_t width, int32_t height, int32_t uCount, int32_t vCount, const char* kind,
               Fill fill) {
  AxisMapHeader* m = newMap(slot, width, height, uCount, vCount, kind);
  if (!m) return nullptr;
  AxisPair* grid = pairsAt(m, m->gridOffset);
  // With a width or height of 0 fill is never called, which the rotation formula relies on when it
  // divides by height.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) grid[int64_t(y) * width + x] = fill(x, y, m->uCount, m->vCount);
  return reinterpret_cast<uint8_t*>(m);
}

// Holds p4 before index p3 and p6 after index p5, and interpolates between them. With p3 = 10, p4
// = 0, p5 = 20, p6 = 100, index 15 gives (5 * 0 + 5 * 100) / 10 = 50. If p3 lies above p5, one of
// the first two tests catches every n, so the result is a step at p3 and the divisor is never
// negative.
int32_t ramp(int32_t n, int32_t p3, int32_t p4, int32_t p5, int32_t p6) {
  if (n < p3) return p4;
  if (n > p5) return p6;
  // Both ends at one index: the value there is the start value.
  if (p3 == p5) return p4;
  return HOSTdivide(add(mul(sub(p5, n), p4), mul(sub(n, p3), p6)), sub(p5, p3));
}

int32_t sweep(int32_t n, int32_t count, int32_t amplitude, int32_t cycles, int32_t phase) {
  // 65536 is one full turn: with count 256 and cycles 2, index 64 gives 64 * 65536 * 2 / 256 =
  // 32768, half a turn, before the phase is added.
  return mul(MTHsin16(add(HOSTdivide(mul(mul(n, 65536), cycles), count), phase)), amplitude) >> 16;
}

}  // namespace

uint8_t* TBLbuildPolarMap(int32_t slot, int32_t width, int32_t height, int32_t uCount, int32_t vCount) {
  const int32_t cx = width / 2, cy = height / 2;
  return build(slot, width, height, uCount, vCount, "polar", [cx, cy](int32_t x, int32_t y, int32_t uc, int32_t vc) {
    const int32_t dx = x - cx, dy = y - cy;
    int32_t u = distance(dx, dy);
    if (u >= uc) u = uc - 1;
    // The angle is at most 65535 and vc at most 32767, so the product fits 32 bits and the result
    // stays below vc. With vc = 360, angle 16383 gives 89.
    return AxisPair{int16_t(u), int16_t((polarAngle(dx, dy) * vc) >> 16)};
  });
}

uint8_t* TBLbuildRotationMap(int32_t slot, int32_t width, int32_t height, int32_t uCount, int32_t vCount) {
  return build(slot, width, height, uCount, vCount, "rotation", [height](int32_t x, int32_t y, int32_t uc, int32_t vc) {
    // Each row is one angle and x is the radius along it, so row 1 of 4 points a quarter turn
    // round. The largest y, 32766, times 65536 still fits 32 bits.
    const int32_t angle = y * 65536 / height;
    return AxisPair{int16_t((mul(x, MTHcos16(angle)) >> 16) + uc / 2), int16_t((mul(x, MTHsin16(angle)) >> 16) + vc / 2)};
  });
}

uint8_t* TBLbuildPerspectiveMap(int32_t slot, int32_t width, int32_t height, int32_t uCount, int32_t vCount) {
  const int32_t cx = width / 2, cy = height / 2;
  return build(slot, width, height, uCount, vCount, "perspective",
               [cx, cy](int32_t x, int32_t y, int32_t uc, int32_t vc) {
                 const int32_t dx = x - cx, dy = y - cy;
                 const int64_t r = distance(dx, dy);
                 // The value falls as the radius grows, reaching half of vc where r * vc is 80000:
                 // for vc = 200, r = 100 gives 160 and r = 400 gives 100. The dividend can pass 32
                 // bits, hence int64_t.
                 int64_t v = int64_t(vc) * 80000 / (r * vc + 80000);
                 if (v >= uc) v = uc - 1;
                 return AxisPair{int16_t((polarAngle(dx, dy) * uc) >> 16), int16_t(v)};
               });
}

AxisMapHeader* TBLaxisMap(int32_t slot) {
  TableSlot* s = TBLslot(slot);
  if (!s || !s->block || s->byteSize < sizeof(AxisMapHeader)) return nullptr;
  AxisMapHeader* m = reinterpret_cast<AxisMapHeader*>(s->block);
  // Whatever else the slot may hold, its tables are used only where they lie inside it.
  auto inside = [s](uint32_t offset, int64_t pairs) {
    return pairs >= 0 && offset % 4 == 0 && int64_t(offset) + 4 * pairs <= int64_t(s->byteSize);
  };
  // A width of -2 and a height of -3 multiply to 6 pairs, which inside would accept, so the sign
  // of width is tested as well.
  if (!inside(m->gridOffset, int64_t(m->width) * m->height) || m->width < 0 || !inside(m->uTableOffset, m->uCount) ||
      !inside(m->vTableOffset, m->vCount))
    return nullptr;
  return m;
}

bool TBLeditAxisTable(int32_t slot, int32_t mode, int32_t p3, int32_t p4, int32_t p5, int32_t p6) {
  // The low two bits pick the column and the rest the kind: mode 274 is 272 + 2, a ramp in the
  // first values of the v-table. The other value of each pair is kept.
  const int32_t column = mode & 3, kind = mode & ~3;
  if (kind != 256 && kind != 272 && kind != 288 && kind != 304) return false;
  AxisMapHeader* m = TBLaxisMap(slot);
  if (!m) {
    DIAGreport("render", "AxisMapCtrl mode %d refused: table slot %d holds no axis map", mode, slot);
    return false;
  }
  const int32_t count = column < 2 ? m->uCount : m->vCount;
  AxisPair* table = pairsAt(m, column < 2 ? m->uTableOffset : m->vTableOffset);
  for (int32_t n = 0; n < count; ++n) {
    // Kind 256 keeps this constant. Kind 304 scales the amplitude from p3 at index 0 down to 0 at
    // p6; the n < p6 test also keeps a p6 of 0 or less away from the division.
    int32_t value = p3;
    if (kind == 272) value = ramp(n, p3, p4, p5, p6);
    else if (kind == 288) value = sweep(n, count, p3, p4, p5);
    else if (kind == 304) value = sweep(n, count, n < p6 ? HOSTdivide(mul(sub(p6, n), p3), p6) : 0, p4, p5);
    (column % 2 == 0 ? table[n].first : table[n].second) = int16_t(value);
  }
  return true;
}

int32_t TBLbuildPrmMap(int32_t slot, int32_t a, int32_t b, int32_t c, int32_t e) {
  // The sum is taken in 64 bits so that huge counts can't wrap past the limit, and the limit keeps
  // the shifts and the byte size in range.
  if (!TBLslot(slot) || a < 0 || b < 0 || c < 0 || int64_t(a) + b + c > PRM_MAP_MAX_BITS) {
    DIAGreport("render", "parameter map of bit counts %d, %d, %d refused for table slot %d", a, b, c, slot);
    return 0;
  }
  const int64_t is = int64_t(1) << a, js = int64_t(1) << b, ks = int64_t(1) << c;
  uint8_t* block = TBLallocSlot(slot, uint32_t(8 * is * js * ks));
  if (!block) return 0;
  // Divisors of 0 (one angle, one step, e of 0) leave their dividends as they are.
  const double angleStep = js > 1 ? double(6.2831855f) / double(js - 1) : double(6.2831855f);
  const double divisor = e != 0 ? double(e) : 1.0;
  const int64_t last = ks - 1;
  uint8_t* entry = block;
  for (int64_t i = 0; i < is; ++i) {
    for (int64_t j = 0; j < js; ++j) {
      const double angle = double(j) * angleStep, cs = std::cos(angle), sn = std::sin(angle);
      // Entries run with k fastest, then j, then i, so an entry's index is i << (b + c) | j << c |
      // k. With b = 2 and c = 3, i = 1, j = 2, k = 5 is entry 53.
      for (int64_t k = 0; k < ks; ++k, entry += 8) {
        // One step (c of 0) weighs fully.
        const int64_t alpha = last > 0 ? (255 * last * last - 255 * k * k) / last / last : 255;
        // The offset grows with i * k along the direction of j. As j's angles span a full turn
        // inclusive, the first and last j point the same way.
        const int16_t x = int16_t(int32_t(double(i * k) * cs / divisor));
        const int16_t y = int16_t(int32_t(double(i * k) * sn / divisor));
        entry[3] = uint8_t(alpha);
        std::memcpy(entry + 4, &x, 2);
        std::memcpy(entry + 6, &y, 2);
      }
    }
  }
  return 1;
}

void TBLcmdAxisMapCtrl(ArgCursor* cursor) {
  int32_t mode = -1, slot = -1, p3 = 0, p4 = 0, p5 = 0, p6 = 0;
  SCRreadArgs(cursor, mode, slot, p3, p4, p5, p6);
  // p3 to p6 are width, height, uCount and vCount for the builders, but curve parameters for the
  // edits. Any other mode, including the preset -1, ends in TBLeditAxisTable, which refuses
  // unknown kinds without a report.
  if (mode == 0) TBLbuildPolarMap(slot, p3, p4, p5, p6);
  else if (mode == 1) TBLbuildRotationMap(slot, p3, p4, p5, p6);
  else if (mode == 16) TBLbuildPerspectiveMap(slot, p3, p4, p5, p6);
  else TBLeditAxisTable(slot, mode, p3, p4, p5, p6);
}

void TBLcmdPrmMapCtrl(ArgCursor* cursor) {
  int32_t mode = -1, slot = -1, p3 = 0, p4 = 0, p5 = 0, p6 = 0;
  SCRreadArgs(cursor, mode, slot, p3, p4, p5, p6);
  if (mode == 0) TBLbuildPrmMap(slot, p3, p4, p5, p6);
  else if (mode == 255) TBLreleaseSlot(slot);
}
