// Line tables: rows of eight signed 32-bit integers in a table slot, made empty or read from a
// text data file, and the script commands that fill them. Nothing in the engine reads them
// back; scripts keep values in them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/instruction.h"

enum : int32_t {
  LINE_TABLE_COLUMNS = 8,
  LINE_TABLE_ROW_BYTES = 32,
  // 32 MiB of rows; a longer text stops loading there.
  LINE_TABLE_MAX_ROWS = 1 << 20,
};

// The slot's table of rows zero rows, or null (the slot left as it was) for a row count
// outside 0..LINE_TABLE_MAX_ROWS or a slot outside 0..31.
uint8_t* TBLallocLineTable(int32_t slot, int32_t rows);
// Reads the "Dat" file name into a new table in the slot; outRows, when given, receives the row
// count. Null when the file cannot be found or read or is empty, or the slot does not exist:
// the slot and outRows then stay as they were and the name goes to the diagnostic sink.
uint8_t* TBLloadLineTable(int32_t slot, const char* name, int32_t* outRows);
// The rows of a line table's text, eight values a row, row after row. A row ends at its eighth
// value or at a line break, its missing columns taken from the row above.
std::vector<int32_t> TBLparseLineTable(const void* text, size_t size);
// The slot's row count read as a line table (0 for an empty slot).
int32_t TBLlineTableRows(int32_t slot);

void TBLcmdLTblAlloc(ArgCursor* cursor);
void TBLcmdLTblLoad(ArgCursor* cursor);
void TBLcmdLTblSet(ArgCursor* cursor);
void TBLcmdLTblSet2(ArgCursor* cursor);
