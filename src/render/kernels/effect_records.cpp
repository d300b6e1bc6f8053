// Effect parameter records: nineteen parameters per cell drawn with an effect.
#include "render/kernels/effect_records.h"

#include "host/divide.h"

// Hands out parameter records by 1-based handle from one shared table. A cell acquires its handle
// first, parameter operations then go through it, and release or purge frees the record for
// another cell. Handle 0 means none: acquiring from a full table returns it, and lookups refuse
// it.
EffectRecordState EffectRecords;
EffectCellExists EFPengineCellExists = nullptr;

namespace {

bool isFree(int32_t handle) {
  // Cell 0's record also has owner 0, so without the handle test it could be given out twice.
  return EffectRecords.EffectRecordTable[handle - 1].owner == 0 && handle != EffectRecords.CellZeroHandle;
}

int32_t lowestFree() {
  for (int32_t h = 1; h <= EFFECT_RECORD_COUNT; ++h)
    if (isFree(h)) return h;
  return 0;
}

bool cellExists(int32_t cell) {
  // With neither callback set, every cell counts as gone and a purge frees all records.
  const EffectCellExists exists = EffectRecords.CellExists ? EffectRecords.CellExists : EFPengineCellExists;
  return exists && exists(cell);
}

// Arithmetic wraps as 32-bit words do.
int32_t applyOp(int32_t p, int32_t v, int32_t op, bool& store) {
  // Unsigned, since signed overflow is undefined: 2147483647 + 1 becomes -2147483648.
  const uint32_t up = uint32_t(p), uv = uint32_t(v);
  store = true;
  switch (op) {
    case 0: return v;
    case 1: return int32_t(up | uv);
    case 2: return int32_t(up & ~uv);
    case 3: return int32_t(up & uv);
    case 4: return int32_t(up ^ uv);
    case 16: return int32_t(up + uv);
    case 17: return int32_t(up - uv);
    case 18:
    case 34: return int32_t(up * uv);
    case 19:
    case 35: return HOSTdivide(p, v);
    case 20: return HOSTremainder(p, v);
    default: break;
  }
  store = false;
  return p;
}

}  // namespace

EffectRecord* EFPrecord(int32_t handle) {
  if (handle < 1 || handle > EFFECT_RECORD_COUNT) return nullptr;
  return &EffectRecords.EffectRecordTable[handle - 1];
}

int32_t EFPacquire(int32_t cell) {
  auto& t = EffectRecords.EffectRecordTable;
  if (cell == 0) {
    if (EffectRecords.CellZeroHandle == 0) EffectRecords.CellZeroHandle = lowestFree();
    return EffectRecords.CellZeroHandle;
  }
  // Search the whole table before taking a free record: a lower one may have been freed since this
  // cell got its own.
  for (int32_t h = 1; h <= EFFECT_RECORD_COUNT; ++h)
    if (t[h - 1].owner == cell) return h;
  const int32_t h = lowestFree();
  if (h != 0) t[h - 1].owner = cell;
  return h;
}

int32_t EFPrelease(int32_t handle) {
  EffectRecord* r = EFPrecord(handle);
  if (!r) return 0;
  r->owner = 0;
  if (handle == EffectRecords.CellZeroHandle) EffectRecords.CellZeroHandle = 0;
  return 0;
}

void EFPpurge() {
  for (EffectRecord& r : EffectRecords.EffectRecordTable)
    if (r.owner != 0 && !cellExists(r.owner)) r.owner = 0;
  // The loop skips cell 0, whose owner field reads as free, so its handle is checked here.
  if (EffectRecords.CellZeroHandle != 0 && !cellExists(0)) EffectRecords.CellZeroHandle = 0;
}

int32_t EFPparamOp(int32_t handle, int32_t index, int32_t value, int32_t op) {
  EffectRecord* r = EFPrecord(handle);
  if (!r || index < 0 || index >= EFFECT_PARAM_COUNT) return 0;
  bool store = false;
  const int32_t result = applyOp(r->params[index], value, op, store);
  if (store) r->params[index] = result;
  return r->params[index];
}
