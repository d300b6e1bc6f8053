// Free data tables: typed rows in N dimensions kept in a table slot, defined empty or loaded
// from "Dat" text by a printf-like field format, and copied to and from registers by indices.
// The slot's block is the header below and the rows after it; the effect kernels read the
// same blocks as point lists and scale entries.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/instruction.h"

// Formats, dimension lists and index lists hold at most this many entries.
enum : int32_t { FDB_MAX_ENTRIES = 1024 };
// A table larger than this is refused: a script's sizes must not exhaust the machine.
enum : uint32_t { FDB_MAX_BYTES = 1u << 28 };

struct DataTableHeader {
  uint32_t tag;       // the script's own value
  uint32_t rowBytes;  // a multiple of 4
  uint32_t ndims;     // followed by ndims sizes, then the rows
};
static_assert(sizeof(DataTableHeader) == 12);
static_assert(offsetof(DataTableHeader, rowBytes) == 4);
static_assert(offsetof(DataTableHeader, ndims) == 8);

// Empties the slot.
void FDBfree(int32_t slot);
// A zero-filled table of rowBytes (brought up to a multiple of 4) × d0 × d1 × ... rows; null
// (and the slot empty) when the sizes are refused or the block cannot be had.
uint8_t* FDBalloc(int32_t slot, int32_t tag, int32_t rowBytes, int32_t ndims, const int32_t* dims);
// The table of a "Dat" text file read by the format; the last of dims becomes the computed
// size. Null when the file cannot be read or the format or sizes are refused (the slot is then
// unchanged), or when the text holds no field (the slot is then empty).
uint8_t* FDBloadText(int32_t slot, const char* name, int32_t tag, const char* format, int32_t ndims, int32_t* dims);
// The first word of the row the count indices name; null when the slot holds no table, count
// is not the table's ndims or an index is out of range.
uint32_t* FDBelement(int32_t slot, const int32_t* indices, int32_t count);

void FDBcmdFreeDBCtrl(ArgCursor* cursor);
