// The table slots.
#include "render/kernels/table_slots.h"

#include <cstdlib>

TableSlotsState TableSlots;

void TableSlotsState::reset() {
  for (int32_t i = 0; i < TABLE_SLOT_COUNT; ++i) TBLreleaseSlot(i);
}

TableSlot* TBLslot(int32_t slot) {
  return slot >= 0 && slot < TABLE_SLOT_COUNT ? &TableSlots.slots[slot] : nullptr;
}

uint8_t* TBLallocSlot(int32_t slot, uint32_t bytes) {
  TableSlot* s = TBLslot(slot);
  if (!s) return nullptr;
  TBLreleaseSlot(slot);
  // A block of 0 bytes still marks the slot as filled (a palette of no entries).
  uint8_t* block = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
  if (!block) return nullptr;
  s->block = block;
  s->byteSize = bytes;
  return block;
}

void TBLreleaseSlot(int32_t slot) {
  TableSlot* s = TBLslot(slot);
  if (!s || !s->block) return;
  std::free(s->block);
  *s = TableSlot{};
}
