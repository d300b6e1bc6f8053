// Chip engine: the chip table, the chip tick, spawning, the motion step, projection onto
// cells, the three particle kinds and the camera chip, and the page state's emitter.
//
// Sections: table and handlers; allocation; tick and spawn; motion; projection; particle
// kinds; camera; fields; page state.
#include "render/chips.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/bytes.h"
#include "host/diag.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "render/camera.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"
#include "script/cells.h"
#include "script/math.h"

// Runs a fixed table of records in which an emitter owns itself and a particle names its emitter
// as owner. CHPupdateAll drives the engine: it first runs the emitters' frame handlers, then walks
// the table once, running particle frame handlers and counting emitters towards their next burst.
// A burst runs the emitter's spawn handler; CHPspawn copies the emitter's record, places the copy
// and lets the init handler take a cell. The particle frame handlers move the record in integers,
// project it through the shared camera into its cells, and free it once it leaves its box.
ChipState Chips;

// Wipes the records without freeing the cells they hold; CHPfree(0) is the call that frees both.
// ChipNextFree restarts at 1 because chip 0 does not exist and CHPalloc would fail on it.
void ChipState::reset() {
  std::fill(std::begin(ChipTable), std::end(ChipTable), ChipRecord{});
  ChipNextFree = 1;
  ChipCount = 0;
  ChipDisplayMode = 0;
}

// Records store positions in this table as plain numbers, so the order is part of the saved
// format. Entries 0 to 4 are spawn and init handlers, 5 to 9 frame handlers: a streak has
// initHandler 3, and its particleType 3 runs entry 3 + 5 = 8, CHPstreakFrame.
const ChipHandler ChipHandlers[CHIP_HANDLER_COUNT] = {
    CHPnoOp, CHPspawn,       CHPinitSprite,  CHPinitStreak,  CHPinitTwinkle,
    CHPnoOp, CHPcameraFrame, CHPspriteFrame, CHPstreakFrame, CHPtwinkleFrame,
};

namespace {

constexpr int32_t kNoDepth = INT32_MIN;  // projection result when no cell exists
constexpr int32_t kEffectLine = EFFECT_LINE + 1;
constexpr uint32_t kStreakColour = 0x000FFFFF;  // B 255, G 255, R 15, A 0

// Drifts of a particle whose owner lies outside the table read as zero.
const ChipRecord kNoOwner{};

bool inUse(const ChipRecord& r) { return r.owner > 0; }

// Null for numbers outside the chips' own cells, so a stray cell number in a record cannot reach
// the main script's cell 1500.
Cell* spriteCell(int32_t n) { return n >= 0 && n < CHIP_SPRITE_CELLS ? SCRcell(n) : nullptr; }

const ChipRecord& ownerOf(const ChipRecord& r) {
  const ChipRecord* o = CHPchip(r.owner);
  return o ? *o : kNoOwner;
}

// Motion values may overflow. Signed overflow is undefined in C++, so the sums and products are
// taken unsigned and wrap.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int64_t wrapMul64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
int32_t rand32(int32_t n) { return n ? int32_t(MTHrandom(uint32_t(n))) : 0; }
int32_t randAngle() { return int32_t(MTHrandom(65536)); }
// |v| as the unsigned bound of a draw.
uint32_t magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

// Truncation toward zero as the processor converts: NaN and values out of range give
// INT32_MIN.
int32_t truncFloat(float v) {
  // The lower bound is the next float below -2^31, so -2^31 itself still converts. The test is
  // negated so that NaN, which fails every comparison, takes the early return too.
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return INT32_MIN;
  return int32_t(v);
}

// A range of the sprite cells: [first, end) cut to 0..1500.
struct CellRange {
  int32_t first, end;
};
CellRange cellRange(const ChipRecord& r) {
  return CellRange{std::clamp<int32_t>(r.firstCell, 0, CHIP_SPRITE_CELLS),
                   std::clamp<int32_t>(r.endCell, 0, CHIP_SPRITE_CELLS)};
}

// The show-stack push of group hiding, then hidden.
void pushAndHide(Cell& c) {
  // The stack holds three entries; with a depth outside 0 to 2 nothing is pushed, but the cell is
  // hidden all the same.
  if (c.showDepth >= 0 && c.showDepth < 3) c.showStack[c.showDepth++] = c.visible;
  c.visible = 0;
}

void reportHandler(int64_t index) {
  DIAGreport("render", "a chip asks for handler %lld, outside 0 to %d: it does nothing",
             static_cast<long long>(index), CHIP_HANDLER_COUNT - 1);
}

// Expects n from 1 to 4096 and a record in use. Lowering ChipNextFree here keeps it the lowest
// free number, which CHPalloc relies on when it searches upwards only.
void clearRecord(int32_t n) {
  ChipRecord& r = Chips.ChipTable[n - 1];
  if (r.cell >= 0 && r.cell < CHIP_SPRITE_CELLS) SCRfreeCell(r.cell);
  if (n < Chips.ChipNextFree) Chips.ChipNextFree = n;
  if (Chips.ChipCount > 0) --Chips.ChipCount;
  r = ChipRecord{};
}

}  // namespace

