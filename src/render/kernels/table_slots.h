// The 32 table slots: blocks of bytes that scripts build (palettes, line tables, meshes, raster
// tables, maps, point lists, free data tables) and effect kernels read. A slot records no kind:
// whatever filled it last is read as the format of whoever reads it.
#pragma once
#include <cstdint>

enum : int32_t { TABLE_SLOT_COUNT = 32 };

struct TableSlot {
  uint32_t byteSize = 0;
  uint8_t* block = nullptr;  // zero-filled on allocation; null when empty
};

struct TableSlotsState {
  TableSlot slots[TABLE_SLOT_COUNT];
  // Frees every block.
  void reset();
};
extern TableSlotsState TableSlots;

// The slot, or null outside 0..31.
TableSlot* TBLslot(int32_t slot);
// Releases the slot's block and puts a new zero-filled one of bytes bytes in; null (and the
// slot empty) outside 0..31 or when the block cannot be had.
uint8_t* TBLallocSlot(int32_t slot, uint32_t bytes);
// Frees the slot's block and clears the slot; nothing for an empty slot or outside 0..31.
void TBLreleaseSlot(int32_t slot);
