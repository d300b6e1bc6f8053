// Line tables. None of the commands has the replay guard: tables are not part of the page
// state, so a replayed page builds them as the first run did.
#include "render/line_tables.h"

#include <cstring>
#include <new>

#include "host/diag.h"
#include "platform/files/field_reader.h"
#include "platform/files/paths.h"
#include "render/kernels/table_slots.h"
#include "script/command_api.h"

namespace {

// Views the block as integers whatever filled it; callers bound the row with TBLlineTableRows. The
// pointer dies when the slot is next allocated or released.
int32_t* rowsOf(int32_t slot) {
  TableSlot* s = TBLslot(slot);
  return s && s->block ? reinterpret_cast<int32_t*>(s->block) : nullptr;
}

}  // namespace

uint8_t* TBLallocLineTable(int32_t slot, int32_t rows) {
  // Tested before TBLallocSlot, which releases the old block first. The row limit also keeps the
  // byte count at 2^25 or less, well within 32 bits.
  if (!TBLslot(slot) || rows < 0 || rows > LINE_TABLE_MAX_ROWS) {
    DIAGreport("render", "line table of %d rows refused for table slot %d", rows, slot);
    return nullptr;
  }
  return TBLallocSlot(slot, uint32_t(rows) * LINE_TABLE_ROW_BYTES);
}

// Column 0 means no row is open; a row is added only once its first field is found, so the result
// is always a multiple of eight values. A first line of 5 and 6 gives 5 6 0 0 0 0 0 0; a second
// line of 7 alone gives 7 6 0 0 0 0 0 0.
std::vector<int32_t> TBLparseLineTable(const void* text, size_t size) {
  FieldReader r = FLDopen(text, size);
  std::vector<int32_t> cells;
  size_t row = 0;
  int32_t column = 0;
  auto above = [&](int32_t c) { return row > 0 ? cells[(row - 1) * LINE_TABLE_COLUMNS + size_t(c)] : 0; };
  for (;;) {
    // Line breaks may be skipped only between rows, so the break after an eighth value does not
    // make a further row.
    FLDskipToField(r, column == 0);
    if (FLDatLineEnd(r)) {
      if (column == 0) break;  // at the end: a line break at a row's start has been skipped
      for (; column < LINE_TABLE_COLUMNS; ++column) cells[row * LINE_TABLE_COLUMNS + size_t(column)] = above(column);
      ++row;
      column = 0;
      continue;
    }
    if (column == 0) {
      if (row == size_t(LINE_TABLE_MAX_ROWS)) {
        DIAGreport("render", "line table text holds more than %d rows: the rest is not read", LINE_TABLE_MAX_ROWS);
        break;
      }
      try {
        // A failed resize leaves the vector unchanged, so the rows read so far are still returned.
        cells.resize((row + 1) * LINE_TABLE_COLUMNS, 0);
      } catch (const std::bad_alloc&) {
        DIAGreport("render", "line table text: no memory past %zu rows; the rest is not read", row);
        break;
      }
    }
    const int32_t value = FLDtakeRepeat(r) ? above(column) : FLDreadInt(r);
    cells[row * LINE_TABLE_COLUMNS + size_t(column)] = value;
    if (++column == LINE_TABLE_COLUMNS) {
      ++row;
      column = 0;
    }
    FLDendField(r);
  }
  return cells;
}

uint8_t* TBLloadLineTable(int32_t slot, const char* name, int32_t* outRows) {
  uint32_t size = 0;
  uint8_t* data = TBLslot(slot) ? FLDreadDataFile(name, &size) : nullptr;
  if (!data) {
    DIAGreportSjis("render", "line table \"%s\" cannot be loaded into table slot %d", name ? name : "", slot);
    return nullptr;
  }
  // Parsed in full before the slot is touched: the old table survives until TBLallocSlot, but is
  // lost if that allocation fails.
  const std::vector<int32_t> cells = TBLparseLineTable(data, size);
  FILfreeBuffer(data);
  const uint32_t rows = uint32_t(cells.size() / LINE_TABLE_COLUMNS);
  uint8_t* block = TBLallocSlot(slot, rows * LINE_TABLE_ROW_BYTES);
  if (!block) {
    DIAGreportSjis("render", "line table \"%s\": no memory for %u rows", name, rows);
    return nullptr;
  }
  // With no rows the vector's data pointer may be null, which memcpy must not be given.
  if (rows) std::memcpy(block, cells.data(), size_t(rows) * LINE_TABLE_ROW_BYTES);
  if (outRows) *outRows = int32_t(rows);
  return block;
}

int32_t TBLlineTableRows(int32_t slot) {
  const TableSlot* s = TBLslot(slot);
  // Bytes short of a whole row are dropped: 100 bytes count as 3 rows.
  return s && s->block ? int32_t(s->byteSize / LINE_TABLE_ROW_BYTES) : 0;
}

void TBLcmdLTblAlloc(ArgCursor* cursor) {
  int32_t slot = -1, rows = 0;
  SCRreadArgs(cursor, slot, rows);
  TBLallocLineTable(slot, rows);
}

void TBLcmdLTblLoad(ArgCursor* cursor) {
  int32_t slot = -1, reg = -1;
  char name[260] = {};
  SCRreadArgs(cursor, slot, SCRtext(name), reg);
  // Checked before loading, so a bad register leaves the slot alone. A negative register is
  // accepted and means the row count is not stored.
  if (reg >= REG_COUNT) {
    DIAGreportSjis("render", "line table \"%s\": register %d does not exist; not loaded", name, reg);
    return;
  }
  int32_t rows = 0;
  if (TBLloadLineTable(slot, name, &rows) && reg >= 0) REGset(reg, rows);
}

void TBLcmdLTblSet(ArgCursor* cursor) {
  int32_t slot = -1, row = 0, reg = 0;
  SCRreadArgs(cursor, slot, row, reg);
  int32_t* rows = rowsOf(slot);
  const int32_t held = TBLlineTableRows(slot);
  // Eight registers are read from reg onwards, so the last allowed start is REG_COUNT - 8.
  if (!rows || row < 0 || row >= held || reg < 0 || reg > int32_t(REG_COUNT) - LINE_TABLE_COLUMNS) {
    DIAGreport("render", "LTblSet of row %d of table slot %d (%d rows) from register %d refused", row, slot, held,
               reg);
    return;
  }
  for (int32_t c = 0; c < LINE_TABLE_COLUMNS; ++c) rows[size_t(row) * LINE_TABLE_COLUMNS + size_t(c)] = REGget(reg + c);
}

void TBLcmdLTblSet2(ArgCursor* cursor) {
  int32_t slot = -1, first = 0, count = 0, column = 0, value = 0;
  SCRreadArgs(cursor, slot, first, count, column, value);
  if (count <= 0) return;
  int32_t* rows = rowsOf(slot);
  const int32_t held = TBLlineTableRows(slot);
  // The sum is widened because first = 2147483647 with count = 1 would overflow 32 bits. Once it
  // is known to be within held, the loop below can add in 32 bits.
  if (!rows || first < 0 || int64_t(first) + count > held || column < 0 || column >= LINE_TABLE_COLUMNS) {
    DIAGreport("render", "LTblSet2 of %d rows from row %d, column %d, of table slot %d (%d rows) refused", count,
               first, column, slot, held);
    return;
  }
  for (int32_t r = first; r < first + count; ++r) rows[size_t(r) * LINE_TABLE_COLUMNS + size_t(column)] = value;
}