// ---- Table and handlers

ChipRecord* CHPchip(int32_t n) { return n >= 1 && n <= CHIP_COUNT ? &Chips.ChipTable[n - 1] : nullptr; }

// The index is 64 bits wide so that a caller can add CHIP_FRAME_HANDLER_BASE to any stored type
// without overflow.
int CHPrunHandler(int64_t index, ChipRecord& chip) {
  if (index < 0 || index >= CHIP_HANDLER_COUNT) {
    reportHandler(index);
    return CHPnoOp(chip);
  }
  return ChipHandlers[index](chip);
}

int CHPnoOp(ChipRecord&) { return 0; }

// ---- Allocation

int32_t CHPalloc(int32_t owner) {
  // ChipNextFree is 4097 when the table is full; CHPchip then gives null and the result is 0.
  // Owner 0 makes the new chip its own owner, an emitter.
  const int32_t n = Chips.ChipNextFree;
  ChipRecord* r = CHPchip(n);
  if (!r) return 0;
  r->chipId = n;
  r->owner = owner ? owner : n;
  r->cell = -1;
  // Everything below n is in use, so the search starts above it. With chips 1 to 3 and 5 taken,
  // allocating 4 moves ChipNextFree to 6.
  int32_t next = n + 1;
  while (next <= CHIP_COUNT && inUse(Chips.ChipTable[next - 1])) ++next;
  Chips.ChipNextFree = next;
  ++Chips.ChipCount;
  return n;
}

// A particle is freed alone, an emitter together with all its particles, and 0 frees the whole
// table. The result is 1 when something was freed.
int CHPfree(int32_t n) {
  if (n < 0 || n > CHIP_COUNT) return 0;
  if (n > 0) {
    const ChipRecord& r = Chips.ChipTable[n - 1];
    if (!inUse(r)) return 0;
    if (r.owner != n) {
      clearRecord(n);
      return 1;
    }
  }
  int freed = 0;
  for (int32_t i = 1; i <= CHIP_COUNT; ++i) {
    const ChipRecord& r = Chips.ChipTable[i - 1];
    // Compares with n and not with the emitter's record, which may already have been cleared
    // earlier in this loop.
    if (inUse(r) && (n == 0 || r.owner == n)) {
      clearRecord(i);
      freed = 1;
    }
  }
  return freed;
}

// ---- Tick and spawn

int CHPupdateAll() {
  int result = 0;
  // Emitter handlers run in a pass of their own so that a camera chip, whatever its number, has
  // set the view before any particle of this tick is projected.
  if (Chips.ChipCount > 0)
    for (int32_t n = 1; n <= CHIP_COUNT; ++n) {
      ChipRecord& r = Chips.ChipTable[n - 1];
      if (r.owner == n) result |= CHPrunHandler(int64_t(r.emitterType) + CHIP_FRAME_HANDLER_BASE, r);
    }
  if (Chips.ChipCount <= 0) return result;
  // One ascending pass does both jobs, so a particle spawned into a number above its emitter's
  // gets its first frame in the same tick, and one below it waits for the next tick.
  for (int32_t n = 1; n <= CHIP_COUNT; ++n) {
    ChipRecord& r = Chips.ChipTable[n - 1];
    if (!inUse(r)) continue;
    if (r.owner != n) {
      result |= CHPrunHandler(int64_t(r.particleType) + CHIP_FRAME_HANDLER_BASE, r);
      continue;
    }
    // With period 3 the counter goes 1, 2, 3 and the burst comes on the third tick. A period of 1
    // or less bursts every tick.
    if (r.counter < r.period) ++r.counter;
    if (r.counter < r.period) continue;
    // The count is read again before each spawn; a full table ends the burst.
    for (int32_t i = 0; i < std::min(r.spawnCount, int32_t(CHIP_MAX_SPAWN_COUNT)); ++i) {
      if (Chips.ChipNextFree > CHIP_COUNT) break;
      result |= CHPrunHandler(r.spawnHandler, r);
    }
    r.counter = 0;
  }
  return result;
}

