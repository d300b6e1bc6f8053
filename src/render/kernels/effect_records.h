// Effect parameter records: nineteen parameters per cell drawn with an effect.
#pragma once
#include <cstdint>

enum : int32_t {
  EFFECT_RECORD_COUNT = 1501,
  EFFECT_PARAM_COUNT = 19,
};

// Stored byte for byte in the page state: owner, then parameters 0 to 18.
struct EffectRecord {
  int32_t owner;  // cell number; 0 = free
  int32_t params[EFFECT_PARAM_COUNT];
};
static_assert(sizeof(EffectRecord) == 80);

using EffectCellExists = bool (*)(int32_t cell);
// The engine's answer over the cell table, which lies above the kernels: installed from there
// at start-up; until then no cell exists.
extern EffectCellExists EFPengineCellExists;

struct EffectRecordState {
  EffectRecord EffectRecordTable[EFFECT_RECORD_COUNT] = {};  // handle h is entry h - 1
  // Cell 0 cannot be told apart from a free owner in the record, so its handle is kept here.
  int32_t CellZeroHandle = 0;
  EffectCellExists CellExists = nullptr;  // null: EFPengineCellExists; tests answer for cells of their own
  void reset() { *this = EffectRecordState{}; }
};
extern EffectRecordState EffectRecords;

int32_t EFPacquire(int32_t cell);
int32_t EFPrelease(int32_t handle);
void EFPpurge();
int32_t EFPparamOp(int32_t handle, int32_t index, int32_t value, int32_t op);
// The record of a handle, or null for handle 0 or one outside the table.
EffectRecord* EFPrecord(int32_t handle);
