// Chip engine: emitters that spawn 3D particles every tick, move them by an integer motion,
// project them through the camera and show them through cells.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

struct Cell;

enum : int32_t {
  CHIP_COUNT = 4096,  // chips 1 to 4096
  CHIP_FIELD_COUNT = 102,
  CHIP_RECORD_BYTES = CHIP_FIELD_COUNT * 4,
  CHIP_HANDLER_COUNT = 10,
  CHIP_NONE = 0,
  CHIP_CAMERA = 1,
  CHIP_SPRITE = 2,
  CHIP_STREAK = 3,
  CHIP_TWINKLE = 4,
  CHIP_FRAME_HANDLER_BASE = 5,  // a chip type t runs handler t + 5 every tick
  CHIP_SPRITE_CELLS = 1500,     // chips use cells 0 to 1499; 1500 is the main script
  // A warm-up runs this many chip ticks at most, and a burst spawns at most a table's worth:
  // larger values from a script or a save would stall the page for nothing.
  CHIP_MAX_WARMUP_TICKS = 1000,
  CHIP_MAX_SPAWN_COUNT = CHIP_COUNT,
};

// Stored byte for byte in the page state; scripts address the fields by index (ChipPrm).
// Lengths are in 1/256 pixel, angles in 65536ths of a turn, vectors x, y, z.
struct ChipRecord {
  int32_t chipId;
  int32_t owner;  // the emitter; the chip itself for an emitter; 0 when free
  int32_t spawnHandler;
  int32_t period;
  int32_t counter;
  int32_t spawnCount;
  int32_t warmupTicks;
  int32_t initHandler;
  int32_t emitterType;
  int32_t particleType;
  int32_t cell;       // particle: its cell; emitter: the cell last handed out; -1 none
  int32_t firstCell;  // emitter: start of its particles' cell range; particle: its cell
  int32_t cellStep;
  int32_t endCell;  // exclusive, at most 1500
  int32_t unused14;
  int32_t zMid;
  int32_t unused16[2];
  int32_t zFar;
  int32_t unused19[2];
  int32_t zNear;
  int32_t screenLeft, screenRight, screenTop, screenBottom;
  int32_t boxMinX, boxMaxX, boxMinY, boxMaxY, boxMinZ, boxMaxZ;
  int32_t spawnShape;
  int32_t spawnMin[3];
  int32_t spawnMax[3];
  int32_t drawPos[3];
  int32_t drawSpin;
  int32_t pos[3];
  int32_t posAngle[3];
  int32_t posRadius;
  int32_t drawOffset[3];  // read from the emitter
  int32_t unused53[2];
  int32_t posSpin;
  int32_t vel[3];
  int32_t velAngle[3];
  int32_t velRadius;
  int32_t posJitter[3];
  int32_t posAngleJitter[3];
  int32_t posRadiusJitter;
  int32_t posDrift[3];  // read from the emitter
  int32_t unused73[2];
  int32_t velSpin;
  int32_t acc[3];
  int32_t accAngle[3];
  int32_t accRadius;
  int32_t velJitter[3];
  int32_t velAngleJitter[3];
  int32_t velRadiusJitter;
  int32_t velDrift[3];  // read from the emitter
  int32_t unused93[2];
  int32_t surface;
  int32_t pattern;
  int32_t unused97[3];
  int32_t twinklePhase;
  int32_t scale;
};
static_assert(sizeof(ChipRecord) == CHIP_RECORD_BYTES);
static_assert(offsetof(ChipRecord, owner) == 1 * 4 && offsetof(ChipRecord, spawnHandler) == 2 * 4);
static_assert(offsetof(ChipRecord, warmupTicks) == 6 * 4 && offsetof(ChipRecord, particleType) == 9 * 4);
static_assert(offsetof(ChipRecord, cell) == 10 * 4 && offsetof(ChipRecord, endCell) == 13 * 4);
static_assert(offsetof(ChipRecord, zMid) == 15 * 4 && offsetof(ChipRecord, zFar) == 18 * 4);
static_assert(offsetof(ChipRecord, zNear) == 21 * 4 && offsetof(ChipRecord, screenLeft) == 22 * 4);
static_assert(offsetof(ChipRecord, boxMinX) == 26 * 4 && offsetof(ChipRecord, spawnShape) == 32 * 4);
static_assert(offsetof(ChipRecord, spawnMin) == 33 * 4 && offsetof(ChipRecord, spawnMax) == 36 * 4);
static_assert(offsetof(ChipRecord, drawPos) == 39 * 4 && offsetof(ChipRecord, drawSpin) == 42 * 4);
static_assert(offsetof(ChipRecord, pos) == 43 * 4 && offsetof(ChipRecord, posRadius) == 49 * 4);
static_assert(offsetof(ChipRecord, drawOffset) == 50 * 4 && offsetof(ChipRecord, posSpin) == 55 * 4);
static_assert(offsetof(ChipRecord, vel) == 56 * 4 && offsetof(ChipRecord, velRadius) == 62 * 4);
static_assert(offsetof(ChipRecord, posJitter) == 63 * 4 && offsetof(ChipRecord, posRadiusJitter) == 69 * 4);
static_assert(offsetof(ChipRecord, posDrift) == 70 * 4 && offsetof(ChipRecord, velSpin) == 75 * 4);
static_assert(offsetof(ChipRecord, acc) == 76 * 4 && offsetof(ChipRecord, accRadius) == 82 * 4);
static_assert(offsetof(ChipRecord, velJitter) == 83 * 4 && offsetof(ChipRecord, velRadiusJitter) == 89 * 4);
static_assert(offsetof(ChipRecord, velDrift) == 90 * 4 && offsetof(ChipRecord, surface) == 95 * 4);
static_assert(offsetof(ChipRecord, pattern) == 96 * 4 && offsetof(ChipRecord, twinklePhase) == 100 * 4);
static_assert(offsetof(ChipRecord, scale) == 101 * 4);