// Returns 1 for a new particle, 0 when the table is full or the init handler returns 0. The
// particle starts as a copy of the emitter, so its types, speeds, limits and surface come from
// there.
int CHPspawn(ChipRecord& emitter) {
  const int32_t n = CHPalloc(emitter.owner);
  if (!n) return 0;
  ChipRecord& r = Chips.ChipTable[n - 1];
  // This overwrites what CHPalloc stored. The owner survives because the emitter's own owner is
  // the same number, but chipId has to be set again.
  r = emitter;
  r.chipId = n;

  // A radius or box value of an axis is drawn between its bounds.
  auto draw = [&r](int k) {
    return wrapAdd(int32_t(MTHrandom(uint32_t(r.spawnMax[k]) - uint32_t(r.spawnMin[k]))), r.spawnMin[k]);
  };
  // Multiplies by a sine or cosine held in 65536ths: a radius of 512 with 32768 gives 256.
  auto turn = [](int32_t radius, int32_t trig) { return int32_t(wrapMul64(radius, trig) >> 16); };
  const int32_t shape = r.spawnShape;
  // Each hex digit of the shape stands for an axis, x lowest, and 1 puts that axis on a curve. The
  // full 0x111 is tested first because it would match each of the masks below. So 0x011 is an
  // ellipse in x and y with z drawn between its bounds, and a shape matching no branch fills a
  // box.
  if (shape == 0x111) {
    const int32_t rx = draw(0), ry = draw(1), rz = draw(2), a = randAngle(), b = randAngle();
    r.pos[0] = turn(turn(rx, MTHcos16(a)), MTHcos16(b));
    r.pos[1] = turn(ry, MTHsin16(a));
    r.pos[2] = turn(rz, MTHsin16(b));
  } else if ((shape & 0xFF) == 0x11) {
    const int32_t rx = draw(0), ry = draw(1), a = randAngle();
    r.pos[0] = turn(rx, MTHcos16(a));
    r.pos[1] = turn(ry, MTHsin16(a));
    r.pos[2] = draw(2);
  } else if ((shape & 0xFF0) == 0x110) {
    const int32_t ry = draw(1), rz = draw(2), a = randAngle();
    r.pos[0] = draw(0);
    r.pos[1] = turn(ry, MTHcos16(a));
    r.pos[2] = turn(rz, MTHsin16(a));
  } else if ((shape & 0xF0F) == 0x101) {
    const int32_t rz = draw(2), rx = draw(0), a = randAngle();
    r.pos[0] = turn(rx, MTHsin16(a));
    r.pos[1] = draw(1);
    r.pos[2] = turn(rz, MTHcos16(a));
  } else {
    for (int k = 0; k < 3; ++k) r.pos[k] = draw(k);
  }

  // Init handlers return 0 when they get no cell; the record is then given back at once, so no
  // particle stays without one.
  if (!CHPrunHandler(r.initHandler, r)) {
    CHPfree(n);
    return 0;
  }
  return 1;
}

// Finds a free cell in the emitter's range, allocates it and stores it as the cursor, so the next
// search resumes there and does not rescan from the start. Returns -1 when none is free.
int32_t CHPnextCell(int32_t emitter) {
  ChipRecord* e = CHPchip(emitter);
  if (!e || !inUse(*e)) return -1;
  const CellRange range = cellRange(*e);
  const int32_t cursor = std::max(e->cell, range.first);
  const int64_t step = e->cellStep;
  // -2 means the cell is occupied and the search goes on; -1 means allocation failed, which ends
  // the search.
  auto take = [e](int64_t n) -> int32_t {
    if (SCRcell(int32_t(n))) return -2;
    if (!SCRallocCell(int32_t(n))) return -1;
    e->cell = int32_t(n);
    return int32_t(n);
  };
  // A step of 0 or less visits the cursor alone.
  if (step <= 0) {
    if (cursor >= range.end) return -1;
    const int32_t got = take(cursor);
    return got == -2 ? -1 : got;
  }
  // From the cursor to the end, then from the start up to the cursor. For cells 100 to 109, step 4
  // and cursor 104 the order is 104, 108, 100. The 64-bit counter cannot overflow on a huge step.
  for (int64_t n = cursor; n < range.end; n += step) {
    const int32_t got = take(n);
    if (got != -2) return got;
  }
  for (int64_t n = range.first; n < std::min(cursor, range.end); n += step) {
    const int32_t got = take(n);
    if (got != -2) return got;
  }
  return -1;
}

