// Free data tables. FreeDBCtrl has no replay guard: the tables are not part of the page state,
// so a replayed page builds them as the first run did.
#include "simulation/free_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "host/codepage.h"
#include "host/diag.h"
#include "platform/files/field_reader.h"
#include "platform/files/paths.h"
#include "render/kernels/table_slots.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/command_table.h"
#include "script/register_file.h"

namespace {

// Rows of one table at most; with FDB_MAX_BYTES this keeps every product of sizes in 32 bits.
constexpr uint64_t kMaxRows = 1u << 24;
// Rows are added in steps of this size, and the size limit is tested on the whole step, not on
// single rows.
constexpr uint32_t kGrowRows = 4096;

enum class FieldKind : uint8_t { Int, Float, Text };
// Sizes are in 32-bit words, so a text field is rounded up: 10 bytes take 3 words. A length of 0
// gives a field of no words, which still consumes a field of the text.
struct Field {
  FieldKind kind;
  uint32_t words;
  uint32_t offset;  // in words from the row's start
};

// A block is laid out as the header, one 32-bit size per dimension, then the rows.
uint64_t headerBytes(uint64_t ndims) { return sizeof(DataTableHeader) + 4 * ndims; }

// The row count is tested first, which keeps the 64-bit product after it from overflowing.
bool sizeAllowed(uint64_t ndims, uint64_t rowBytes, uint64_t rows) {
  return rows <= kMaxRows && headerBytes(ndims) + rowBytes * rows <= FDB_MAX_BYTES;
}

// The table in the slot with its sizes, or null when the slot's block does not hold a whole
// header: whatever filled the slot last is read as a table, so nothing in it is trusted.
const DataTableHeader* tableIn(int32_t slot, const uint32_t** dims) {
  const TableSlot* s = TBLslot(slot);
  // The fixed header must fit before ndims can be read, and ndims must be bounded before the sizes
  // are used. The rows are not checked here, so callers test their own range against the block.
  if (!s || !s->block || s->byteSize < sizeof(DataTableHeader)) return nullptr;
  const auto* h = reinterpret_cast<const DataTableHeader*>(s->block);
  if (h->ndims > uint32_t(FDB_MAX_ENTRIES) || headerBytes(h->ndims) > s->byteSize) return nullptr;
  *dims = reinterpret_cast<const uint32_t*>(s->block + sizeof(DataTableHeader));
  return h;
}

// The field descriptors of a format; false (reported) when it is refused.
bool parseFormat(const char* format, std::vector<Field>& fields, uint32_t& rowWords) {
  // Text outside the field marks is ignored. The format "%d,%f,%10s" gives offsets 0, 1 and 2 with
  // 1, 1 and 3 words, so rowWords is 5.
  const char* end = format + std::strlen(format);
  uint64_t words = 0;
  for (const char* p = format; p < end;) {
    // Both bytes of a double-byte character are passed over together, so the second is not
    // examined as a character of its own.
    if (HOSTisLeadByte(uint8_t(*p)) && p + 1 < end) {
      p += 2;
      continue;
    }
    // After a mark that is no field, scanning resumes just behind the percent sign. Two percent
    // signs are therefore no escape: "%%d" still yields an integer field.
    if (*p++ != '%' || p == end) continue;
    Field f{};
    if (*p == 'd' || *p == 'D' || *p == 'f' || *p == 'F') {
      f = Field{*p == 'd' || *p == 'D' ? FieldKind::Int : FieldKind::Float, 1, 0};
      ++p;
    } else {
      const char* stop = p;
      const int32_t n = FLDparseInt(p, end, &stop);
      if (stop == p || stop == end || (*stop != 's' && *stop != 'S')) continue;
      // The upper bound also keeps the rounding to words below from overflowing.
      if (n < 0 || uint32_t(n) > FDB_MAX_BYTES) {
        DIAGreportSjis("simulation", "data table format \"%s\": a text field of %d bytes; refused", format, n);
        return false;
      }
      f = Field{FieldKind::Text, (uint32_t(n) + 3) / 4, 0};
      p = stop + 1;
    }
    if (fields.size() == size_t(FDB_MAX_ENTRIES)) {
      DIAGreportSjis("simulation", "data table format \"%s\" holds more than %d fields; refused", format,
                     FDB_MAX_ENTRIES);
      return false;
    }
    f.offset = uint32_t(words);
    words += f.words;
    if (words * 4 > FDB_MAX_BYTES) {
      DIAGreportSjis("simulation", "data table format \"%s\": rows too long; refused", format);
      return false;
    }
    fields.push_back(f);
  }
  if (fields.empty()) {
    DIAGreportSjis("simulation", "data table format \"%s\" holds no field; refused", format);
    return false;
  }
  rowWords = uint32_t(words);
  return true;
}

// The words may hold spare zeroed rows beyond the count in rows. The flag tells a text without any
// field from one whose first row was left incomplete, which also has no rows.
struct TextRows {
  std::vector<uint32_t> words;
  uint64_t rows = 0;
  bool anyField = false;
};

// The rows the text holds by the fields. A row ends when its last field is read, or at a line
// break once a row is complete (the rest copied from the row above); the first row runs on
// across line breaks. Reading stops early (reported) when the rows outgrow the table's limit.
TextRows readRows(const uint8_t* data, uint32_t size, const std::vector<Field>& fields, uint32_t rowWords,
                  uint32_t ndims, const char* name) {
  TextRows t;
  uint64_t allocated = 0;
  size_t pos = 0;
  // The address is worked out anew on each use because growing the vector may move its storage.
  auto row = [&](uint64_t r) { return t.words.data() + r * rowWords; };
  // Needs a row above, so callers test t.rows first. With three integer fields, a line "4" under
  // the row 1, 2, 3 becomes 4, 2, 3.
  auto completeRow = [&] {
    const uint32_t from = fields[pos].offset;
    if (rowWords > from) std::memcpy(row(t.rows) + from, row(t.rows - 1) + from, (rowWords - from) * 4u);
    ++t.rows;
    pos = 0;
  };
  // Gives false for the size limit and for lack of memory alike; the rows read so far stay usable
  // in both cases.
  auto grow = [&] {
    const uint64_t more = allocated + kGrowRows;
    if (!sizeAllowed(ndims, uint64_t(rowWords) * 4, more)) return false;
    try {
      t.words.resize(more * rowWords, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    allocated = more;
    return true;
  };
  FieldReader r = FLDopen(data, size);
  for (;;) {
    // Between rows, line breaks are skipped as well, so a blank line adds no row. Inside a row the
    // break must stay visible to the test below.
    FLDskipToField(r, pos == 0);
    if (FLDatEnd(r)) break;
    if (FLDatLineEnd(r)) {
      if (t.rows > 0)
        completeRow();
      else
        FLDskipToField(r, true);  // the first row goes on past the break
      continue;
    }
    if (pos == 0 && t.rows == allocated && !grow()) {
      DIAGreportSjis("simulation", "data table \"%s\": no room past %llu rows; the rest is not read", name,
                     static_cast<unsigned long long>(t.rows));
      break;
    }
    t.anyField = true;
    const Field& f = fields[pos];
    uint32_t* word = row(t.rows) + f.offset;
    // A repeat mark copies the same field from the row above. In the first row there is none, and
    // the field stays 0.
    if (FLDtakeRepeat(r)) {
      if (t.rows > 0 && f.words) std::memcpy(word, row(t.rows - 1) + f.offset, f.words * 4u);
    } else if (f.kind == FieldKind::Int) {
      *word = uint32_t(FLDreadInt(r));
    } else if (f.kind == FieldKind::Float) {
      const float v = FLDreadFloat(r);
      std::memcpy(word, &v, sizeof v);
    } else {
      FLDskipText(r);  // text is not kept: its words stay 0
    }
    // The field count ends a row, not the line: with two integer fields, a line of four numbers
    // makes two rows.
    if (++pos == fields.size()) {
      ++t.rows;
      pos = 0;
    }
    FLDendField(r);
  }
  // The end of the text completes a partial row as a line break does. A partial first row has
  // nothing to copy from and is not counted.
  if (pos > 0 && t.rows > 0) completeRow();
  return t;
}

// This row count is the script's result for a made table. No dimensions give 1, and a dimension of
// 0 gives 0, the same value the callers return on failure.
int32_t product(int32_t ndims, const int32_t* dims) {
  int64_t p = 1;
  for (int32_t k = 0; k < ndims; ++k) p *= dims[k];
  return int32_t(p);  // the sizes were bounded when the table was made
}

// ---- FreeDBCtrl

std::vector<int32_t> readList(ArgCursor* cursor, int32_t count) {
  // The count must be bounded before the call, since it sizes the vector: the define and load
  // operations use listAllowed, and the copy relies on tableIn.
  std::vector<int32_t> v(size_t(count), 0);
  for (int32_t& x : v) SCRreadArg(cursor, x);
  return v;
}

bool listAllowed(int32_t count, const char* what, int32_t slot) {
  if (count >= 0 && count <= FDB_MAX_ENTRIES) return true;
  DIAGreport("simulation", "FreeDBCtrl on table slot %d: %d %s; refused", slot, count, what);
  return false;
}

int32_t defineOp(ArgCursor* cursor, int32_t slot) {
  int32_t tag = 0, rowBytes = 0, ndims = 0;
  SCRreadArgs(cursor, tag, rowBytes, ndims);
  if (!listAllowed(ndims, "dimensions", slot)) {
    // FDBalloc would release the slot but is not reached on this path, so the old table is freed
    // here. loadOp, in contrast, keeps the old table when it refuses the dimension count.
    FDBfree(slot);
    return 0;
  }
  const std::vector<int32_t> dims = readList(cursor, ndims);
  return FDBalloc(slot, tag, rowBytes, ndims, dims.data()) ? product(ndims, dims.data()) : 0;
}

int32_t loadOp(ArgCursor* cursor, int32_t slot) {
  char name[FIL_PATH_BYTES + 1] = {};
  std::vector<char> format(8192, 0);
  int32_t tag = 0, ndims = 0;
  SCRreadArgs(cursor, SCRtext(name), tag, SCRtext(format.data(), int32_t(format.size())), ndims);
  if (!listAllowed(ndims, "dimensions", slot)) return 0;
  std::vector<int32_t> dims = readList(cursor, ndims);
  // FDBloadText writes the computed last dimension into dims, so the product must be taken after
  // it returns.
  return FDBloadText(slot, name, tag, format.data(), ndims, dims.data()) ? product(ndims, dims.data()) : 0;
}

// Ops 256 and 257: count words between registers from reg on and the row's words from column on.
int32_t copyOp(ArgCursor* cursor, int32_t slot, bool toRegisters) {
  int32_t reg = 0, column = 0, count = 0;
  SCRreadArgs(cursor, reg, column, count);
  const uint32_t* dims = nullptr;
  const DataTableHeader* h = tableIn(slot, &dims);
  if (!h) {
    DIAGreport("simulation", "FreeDBCtrl copy on table slot %d, which holds no data table; nothing copied", slot);
    return 0;
  }
  // The number of indices comes from the table itself, so the table has to be found before the
  // remaining arguments can be read.
  const std::vector<int32_t> indices = readList(cursor, int32_t(h->ndims));
  uint32_t* row = FDBelement(slot, indices.data(), int32_t(indices.size()));
  if (!row) return 0;
  const int64_t rowWords = h->rowBytes / 4;
  int32_t copied = 0;
  for (int64_t k = 0; k < count; ++k) {
    const int64_t r = int64_t(reg) + k, c = int64_t(column) + k;
    // Leading negative positions are skipped in step, which keeps registers and columns paired.
    // With reg 10, column -2 and count 5, registers 12 to 14 pair with columns 0 to 2 and the
    // result is 3.
    if (r < 0 || c < 0) continue;
    if (r >= REG_COUNT || c >= rowWords) break;
    if (toRegisters)
      REGset(int32_t(r), int32_t(row[c]));
    else
      row[c] = uint32_t(REGget(int32_t(r)));
    ++copied;
  }
  return copied;
}

// The shape fill's value of entry i of a quarter of q entries.
double shapeValue(int32_t kind, const Cell& cell, int32_t i, int32_t q, int32_t p8, int32_t p9, int32_t p10) {
  // The float literals are widened to double, so their single precision rounding is part of the
  // result; double literals would change it slightly.
  const double percent = 0.01f, halfPi = 1.5707964f, quarterPi = 0.7853982f, root2 = 1.4142135f;
  // The value is s in the middle and falls to s * r within p9 entries of either end of the
  // quarter. With p8 = 100, s is about 1 and r about 0.414, so entry 0 gets about 0.414. When p9
  // is 0 neither branch applies, so the division by p9 is not reached.
  if (kind == 0x10) {
    const double s = p8 * percent, r = 1 / (s + root2);
    int32_t x = -1;
    if (i < p9)
      x = i;
    else if (int64_t(i) >= int64_t(q) - p9)
      x = q - i;
    return x < 0 ? s : s * (r + (1 - r) * std::sin(x * halfPi / p9));
  }
  if (kind == 0x20) {
    // At entry 0 this comes to a. Halfway through the quarter it is (1 + b) * (a + 1) * root2 - 1,
    // so with p8 and p9 both 0 it climbs from 0 to about 0.414.
    const double a = p8 * percent, b = p9 * percent, t = i * halfPi / q;
    return ((1 - std::cos(4 * t)) * b * 0.5 + 1) * std::cos(t - quarterPi) * (a + 1) * root2 - 1;
  }
  // The distances run from the cell's origin to its four edges. A 100 by 60 cell with origin 50,
  // 30 gives 50 and 30; with p8 = 200 and p10 = 80, the scaled 100 is too large and the result is
  // 80 / 50 = 1.6. The upper limit p10 is tested before p9, and the entry number plays no part.
  const int64_t d[4] = {cell.originX, cell.originY, int64_t(cell.srcW) - cell.originX,
                        int64_t(cell.srcH) - cell.originY};
  int64_t dmin = d[0], dmax = d[0];
  for (int64_t v : d) {
    if (v < dmin) dmin = v;
    if (v > dmax) dmax = v;
  }
  const double s = p8 * percent;
  // A zero distance would make the scale infinite: the plain scale stands instead.
  if (s * double(dmax) > p10 && dmax != 0) return p10 / double(dmax);
  if (s * double(dmin) < p9 && dmin != 0) return p9 / double(dmin);
  return s;
}

void shapeFillOp(ArgCursor* cursor, int32_t slot) {
  int32_t kind = 0, first = 0, count = 0, cellNo = -1, p8 = 0, p9 = 0, p10 = 0;
  SCRreadArgs(cursor, kind, first, count, cellNo, p8, p9);
  // The first two kinds have no p10 argument, so it is read for the other kinds alone.
  if (kind != 0x10 && kind != 0x20) SCRreadArgs(cursor, p10);
  const Cell* cell = SCRcell(cellNo);
  // A remainder is left unwritten: a count of 10 gives quarters of 2 entries, 8 in total.
  const int32_t q = count / 4;
  if (!cell || q <= 0) return;
  const uint32_t* dims = nullptr;
  const DataTableHeader* h = tableIn(slot, &dims);
  const TableSlot* s = TBLslot(slot);
  const uint64_t area = h ? s->byteSize - headerBytes(h->ndims) : 0;
  // The sign of first is tested before the cast, and the end is computed in 64 bits, so a large
  // first cannot wrap round to a small offset.
  if (!h || first < 0 || (uint64_t(first) + 4 * uint64_t(q)) * 8 > area) {
    DIAGreport("simulation", "FreeDBCtrl shape fill of entries %d to %lld of table slot %d (%llu bytes of data) "
               "refused", first, static_cast<long long>(first) + 4LL * q - 1, slot,
               static_cast<unsigned long long>(area));
    return;
  }
  // Entries of 8 bytes are counted from the start of the data area, regardless of the table's own
  // row size.
  uint8_t* entries = s->block + headerBytes(h->ndims) + uint64_t(first) * 8;
  for (int32_t i = 0; i < q; ++i) {
    const float value = float(shapeValue(kind, *cell, i, q, p8, p9, p10));
    const uint32_t zero = 0;
    // The four quarters receive the same values, each as a float followed by a zero word.
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      uint8_t* e = entries + (uint64_t(quarter) * q + i) * 8;
      std::memcpy(e, &value, 4);
      std::memcpy(e + 4, &zero, 4);
    }
  }
}

}  // namespace

void FDBfree(int32_t slot) { TBLreleaseSlot(slot); }

uint8_t* FDBalloc(int32_t slot, int32_t tag, int32_t rowBytes, int32_t ndims, const int32_t* dims) {
  // The old block goes before any check, so a refused request leaves the slot without its former
  // table.
  TBLreleaseSlot(slot);
  if (!TBLslot(slot)) {
    DIAGreport("simulation", "data table in table slot %d refused: no such slot", slot);
    return nullptr;
  }
  uint64_t rows = 1;
  bool sizes = rowBytes >= 0 && ndims >= 0 && ndims <= FDB_MAX_ENTRIES;
  // The product is checked after each factor, so it stops growing just past the limit and cannot
  // overflow. No dimensions make one row; a size of 0 makes none.
  for (int32_t k = 0; sizes && k < ndims; ++k) {
    sizes = dims[k] >= 0;
    rows = sizes ? rows * uint64_t(dims[k]) : 0;
    if (rows > kMaxRows) sizes = false;
  }
  // Rows are padded to whole words, so 10 bytes become 12, and the header records the padded size.
  const uint32_t row = (uint32_t(rowBytes) + 3) & ~3u;
  if (!sizes || !sizeAllowed(uint64_t(ndims), row, rows)) {
    DIAGreport("simulation", "data table in table slot %d of %d dimensions and %d-byte rows refused", slot, ndims,
               rowBytes);
    return nullptr;
  }
  uint8_t* block = TBLallocSlot(slot, uint32_t(headerBytes(uint64_t(ndims)) + row * rows));
  if (!block) {
    DIAGreport("simulation", "data table in table slot %d: no memory", slot);
    return nullptr;
  }
  const DataTableHeader h{uint32_t(tag), row, uint32_t(ndims)};
  std::memcpy(block, &h, sizeof h);
  if (ndims > 0) std::memcpy(block + sizeof h, dims, 4 * size_t(ndims));
  return block;
}

// The last entry of dims is output: it is computed from the rows read, and the caller's value is
// ignored. Refusals before the text is read leave the slot's old table in place, while a text
// without fields releases it.
uint8_t* FDBloadText(int32_t slot, const char* name, int32_t tag, const char* format, int32_t ndims, int32_t* dims) {
  if (!name) name = "";
  if (!TBLslot(slot) || ndims < 0 || ndims > FDB_MAX_ENTRIES) {
    DIAGreportSjis("simulation", "data table \"%s\" into table slot %d of %d dimensions refused", name, slot, ndims);
    return nullptr;
  }
  // Every size but the last divides the rows; each must be 1 or more.
  uint64_t per = 1;
  for (int32_t k = 0; k + 1 < ndims; ++k) {
    per = dims[k] > 0 ? per * uint64_t(dims[k]) : 0;
    if (per == 0 || per > kMaxRows) {
      DIAGreportSjis("simulation", "data table \"%s\": dimension %d of size %d refused", name, k, dims[k]);
      return nullptr;
    }
  }
  std::vector<Field> fields;
  uint32_t rowWords = 0;
  if (!parseFormat(format ? format : "", fields, rowWords)) return nullptr;
  uint32_t size = 0;
  uint8_t* data = FLDreadDataFile(name, &size);
  if (!data) {
    SCRdebugLog(-1, 0x1000, "GLine Load Error:[%s]\n", name);
    return nullptr;
  }
  TextRows t = readRows(data, size, fields, rowWords, uint32_t(ndims), name);
  // The rows are already copied out of the text, so it can be freed ahead of the later returns.
  FILfreeBuffer(data);
  if (!t.anyField) {
    TBLreleaseSlot(slot);
    return nullptr;
  }
  uint64_t rows = t.rows;
  // The rows must fill the last dimension evenly. With sizes 4 and unknown, 10 rows are padded to
  // 12 by repeating the tenth, and the last size becomes 3. A remainder implies at least one row,
  // so there is a row to repeat.
  if (rows % per) {
    rows += per - rows % per;
    if (!sizeAllowed(uint64_t(ndims), uint64_t(rowWords) * 4, rows)) {
      DIAGreportSjis("simulation", "data table \"%s\": %llu rows do not fit; not loaded", name,
                     static_cast<unsigned long long>(rows));
      return nullptr;
    }
    try {
      // This can shrink the vector as well as grow it, since it may still hold spare rows from
      // reading.
      t.words.resize(rows * rowWords, 0);
    } catch (const std::bad_alloc&) {
      DIAGreportSjis("simulation", "data table \"%s\": no memory for %llu rows", name,
                     static_cast<unsigned long long>(rows));
      return nullptr;
    }
    for (uint64_t r = t.rows; r < rows; ++r)
      std::copy_n(t.words.begin() + int64_t((t.rows - 1) * rowWords), rowWords, t.words.begin() + int64_t(r * rowWords));
  }
  // Without dimensions the row count is not recorded in the block, and FDBelement can then name
  // the first row alone.
  if (ndims > 0) dims[ndims - 1] = int32_t(rows / per);
  const uint64_t header = headerBytes(uint64_t(ndims));
  uint8_t* block = TBLallocSlot(slot, uint32_t(header + uint64_t(rowWords) * 4 * rows));
  if (!block) {
    DIAGreportSjis("simulation", "data table \"%s\": no memory", name);
    return nullptr;
  }
  const DataTableHeader h{uint32_t(tag), rowWords * 4, uint32_t(ndims)};
  std::memcpy(block, &h, sizeof h);
  if (ndims > 0) std::memcpy(block + sizeof h, dims, 4 * size_t(ndims));
  if (rows && rowWords) std::memcpy(block + header, t.words.data(), size_t(rows * rowWords * 4));
  return block;
}

// The first index runs fastest: with sizes 4 and 3, indices 1 and 2 name row 1 + 4 * 2 = 9.
uint32_t* FDBelement(int32_t slot, const int32_t* indices, int32_t count) {
  const uint32_t* dims = nullptr;
  const DataTableHeader* h = tableIn(slot, &dims);
  if (!h || count != int32_t(h->ndims)) return nullptr;
  const TableSlot* s = TBLslot(slot);
  uint64_t row = 0, stride = 1;
  for (int32_t k = 0; k < count; ++k) {
    if (indices[k] < 0 || uint32_t(indices[k]) >= dims[k]) return nullptr;
    row += stride * uint64_t(indices[k]);
    if (row > s->byteSize) return nullptr;
    // Past the block's size a stride only tells that a later index above 0 names no row.
    stride = std::min(stride * dims[k], uint64_t(s->byteSize) + 1);
  }
  const uint64_t at = headerBytes(h->ndims) + row * h->rowBytes;
  // The whole row must lie inside the block, because the sizes in the header are not proof that
  // the rows are there.
  if (at + h->rowBytes > s->byteSize) return nullptr;
  return reinterpret_cast<uint32_t*>(s->block + at);
}

void FDBcmdFreeDBCtrl(ArgCursor* cursor) {
  int32_t resultReg = -1, slot = -1, op = -1;
  SCRreadArgs(cursor, resultReg, slot, op);
  // Operations without a result of their own, such as the shape fill, the release and unknown
  // numbers, report this -1.
  int32_t result = -1;
  switch (op) {
    case 0: result = defineOp(cursor, slot); break;
    case 1: result = loadOp(cursor, slot); break;
    case 256: result = copyOp(cursor, slot, true); break;
    case 257: result = copyOp(cursor, slot, false); break;
    case 0x8000: shapeFillOp(cursor, slot); break;
    case 0xFFFF: FDBfree(slot); break;
    default: break;
  }
  SCRskipRest(cursor);
  if (resultReg >= 0 && resultReg < REG_COUNT) REGset(resultReg, result);
}
