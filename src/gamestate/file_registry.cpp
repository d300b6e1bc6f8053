// The file registry: script-registered data files under numeric keys, with numbers and texts
// that scripts query them by. Saved states name files by these keys.
#include "gamestate/file_registry.h"

#include <cstring>
#include <string>

#include "gamestate/registers.h"
#include "host/codepage.h"
#include "platform/files/paths.h"
#include "script/command_api.h"

// Keeps a fixed table of files entered by scripts and answers queries by key, by name or by a test
// of their numbers. A row is in use while its stored key is not 0. The run functions at the end
// read a statement's arguments for the command functions, whose results go into registers.
// IFileNum, IFileVal and IFileStr share one match test, so a script can count matches and then
// fetch them by index; the index follows table order and holds only until the table changes.
FileRegistryState FileRegistry;

namespace {

// The mask holds four groups of eight bits, bit j of a group for number j: equal, different, at
// least, and sharing a bit, from the lowest group up. All tests asked for must hold, and mask 0
// accepts any entry. Mask 0x00020001 with values 3 and 10 wants Numbers[0] equal to 3 and
// Numbers[1] of 10 or more.
bool matches(const FileRegistryEntry& e, uint32_t mask, const int32_t (&v)[FREG_NUMBER_COUNT]) {
  for (int j = 0; j < FREG_NUMBER_COUNT; ++j) {
    const int32_t n = e.Numbers[j];
    if ((mask >> j) & 1 && n != v[j]) return false;
    if ((mask >> (8 + j)) & 1 && n == v[j]) return false;
    if ((mask >> (16 + j)) & 1 && n < v[j]) return false;
    if ((mask >> (24 + j)) & 1 && (n & v[j]) == 0) return false;
  }
  return true;
}

void takeValues(std::span<const int32_t> values, int32_t (&v)[FREG_NUMBER_COUNT]) {
  for (int j = 0; j < FREG_NUMBER_COUNT; ++j) v[j] = j < static_cast<int>(values.size()) ? values[j] : 0;
}

// The n-th entry in use that matches (from 0), or null.
const FileRegistryEntry* nthMatch(int32_t n, uint32_t mask, std::span<const int32_t> values) {
  if (n < 0) return nullptr;
  int32_t v[FREG_NUMBER_COUNT];
  takeValues(values, v);
  for (const FileRegistryEntry& e : FileRegistry.Entries) {
    if (e.Key == 0 || !matches(e, mask, v)) continue;
    // Counts down over matches only: n = 2 passes over two and returns the third.
    if (n-- == 0) return &e;
  }
  return nullptr;
}

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

const char* FREGfindName(int32_t key) {
  // Free rows carry key 0, so a search for it would hit one of them.
  if (key == 0) return nullptr;
  for (const FileRegistryEntry& e : FileRegistry.Entries)
    if (e.Key == key) return e.Name;
  return nullptr;
}

int32_t FREGfindKeyByBase(const char* name) {
  if (!name) return 0;
  const char* ext = FILfindExt(name);
  // FILfindExt points behind the dot, or at the terminator when there is no extension.
  size_t len = static_cast<size_t>(ext - name);
  // Drops the dot too: "bg01.bmp" has its extension at offset 5 and gets a length of 4. The second
  // test covers a name ending in a bare dot.
  if (*ext || (len > 0 && name[len - 1] == '.')) len = len > 0 ? len - 1 : 0;
  for (const FileRegistryEntry& e : FileRegistry.Entries) {
    if (e.Key == 0) continue;
    size_t i = 0;
    while (i < len && e.Name[i] && fold(e.Name[i]) == fold(name[i])) ++i;
    if (i == len) return e.Key;
  }
  return 0;
}

// Takes the first free row; with all 1024 in use nothing is stored. The key is not looked up
// first, so a key entered twice fills two rows, and FREGfindName answers from the earlier one.
void FREGcmdFileSet(int32_t key, std::string_view name, std::span<const int32_t> numbers,
                    std::span<const std::string_view> texts) {
  for (FileRegistryEntry& e : FileRegistry.Entries) {
    if (e.Key != 0) continue;
    // The shift by one lets scripts use 0 as a key: 4 is stored as 5. The addition is unsigned
    // because a signed one could overflow.
    e.Key = static_cast<int32_t>(static_cast<uint32_t>(key) + 1u);
    // A name longer than the field is cut on a character boundary.
    HOSTcopySjisField(e.Name, sizeof e.Name, name);
    for (size_t j = 0; j < numbers.size() && j < FREG_NUMBER_COUNT; ++j) e.Numbers[j] = numbers[j];
    for (size_t j = 0; j < texts.size() && j < FREG_TEXT_COUNT; ++j) HOSTcopySjisField(e.Texts[j], FREG_TEXT_BYTES, texts[j]);
    ++FileRegistry.Count;
    return;
  }
}

void FREGcmdFileNum(int32_t reg, uint32_t mask, std::span<const int32_t> values) {
  int32_t v[FREG_NUMBER_COUNT];
  takeValues(values, v);
  int32_t count = 0;
  for (const FileRegistryEntry& e : FileRegistry.Entries)
    if (e.Key != 0 && matches(e, mask, v)) ++count;
  REGset(reg, count);
}

void FREGcmdFileVal(int32_t reg, int32_t n, uint32_t mask, std::span<const int32_t> values) {
  const FileRegistryEntry* e = nthMatch(n, mask, values);
  if (!e) return;
  for (int j = 0; j < FREG_NUMBER_COUNT; ++j) {
    // Widened so that reg + j cannot overflow. Numbers are skipped one by one: reg = -2 still puts
    // Numbers[2] to Numbers[7] into registers 0 to 5.
    const int64_t r = int64_t(reg) + j;
    if (r >= 0 && r < REG_COUNT) REGset(static_cast<int32_t>(r), e->Numbers[j]);
  }
}

void FREGcmdFileStr(int32_t reg, int32_t n, int32_t text, uint32_t mask, std::span<const int32_t> values) {
  if (text < 0 || text >= FREG_TEXT_COUNT) return;
  const FileRegistryEntry* e = nthMatch(n, mask, values);
  if (!e) return;
  const char* t = e->Texts[text];
  const size_t length = strnlen(t, FREG_TEXT_BYTES - 1);
  // Five bytes of text and the terminator need (5 + 4) / 4 = 2 registers. A run that reaches the
  // end of the register file is dropped whole, not cut.
  if (reg < 0 || int64_t(reg) + int64_t((length + 4) / 4) >= REG_COUNT) return;
  // Text lies in the registers in memory order, four bytes to a register.
  std::memcpy(reinterpret_cast<uint8_t*>(Registers.RegisterFile) + 4 * size_t(reg), t, length);
  reinterpret_cast<uint8_t*>(Registers.RegisterFile)[4 * size_t(reg) + length] = 0;
}

void FREGcmdFileReset(int32_t key) {
  for (FileRegistryEntry& e : FileRegistry.Entries) {
    // The loop goes on after a hit, so rows sharing a key are freed together.
    if (e.Key == 0 || (key != -1 && e.Key != key)) continue;
    e.Key = 0;
    e.Name[0] = '\0';
    --FileRegistry.Count;
  }
}

// ---- run functions ----

namespace {

// The match values that follow the mask: as many as the statement gives, at most eight.
size_t readValues(ArgCursor* cursor, int32_t (&values)[FREG_NUMBER_COUNT]) {
  // Stops at eight even when more arguments follow; in IFileSet the rest are texts, which are thus
  // reached only behind a full set of eight numbers.
  size_t n = 0;
  while (SCRargsLeft(cursor) > 0 && n < FREG_NUMBER_COUNT) SCRreadArg(cursor, values[n++]);
  return n;
}

}  // namespace

void FREGrunFileSet(ArgCursor* cursor) {
  int32_t key = 0;
  char name[4 * FREG_NAME_BYTES] = {};
  SCRreadArgs(cursor, key, SCRtext(name));
  int32_t numbers[FREG_NUMBER_COUNT] = {};
  const size_t numberCount = readValues(cursor, numbers);
  char texts[FREG_TEXT_COUNT][FREG_TEXT_BYTES] = {};
  std::string_view views[FREG_TEXT_COUNT];
  size_t textCount = 0;
  while (SCRargsLeft(cursor) > 0 && textCount < FREG_TEXT_COUNT) {
    SCRreadArg(cursor, SCRtext(texts[textCount]));
    views[textCount] = texts[textCount];
    ++textCount;
  }
  FREGcmdFileSet(key, name, std::span<const int32_t>(numbers, numberCount),
                 std::span<const std::string_view>(views, textCount));
}

void FREGrunFileNum(ArgCursor* cursor) {
  int32_t reg = -1, mask = 0;
  SCRreadArgs(cursor, reg, mask);
  int32_t values[FREG_NUMBER_COUNT] = {};
  const size_t n = readValues(cursor, values);
  // The arguments are read before the guard is asked, so the cursor has moved past them even when
  // the command does nothing.
  if (SCRreplayGuard()) return;
  FREGcmdFileNum(reg, static_cast<uint32_t>(mask), std::span<const int32_t>(values, n));
}

void FREGrunFileVal(ArgCursor* cursor) {
  int32_t reg = -1, nth = 0, mask = 0;
  SCRreadArgs(cursor, reg, nth, mask);
  int32_t values[FREG_NUMBER_COUNT] = {};
  const size_t n = readValues(cursor, values);
  if (SCRreplayGuard()) return;
  FREGcmdFileVal(reg, nth, static_cast<uint32_t>(mask), std::span<const int32_t>(values, n));
}

void FREGrunFileStr(ArgCursor* cursor) {
  int32_t reg = -1, nth = 0, text = 0, mask = 0;
  SCRreadArgs(cursor, reg, nth, text, mask);
  int32_t values[FREG_NUMBER_COUNT] = {};
  const size_t n = readValues(cursor, values);
  if (SCRreplayGuard()) return;
  FREGcmdFileStr(reg, nth, text, static_cast<uint32_t>(mask), std::span<const int32_t>(values, n));
}

void FREGrunFileReset(ArgCursor* cursor) {
  int32_t key = 0;
  SCRreadArgs(cursor, key);
  if (SCRreplayGuard()) return;
  FREGcmdFileReset(key);
}