// ---- Motion

int32_t CHPspinTerm(int32_t spin, int axis, int32_t radius, const int32_t angles[3]) {
  // Each axis has one byte of the word, and its two low bits are ignored here. Without a factor
  // bit the term is 0, not the bare radius.
  const uint32_t bits = (uint32_t(spin) >> (8 * axis)) & 0xFF;
  if ((bits & 0xFC) == 0) return 0;
  int64_t t = radius;
  const int32_t factors[6] = {MTHcos16(angles[0]), MTHsin16(angles[0]), MTHcos16(angles[1]),
                              MTHsin16(angles[1]), MTHcos16(angles[2]), MTHsin16(angles[2])};
  // Bits 2 to 7 select cosine and sine of angle 0, then 1, then 2. A byte of 0x48 gives radius *
  // sin(angles[0]) * cos(angles[2]).
  for (int i = 0; i < 6; ++i)
    if (bits & (4u << i)) t = wrapMul64(t, factors[i]) >> 16;
  return int32_t(t);
}

// One tick of motion: acceleration changes speed, the new speed changes position, and drawPos is
// derived last. From rest, an acceleration of 256 moves the particle by 256, one pixel, in the
// first tick. Drifts and drawOffset are read from the owner, so changing the emitter affects
// living particles.
int CHPmoveStep(ChipRecord& r) {
  const ChipRecord& o = ownerOf(r);
  r.velRadius = wrapAdd(r.velRadius, wrapAdd(r.accRadius, rand32(r.velRadiusJitter)));
  for (int k = 0; k < 3; ++k) {
    r.vel[k] = wrapAdd(r.vel[k], wrapAdd(wrapAdd(r.acc[k], rand32(r.velJitter[k])), o.velDrift[k]));
    r.velAngle[k] = wrapAdd(r.velAngle[k], wrapAdd(r.accAngle[k], rand32(r.velAngleJitter[k])));
    r.vel[k] = wrapAdd(r.vel[k], CHPspinTerm(r.velSpin, k, r.accRadius, r.accAngle));
  }
  r.posRadius = wrapAdd(r.posRadius, wrapAdd(r.velRadius, rand32(r.posRadiusJitter)));
  for (int k = 0; k < 3; ++k) {
    r.pos[k] = wrapAdd(r.pos[k], wrapAdd(wrapAdd(r.vel[k], rand32(r.posJitter[k])), o.posDrift[k]));
    r.posAngle[k] = wrapAdd(r.posAngle[k], wrapAdd(r.velAngle[k], rand32(r.posAngleJitter[k])));
    r.pos[k] = wrapAdd(r.pos[k], CHPspinTerm(r.posSpin, k, r.velRadius, r.velAngle));
  }
  // A separate loop because CHPspinTerm may read all three angles, and they are final only after
  // the loop above.
  for (int k = 0; k < 3; ++k)
    r.drawPos[k] =
        wrapAdd(wrapAdd(r.pos[k], o.drawOffset[k]), CHPspinTerm(r.drawSpin, k, r.posRadius, r.posAngle));
  return 1;
}

// ---- Projection

