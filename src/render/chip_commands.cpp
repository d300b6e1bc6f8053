// The chip script commands: ChipMode, ChipAlloc with its three presets, ChipPrm, ChipDel and
// ChipUpdate. Each has the replay guard.
#include "render/chip_commands.h"

#include "host/diag.h"
#include "script/command_api.h"
#include "script/value_op.h"

namespace {

// Creates and adjusts chip emitters for scripts, with the starting values of three effects kept as
// rows of one table. CHPcmdAlloc takes a new chip, has CHPapplyPreset copy a row into it and then
// resets its camera, and hands the chip number back in a register. Scripts use that number to
// change single fields or delete the chip, while CHPcmdUpdate runs ticks for all chips at once.
struct Preset {
  int32_t spawnCount, warmupTicks, initHandler, particleType;
  int32_t zMid, zFar, zNear;
  int32_t boxX, boxY[2], boxZ;  // boxes symmetric in x and z
  int32_t spawnMin[3], spawnMax[3];
  int32_t posRadius, posSpin, velY, velRadius, posJitterY, accAngleX, velAngleJitterX;
  bool takesSurface;
};

// The row position is the preset number, and the values follow the member order of Preset, so a
// new member needs a value at the same place in each row.
constexpr Preset kPresets[3] = {
    {2, 250, 2, CHIP_SPRITE, 70, 45, 95, 4608, {-4608, 1536}, 4608, {0, -1536, 0}, {3072, -1536, 3072},
     768, 0x880048, 6, 4, 6, 256, 256, true},
    {32, 100, 3, CHIP_STREAK, 70, 45, 90, 1536, {-4608, 1536}, 1536, {0, -1536, 0}, {1536, -1536, 1536},
     0, 0, 64, 0, 0, 0, 0, false},
    {2, 400, 4, CHIP_TWINKLE, 70, 45, 90, 4608, {-4608, 1536}, 4608, {0, 1536, 0}, {1536, 1536, 1536},
     768, 0x880048, -8, 4, 4, 256, 256, true},
};

}  // namespace

bool CHPapplyPreset(ChipRecord& r, int32_t preset, int32_t firstCell, int32_t cellStep, int32_t endCell,
                    int32_t surface, int32_t scale) {
  // The return comes before the first write, so an unknown preset leaves the record as it was.
  if (preset < 0 || preset > 2) return false;
  const Preset& p = kPresets[preset];
  r.spawnHandler = 1;
  r.period = 1;
  r.counter = 0;
  r.spawnCount = p.spawnCount;
  r.warmupTicks = p.warmupTicks;
  r.initHandler = p.initHandler;
  r.emitterType = CHIP_CAMERA;
  r.particleType = p.particleType;
  // The cell range goes through the field bounds: never beyond the sprite cells.
  CHPsetField(r, 11, firstCell);
  r.cellStep = cellStep;
  CHPsetField(r, 13, endCell);
  r.zMid = p.zMid;
  r.zFar = p.zFar;
  r.zNear = p.zNear;
  r.screenLeft = -160;
  r.screenRight = 960;
  r.screenTop = -120;
  r.screenBottom = 720;
  // The table holds half the width: 4608 gives a box from -4608 to 4608.
  r.boxMinX = -p.boxX;
  r.boxMaxX = p.boxX;
  r.boxMinY = p.boxY[0];
  r.boxMaxY = p.boxY[1];
  r.boxMinZ = -p.boxZ;
  r.boxMaxZ = p.boxZ;
  r.spawnShape = 0x101;
  for (int k = 0; k < 3; ++k) {
    r.spawnMin[k] = p.spawnMin[k];
    r.spawnMax[k] = p.spawnMax[k];
  }
  r.posRadius = p.posRadius;
  r.posSpin = p.posSpin;
  // Positive y is downwards: presets 0 and 1 fall with 6 and 64, and preset 2 rises with -8.
  r.vel[1] = p.velY;
  r.velRadius = p.velRadius;
  r.posJitter[1] = p.posJitterY;
  r.accAngle[0] = p.accAngleX;
  r.velAngleJitter[0] = p.velAngleJitterX;
  // Preset 1 ignores the surface and scale operands and gets 0 for both.
  r.surface = p.takesSurface ? surface : 0;
  r.scale = p.takesSurface ? scale : 0;
  return true;
}

void CHPcmdMode(ArgCursor* cursor) {
  int32_t value = 0;
  SCRreadArgs(cursor, value);
  if (SCRreplayGuard()) return;
  Chips.ChipDisplayMode = value;
}

void CHPcmdAlloc(ArgCursor* cursor) {
  // Operands not given read as 0.
  int32_t reg = -1, preset = -1, firstCell = 0, cellStep = 0, endCell = 0, surface = 0, scale = 0;
  SCRreadArgs(cursor, reg, preset, firstCell, cellStep, endCell, surface, scale);
  if (SCRreplayGuard()) return;
  const int32_t n = CHPalloc(0);
  ChipRecord* r = CHPchip(n);
  // The camera reset follows only a valid preset. With any other, the chip stays allocated and its
  // number is still reported below.
  if (r && CHPapplyPreset(*r, preset, firstCell, cellStep, endCell, surface, scale)) CHPresetCamera(*r);
  if (reg >= 0) REGset(reg, n);
}

void CHPcmdPrm(ArgCursor* cursor) {
  int32_t chip = 0, index = -1, value = 0, op = 0;
  SCRreadArgs(cursor, chip, index, value, op);
  if (SCRreplayGuard()) return;
  ChipRecord* r = CHPchip(chip);
  if (!r || r->owner <= 0 || index < 0 || index >= CHIP_FIELD_COUNT) return;
  // The operation works on a copy, so the result passes through CHPsetField and its bounds instead
  // of going straight into the record. If SCRvalueOp returns false, the field is not written and
  // value names the register that receives it.
  int32_t t = CHPgetField(*r, index);
  if (SCRvalueOp(op, t, value)) CHPsetField(*r, index, t);
  else if (value >= 0) REGset(value, t);
}

void CHPcmdDel(ArgCursor* cursor) {
  int32_t chip = -1;
  SCRreadArgs(cursor, chip);
  if (SCRreplayGuard()) return;
  CHPfree(chip);
}

void CHPcmdUpdate(ArgCursor* cursor) {
  int32_t n = 0;
  SCRreadArgs(cursor, n);
  if (SCRreplayGuard()) return;
  // A count beyond the warm-up bound would stall the game for nothing.
  if (n > CHIP_MAX_WARMUP_TICKS) {
    DIAGreport("render", "ChipUpdate of %d ticks runs %d", n, int32_t(CHIP_MAX_WARMUP_TICKS));
    n = CHIP_MAX_WARMUP_TICKS;
  }
  // A zero, negative or missing count runs no tick.
  for (int32_t i = 0; i < n; ++i) CHPupdateAll();
}