using ChipHandler = int (*)(ChipRecord& chip);

struct ChipState {
  ChipRecord ChipTable[CHIP_COUNT] = {};  // chip n is entry n - 1; a free record is all zero
  int32_t ChipNextFree = 1;
  int32_t ChipCount = 0;
  int32_t ChipDisplayMode = 0;  // 1: chips stay hidden and push their visibility
  void reset();
};
extern ChipState Chips;

extern const ChipHandler ChipHandlers[CHIP_HANDLER_COUNT];

// Chip n (1 to 4096), or null.
ChipRecord* CHPchip(int32_t n);
// Runs ChipHandlers[index]; an index from outside the table (a script's or a save's) runs the
// no-op handler instead.
int CHPrunHandler(int64_t index, ChipRecord& chip);

int32_t CHPalloc(int32_t owner);
int CHPfree(int32_t n);
int CHPupdateAll();
int32_t CHPnextCell(int32_t emitter);
int CHPmoveStep(ChipRecord& chip);
int32_t CHPprojectCells(ChipRecord& chip);
int CHPresetCamera(ChipRecord& chip);
int CHPapplyCamera(ChipRecord& chip);

int CHPnoOp(ChipRecord& chip);
int CHPspawn(ChipRecord& emitter);
int CHPinitSprite(ChipRecord& chip);
int CHPinitStreak(ChipRecord& chip);
int CHPinitTwinkle(ChipRecord& chip);
int CHPcameraFrame(ChipRecord& chip);
int CHPspriteFrame(ChipRecord& chip);
int CHPstreakFrame(ChipRecord& chip);
int CHPtwinkleFrame(ChipRecord& chip);

// The fade of a sprite's cell by its projected depth d (x 65536): from 0.75 on it fades out,
// beyond 1.0 it is hidden.
void CHPdepthFade(int32_t d, Cell& cell);

// The spin term of one axis (0 x, 1 y, 2 z) of a spin-flags word.
int32_t CHPspinTerm(int32_t spin, int axis, int32_t radius, const int32_t angles[3]);

// Field index of a record (0 to 101). Setting keeps the cell fields within the sprite cells
// (cell -1 to 1499, firstCell 0 to 1499, endCell 0 to 1500) and warmupTicks and spawnCount
// within their bounds, and returns the value stored.
int32_t CHPgetField(const ChipRecord& chip, int32_t index);
int32_t CHPsetField(ChipRecord& chip, int32_t index, int32_t value);

// ---- The page state's emitter
// The lowest-numbered emitter's record as stored bytes (little-endian words); zeros when
// there is none.
void CHPsaveEmitter(std::span<uint8_t, CHIP_RECORD_BYTES> out);
// Re-creates a saved emitter (the caller has freed every chip): a new emitter gets the record
// with its own number as id and owner, the camera is reset and the chip tick runs warmupTicks
// times. Returns the new chip number; 0 when the record holds no emitter or the table is
// full; -1, with a diagnostic, for a record whose handler fields, cell range, warm-up or spawn
// count lie outside what the engine can store.
int32_t CHPrestoreEmitter(std::span<const uint8_t, CHIP_RECORD_BYTES> in);
// The checks of that restore alone: true for a record it would take or that holds no emitter.
bool CHPcheckEmitter(std::span<const uint8_t, CHIP_RECORD_BYTES> in);