int32_t CHPprojectCells(ChipRecord& r) {
  // A particle may span several cells; those that exist in its range get the same position and
  // size. The result is the depth times 65536, or INT32_MIN when the range holds no cell.
  const CellRange range = cellRange(r);
  const CameraRecord& cam = Cameras.Camera;
  bool projected = false;
  bool shown = false;
  int32_t x = 0, y = 0, z = 0, result = kNoDepth;
  float size = 0.0f;
  for (int32_t n = range.first; n < range.end; ++n) {
    Cell* c = SCRcell(n);
    if (!c) continue;
    // Projected once, at the first existing cell, and reused for the rest.
    if (!projected) {
      projected = true;
      CamVec4 q{float(r.drawPos[0]) / 256.0f, float(r.drawPos[1]) / 256.0f, float(r.drawPos[2]) / 256.0f,
                1.0f};
      CAMtransform(q, q, Cameras.CameraView);
      // A point one unit to the side at the particle's view depth. Its projected x gives the size,
      // so sprites shrink with distance; q must already be in view space here.
      CamVec4 p, s{1.0f, 0.0f, q.z, 1.0f};
      CAMtransformNormalize(p, q, Cameras.CameraProjection);
      CAMtransformNormalize(s, s, Cameras.CameraProjection);
      const float sx = float(cam.viewportOriginX) + cam.viewportScaleX * p.x * 800.0f;
      const float sy = float(cam.viewportOriginY) + cam.viewportScaleY * p.y * 600.0f;
      size =
          (float(cam.viewportOriginX) + cam.viewportScaleX * s.x * 800.0f) * float(r.scale) * 1.9073486e-08f;
      shown = p.z <= 1.0f && p.z >= -1.0f;  // false for NaN too
      if (shown) {
        x = truncFloat(sx + 400.0f);
        y = truncFloat(sy + 300.0f);
        // Depth 0 to +1 runs from zMid to zFar, 0 to -1 from zMid to zNear.
        const int32_t toFar = int32_t(uint32_t(r.zFar) - uint32_t(r.zMid));
        // With zMid 100, zFar 10 and zNear 200, a depth of 0.5 gives 100 - 45 = 55 and a depth of
        // -0.5 gives 100 + 50 = 150.
        const int32_t toNear = int32_t(uint32_t(r.zNear) - uint32_t(r.zMid));
        z = p.z >= 0.0f ? wrapAdd(r.zMid, truncFloat(float(toFar) * p.z))
                        : int32_t(uint32_t(r.zMid) - uint32_t(truncFloat(float(toNear) * p.z)));
      }
      result = truncFloat(p.z * 65536.0f);
    }
    if (shown) {
      c->x = x;
      c->y = y;
      c->z = z;
      c->scaleX = c->scaleY = size;
      c->visible = 1;
    } else {
      c->visible = 0;
    }
    c->changed = 1;
    if (Chips.ChipDisplayMode == 1) pushAndHide(*c);
  }
  return result;
}

// ---- Particle kinds

namespace {

// A particle's cell from its emitter's range; false when none could be had.
bool takeCell(ChipRecord& r) {
  r.cell = CHPnextCell(r.owner);
  if (r.cell < 0) return false;
  // The copied range was the emitter's; it is narrowed to this particle's own cells. Cell 104 with
  // step 4 gives 104 to 107. A step of 0 or less leaves it empty, and CHPprojectCells then touches
  // no cell.
  r.firstCell = r.cell;
  r.endCell =
      int32_t(std::min<int64_t>(std::max<int64_t>(int64_t(r.cell) + r.cellStep, 0), CHIP_SPRITE_CELLS));
  return true;
}

void surfaceSetup(const ChipRecord& r, Cell& c) {
  c.source = r.surface;
  const Surface* s = DXGLsurf(r.surface);
  if (!s) return;
  // A surface with a pattern table takes its source rectangle from the pattern; any other is shown
  // whole with its origin at the centre, (32, 16) for 64 by 32.
  if (s->patternTable) {
    DXGLselectPattern(r.cell, r.pattern, -1);
    return;
  }
  c.srcX = c.srcY = 0;
  c.srcW = s->width;
  c.srcH = s->height;
  c.originX = c.srcW / 2;
  c.originY = c.srcH / 2;
}

// A particle whose cell is gone is freed.
Cell* checkedCell(ChipRecord& r) {
  Cell* c = spriteCell(r.cell);
  // CHPfree clears the record, so callers must return at once on null.
  if (!c) CHPfree(r.chipId);
  return c;
}

// Inside its world box the particle's cell shows only within the screen range; outside it the
// particle ends with its cell.
int boxTests(ChipRecord& r) {
  const bool inside = r.boxMinX <= r.pos[0] && r.pos[0] <= r.boxMaxX && r.boxMinY <= r.pos[1] &&
                      r.pos[1] <= r.boxMaxY && r.boxMinZ <= r.pos[2] && r.pos[2] <= r.boxMaxZ;
  if (!inside) {
    if (r.cell >= 0 && r.cell < CHIP_SPRITE_CELLS) SCRfreeCell(r.cell);
    CHPfree(r.chipId);
    return 0;
  }
  // Has to run after CHPprojectCells, which supplies x and y and sets visible to 1. Leaving the
  // screen range only hides the cell, so the particle can come back into view.
  if (Cell* c = spriteCell(r.cell)) {
    if (c->x < r.screenLeft || c->x > r.screenRight || c->y < r.screenTop || c->y > r.screenBottom)
      c->visible = 0;
    if (Chips.ChipDisplayMode == 1) pushAndHide(*c);
  }
  return 1;
}

// A new particle has not been through CHPmoveStep, so drawPos still holds the emitter's value. It
// starts at the spawn position, without drawOffset and drawSpin until the first tick.
void copyPos(ChipRecord& r) { std::copy(std::begin(r.pos), std::end(r.pos), std::begin(r.drawPos)); }

// The sideways speed of a streak or twinkle from its fall speed, at a random heading.
void spreadSideways(ChipRecord& r, int shift, int32_t factor) {
  const int32_t a = randAngle();
  r.posAngle[2] = a;
  const uint32_t v = magnitude(r.vel[1]);
  // For a fall speed of 800 a streak (shift 3, factor 1) drifts by at most 99, while a twinkle
  // (shift 0, factor 2) can reach 1598.
  r.vel[0] = wrapMul(wrapMul(int32_t(MTHrandom(v) >> shift), MTHcos16(a)), factor) >> 16;
  r.vel[2] = wrapMul(wrapMul(int32_t(MTHrandom(v) >> shift), MTHsin16(a)), factor) >> 16;
}

void maybeTurn(ChipRecord& r) {
  // A chance of one in 100 per tick. It follows CHPmoveStep, so the new value first counts in the
  // next tick.
  if (MTHrandom(100) == 0) r.velAngle[2] = randAngle();
}

}  // namespace

void CHPdepthFade(int32_t d, Cell& c) {
  if (d > 65536) c.visible = 0;
  // Falls linearly to 0 at 65536: 57344 gives 8192 * 255 / 16384 = 127. The INT32_MIN of a
  // projection without cells keeps 255.
  c.alpha = d > 49152 ? int32_t((int64_t(65536) - d) * 255 / 16384) : 255;
  if (Chips.ChipDisplayMode == 1) pushAndHide(c);
}

int CHPinitSprite(ChipRecord& r) {
  if (!takeCell(r)) return 0;
  Cell* c = SCRcell(r.cell);
  surfaceSetup(r, *c);
  c->blend = BLEND_ADD;
  c->alpha = 255;
  r.posAngle[2] = randAngle();
  copyPos(r);
  CHPdepthFade(CHPprojectCells(r), *c);
  return 1;
}

int CHPinitStreak(ChipRecord& r) {
  if (!takeCell(r)) return 0;
  Cell* c = SCRcell(r.cell);
  c->blend = BLEND_OPAQUE;
  c->alpha = 255;
  const int32_t h = EFPacquire(r.cell);
  c->effectHandle = h;
  c->effect = kEffectLine;
  EFPparamOp(h, 1, int32_t(kStreakColour), 0);
  EFPparamOp(h, 6, 1, 0);
  EFPparamOp(h, 7, 0, 0);
  EFPparamOp(h, 8, 0, 0);
  spreadSideways(r, 3, 1);
  copyPos(r);
  CHPprojectCells(r);
  // All five points start at the spawn position, so the line grows out of it as CHPstreakFrame
  // shifts the points along.
  for (int32_t i : {2, 4, 9, 11, 13}) EFPparamOp(h, i, c->x, 0);
  for (int32_t i : {3, 5, 10, 12, 14}) EFPparamOp(h, i, c->y, 0);
  return 1;
}

int CHPinitTwinkle(ChipRecord& r) {
  if (!takeCell(r)) return 0;
  Cell* c = SCRcell(r.cell);
  surfaceSetup(r, *c);
  c->blend = BLEND_ADD;
  c->alpha = 255;
  spreadSideways(r, 0, 2);
  // Replaces the heading that spreadSideways left in this angle; the sideways speed is already
  // computed.
  r.posAngle[2] = randAngle();
  r.twinklePhase = randAngle();
  copyPos(r);
  CHPprojectCells(r);
  return 1;
}

int CHPspriteFrame(ChipRecord& r) {
  Cell* c = checkedCell(r);
  if (!c) return 0;
  CHPmoveStep(r);
  maybeTurn(r);
  CHPdepthFade(CHPprojectCells(r), *c);
  return boxTests(r);
}

int CHPstreakFrame(ChipRecord& r) {
  Cell* c = checkedCell(r);
  if (!c) return 0;
  CHPmoveStep(r);
  CHPprojectCells(r);
  // The trail moves on by one point: the start is the position of four ticks ago.
  const int32_t h = c->effectHandle;
  const int32_t moves[4][2] = {{2, 9}, {9, 11}, {11, 13}, {13, 4}};
  // Oldest point first: 9 goes to 2, 11 to 9, 13 to 11, 4 to 13. In reverse order the newest point
  // would overwrite the whole trail. Mode 255 reads a parameter, mode 0 writes it.
  for (const auto& m : moves) {
    EFPparamOp(h, m[0], EFPparamOp(h, m[1], 0, 255), 0);
    EFPparamOp(h, m[0] + 1, EFPparamOp(h, m[1] + 1, 0, 255), 0);
  }
  EFPparamOp(h, 4, c->x, 0);
  EFPparamOp(h, 5, c->y, 0);
  return boxTests(r);
}

int CHPtwinkleFrame(ChipRecord& r) {
  Cell* c = checkedCell(r);
  if (!c) return 0;
  CHPmoveStep(r);
  maybeTurn(r);
  CHPprojectCells(r);
  r.twinklePhase = wrapAdd(r.twinklePhase, int32_t(MTHrandom(512)));
  // The alpha swings around 127 as the phase advances by a random 0 to 511 per tick; a sine of
  // 32768 gives 64 + 127 = 191.
  c->alpha = (wrapMul(MTHsin16(r.twinklePhase), 128) >> 16) + 127;
  return boxTests(r);
}

// ---- Camera

int CHPresetCamera(ChipRecord&) {
  CAMsetViewport(0.0f, 0.0f, 1.0f, 1.0f, 5000.0f);
  CAMsetFocal(1.0f);
  return 1;
}

// Uses the chip's position as a centre and places the eye posRadius away from it in the direction
// of the first two angles. The third angle is only passed on to CAMset.
int CHPapplyCamera(ChipRecord& r) {
  const int64_t radius = r.posRadius;
  const int64_t cx = MTHcos16(r.posAngle[0]), sx = MTHsin16(r.posAngle[0]);
  const int64_t cy = MTHcos16(r.posAngle[1]), sy = MTHsin16(r.posAngle[1]);
  // The product of two 65536-scaled factors needs a shift of 32; y has a single factor and shifts
  // by 16.
  const int32_t ex = wrapAdd(r.pos[0], int32_t(wrapMul64(cx * sy, radius) >> 32));
  const int32_t ey = wrapAdd(r.pos[1], int32_t(wrapMul64(sx, radius) >> 16));
  const int32_t ez = wrapAdd(r.pos[2], int32_t(wrapMul64(cy * cx, radius) >> 32));
  constexpr float kTurn = 9.58738e-05f;  // 2 pi / 65536
  CAMset(float(ex) / 256.0f, float(ey) / 256.0f, float(ez) / 256.0f, float(r.posRadius) / 256.0f,
         float(r.posAngle[0]) * kTurn, float(r.posAngle[1]) * kTurn, float(r.posAngle[2]) * kTurn);
  return 1;
}

int CHPcameraFrame(ChipRecord& r) { return CHPapplyCamera(r); }

// ---- Fields

namespace {

struct FieldBound {
  int32_t index, low, high;
  const char* name;
};
// Fields a script or a save may not take outside what the engine can use.
constexpr FieldBound kFieldBounds[] = {
    {5, INT32_MIN, CHIP_MAX_SPAWN_COUNT, "spawnCount"},
    {6, INT32_MIN, CHIP_MAX_WARMUP_TICKS, "warmupTicks"},
    {10, -1, CHIP_SPRITE_CELLS - 1, "cell"},
    {11, 0, CHIP_SPRITE_CELLS - 1, "firstCell"},
    {13, 0, CHIP_SPRITE_CELLS, "endCell"},
};

const FieldBound* boundOf(int32_t index) {
  for (const FieldBound& b : kFieldBounds)
    if (b.index == index) return &b;
  return nullptr;
}

}  // namespace

int32_t CHPgetField(const ChipRecord& r, int32_t index) {
  if (index < 0 || index >= CHIP_FIELD_COUNT) return 0;
  int32_t v;
  // Fields are addressed as 32-bit words from the start of the record, so inserting or moving a
  // member changes what scripts and saves refer to.
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + size_t(index) * 4, 4);
  return v;
}

int32_t CHPsetField(ChipRecord& r, int32_t index, int32_t value) {
  if (index < 0 || index >= CHIP_FIELD_COUNT) return 0;
  if (const FieldBound* b = boundOf(index)) {
    // Values out of range are clamped and reported, not refused; only fields listed in
    // kFieldBounds are checked.
    const int32_t kept = std::clamp(value, b->low, b->high);
    if (kept != value)
      DIAGreport("render", "chip %d: %s %d kept at %d (%d to %d)", r.chipId, b->name, value, kept, b->low,
                 b->high);
    value = kept;
  }
  std::memcpy(reinterpret_cast<char*>(&r) + size_t(index) * 4, &value, 4);
  return value;
}

// ---- Page state

void CHPsaveEmitter(std::span<uint8_t, CHIP_RECORD_BYTES> out) {
  const ChipRecord* found = nullptr;
  for (int32_t n = 1; n <= CHIP_COUNT && !found; ++n)
    if (Chips.ChipTable[n - 1].owner == n) found = &Chips.ChipTable[n - 1];
  for (int32_t i = 0; i < CHIP_FIELD_COUNT; ++i)
    HOSTwriteU32(out.data() + 4 * i, found ? uint32_t(CHPgetField(*found, i)) : 0u);
}

namespace {

ChipRecord readEmitter(std::span<const uint8_t, CHIP_RECORD_BYTES> in) {
  ChipRecord saved{};
  for (int32_t i = 0; i < CHIP_FIELD_COUNT; ++i) {
    const int32_t v = HOSTreadI32(in.data() + 4 * i);
    std::memcpy(reinterpret_cast<char*>(&saved) + size_t(i) * 4, &v, 4);
  }
  return saved;
}

}  // namespace

bool CHPcheckEmitter(std::span<const uint8_t, CHIP_RECORD_BYTES> in) {
  const ChipRecord saved = readEmitter(in);
  if (saved.owner <= 0) return true;

  // The engine never stores these; a save that holds them is damaged.
  const struct {
    const char* name;
    int32_t value;
    // Widened before the base is added. Type 4 becomes 9 and passes, type 5 becomes 10 and is
    // refused.
    int64_t handler;
  } handlers[] = {
      {"spawnHandler", saved.spawnHandler, saved.spawnHandler},
      {"initHandler", saved.initHandler, saved.initHandler},
      {"emitterType", saved.emitterType, int64_t(saved.emitterType) + CHIP_FRAME_HANDLER_BASE},
      {"particleType", saved.particleType, int64_t(saved.particleType) + CHIP_FRAME_HANDLER_BASE},
  };
  for (const auto& h : handlers)
    if (h.handler < 0 || h.handler >= CHIP_HANDLER_COUNT) {
      DIAGreport("save", "saved emitter chip refused: %s %d names no handler (0 to %d)", h.name, h.value,
                 CHIP_HANDLER_COUNT - 1);
      return false;
    }
  // Unlike CHPsetField, which clamps, a saved value outside its bounds refuses the whole record.
  for (const FieldBound& b : kFieldBounds) {
    const int32_t v = CHPgetField(saved, b.index);
    if (v < b.low || v > b.high) {
      DIAGreport("save", "saved emitter chip refused: %s %d lies outside %d to %d", b.name, v, b.low, b.high);
      return false;
    }
  }
  return true;
}

int32_t CHPrestoreEmitter(std::span<const uint8_t, CHIP_RECORD_BYTES> in) {
  if (!CHPcheckEmitter(in)) return -1;
  const ChipRecord saved = readEmitter(in);
  if (saved.owner <= 0) return 0;

  const int32_t n = CHPalloc(0);
  if (!n) return 0;
  ChipRecord& r = Chips.ChipTable[n - 1];
  r = saved;
  // The saved numbers belong to the old table. Without this the chip would not count as its own
  // owner, and CHPupdateAll would treat it as a particle.
  r.chipId = r.owner = n;
  CHPresetCamera(r);
  // Refills the page with particles, since only the emitter was saved. The camera is reset first
  // because these ticks already project; a negative count runs none.
  for (int32_t i = 0; i < saved.warmupTicks; ++i) CHPupdateAll();
  return n;
}
