// Save naming, the global save and the global data it keeps: read pages, flags, values, choices.
//
// Sections: naming, the global save file, global data, script commands, run functions.
#include "gamestate/global_data.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "script/register_file.h"
#include "host/bytes.h"
#include "host/codepage.h"
#include "host/diag.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/scrambler.h"
#include "script/command_api.h"

// Builds the paths of the saves and keeps the global tables in memory, mirrored in one file of
// fixed size. The setters report a change through noteChange, which marks a rewrite as due once
// ISaveGbl or ILoadGbl has enabled writing; SAVflushGlobalSave later writes the whole image.
// Loading replaces the tables only after size, header and magic have passed. Both directions take
// path and magic from SaveNames, so IFNameSet has to run before a load that relies on its names.
SaveNamingState SaveNames;
GlobalDataState GlobalData;

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

// Length of the character at p (1 or 2 bytes), never past end.
size_t charLen(const char* p, const char* end) {
  // A lead byte with nothing behind it counts as one byte, so a walk in these steps ends exactly
  // at end.
  return HOSTisLeadByte(static_cast<uint8_t>(*p)) && p + 1 < end ? 2 : 1;
}

// True when the text ends with a single-byte separator (a trail byte that looks like "\" does
// not count).
bool endsWithSep(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool last = false;
  // Walks from the start because the last byte alone cannot tell whether it is a character or the
  // second half of one.
  while (p < end) {
    const size_t n = charLen(p, end);
    last = n == 1 && isSep(*p);
    p += n;
  }
  return last;
}

// A folder or name that scripts give must stay below the game folder: no root, no drive or
// stream colon, no ".." component.
const char* refusedPath(std::string_view text) {
  // Answers null for an accepted text, otherwise the reason, worded for the diagnostic in
  // SAVcmdFNameSet. An empty text passes, since a save may have no folder.
  if (text.empty()) return nullptr;
  if (isSep(text[0])) return "an absolute path";
  const char* p = text.data();
  const char* end = p + text.size();
  const char* component = p;
  // Includes the end position so that the last component is compared too: in "a/.." no separator
  // follows the "..".
  while (p <= end) {
    const bool boundary = p == end || (charLen(p, end) == 1 && isSep(*p));
    if (boundary) {
      if (std::string_view(component, static_cast<size_t>(p - component)) == "..") return "a climb out with \"..\"";
      if (p == end) break;
      component = p + 1;
      ++p;
      continue;
    }
    if (charLen(p, end) == 1 && *p == ':') return "a drive or stream colon";
    p += charLen(p, end);
  }
  return nullptr;
}

// Any negative number means the global save, 0 to 0xFFFF a slot, and 0x10000 upward the extra
// kind.
int kindOf(int32_t saveNumber) {
  if (saveNumber < 0) return SAV_KIND_GLOBAL;
  return saveNumber < SAV_NUMBER_EXTRA ? SAV_KIND_SLOT : SAV_KIND_EXTRA;
}

// A change made while writing is disabled stays in memory without a mark; it reaches the file with
// the next write, since a write takes in the full tables.
void noteChange() {
  if (GlobalData.GlobalSaveWritable) GlobalData.GlobalSavePending = 1;
}

}  // namespace

// ---- naming ----

int SAVbuildPath(char* pathOut, uint8_t* magicOut, int32_t saveNumber, int32_t createFolders) {
  // With the default names, slot 10 becomes "Save\KZR_s0A.dat" and the global save "KZR_gbl.dat",
  // which gets no number.
  const SaveNaming& n = SaveNames.Kinds[kindOf(saveNumber)];
  if (magicOut) std::memcpy(magicOut, n.Magic, SAV_MAGIC_BYTES);
  std::string path = n.Folder;
  if (!path.empty() && !endsWithSep(path)) path += '\\';
  path += n.Name;
  if (saveNumber >= 0) {
    char hex[4];
    // Only the low byte enters the name, always as two digits: 0x10003 adds "03".
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(saveNumber & 0xFF));
    path += hex;
  }
  path += '.';
  path += n.Extension;
  // Existing folders are no error and a folder that cannot be made shows in the write.
  if (createFolders) FILmakeDirs(path.c_str());
  if (pathOut) {
    const size_t len = path.size() < SAV_PATH_BYTES - 1 ? path.size() : SAV_PATH_BYTES - 1;
    std::memcpy(pathOut, path.data(), len);
    pathOut[len] = '\0';
  }
  return 1;
}

// ---- the global save file ----

int SAVbuildGlobalSave(uint8_t* image) {
  if (!image) return 0;
  std::memset(image, 0, GBL_FILE_SIZE);
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  HOSTwriteU16(image + 0, uint32_t(t.tm_year + 1900));
  HOSTwriteU16(image + 2, uint32_t(t.tm_mon + 1));
  HOSTwriteU16(image + 4, uint32_t(t.tm_mday));
  HOSTwriteU16(image + 6, uint32_t(t.tm_hour));
  HOSTwriteU16(image + 8, uint32_t(t.tm_min));
  HOSTwriteU16(image + 10, uint32_t(t.tm_sec));
  std::memcpy(image + GBL_OFF_MAGIC, SaveNames.Kinds[SAV_KIND_GLOBAL].Magic, SAV_MAGIC_BYTES);
  // The header is scrambled under the trailer key in force: the global save derives none.
  uint32_t length = GBL_HEADER_PLAIN;
  // The scrambler works in place and appends its trailer, so 20 bytes become 28 (0x1C), just where
  // the read pages begin. Another length would not fit the file's layout, so the image is given
  // up. The tables are filled in afterwards and stay unscrambled.
  if (!SCMscramble(image, &length) || length != GBL_HEADER_SCRAMBLED) return 0;

  std::memcpy(image + GBL_OFF_READ_PAGES, GlobalData.ReadPageBits, sizeof GlobalData.ReadPageBits);
  std::memcpy(image + GBL_OFF_FLAGS, GlobalData.GlobalFlags, sizeof GlobalData.GlobalFlags);
  // Values and choice records are written number by number through the host's writers; the two bit
  // tables above are plain bytes and can be copied as they are.
  for (int32_t i = 0; i < SAV_VALUE_COUNT; ++i) HOSTwriteU32(image + GBL_OFF_VALUES + 4 * i, GlobalData.GlobalValues[i]);
  for (int32_t i = 0; i < SAV_CHOICE_COUNT; ++i) {
    HOSTwriteU32(image + GBL_OFF_CHOICES + 8 * i, GlobalData.ChoiceRecords[i].Page);
    HOSTwriteU32(image + GBL_OFF_CHOICES + 8 * i + 4, static_cast<int32_t>(GlobalData.ChoiceRecords[i].Bits));
  }
  return 1;
}

int SAVwriteGlobalSave() {
  if (!GlobalData.GlobalSaveWritable) return 0;
  // A failed write is not retried on its own: the next change rewrites the whole file.
  GlobalData.GlobalSavePending = 0;
  char path[SAV_PATH_BYTES];
  SAVbuildPath(path, nullptr, SAV_NUMBER_GLOBAL, 1);
  // Static to keep 8628 bytes off the stack. Calls share the buffer, so two of them must not run
  // at the same time.
  static uint8_t image[GBL_FILE_SIZE];
  if (!SAVbuildGlobalSave(image)) return 0;
  if (!FILwriteFile(path, image, GBL_FILE_SIZE)) {
    DIAGreportSjis("save", "global save \"%s\" cannot be written; the old file stays", path);
    return 0;
  }
  return 1;
}

int SAVflushGlobalSave() {
  if (!GlobalData.GlobalSavePending) return 0;
  return SAVwriteGlobalSave();
}

void SAVglobalDataChanged() { noteChange(); }

int SAVloadGlobalSaveImage(const uint8_t* image, uint32_t size, const char* shownNameUtf8) {
  std::string name;
  if (shownNameUtf8) {
    name = shownNameUtf8;
  } else {
    char path[SAV_PATH_BYTES];
    SAVbuildPath(path, nullptr, SAV_NUMBER_GLOBAL, 0);
    name = HOSTsjisToUtf8(path);
  }
  // The size comes first because the copies below read at fixed offsets up to the last byte of the
  // file.
  if (!image || size != GBL_FILE_SIZE) {
    DIAGreport("save", "global save \"%s\" refused: %u bytes, not %u", name.c_str(), size, GBL_FILE_SIZE);
    return 0;
  }
  // The header is unscrambled in a copy, because the caller's image is const and the unscrambler
  // changes its buffer.
  uint8_t header[GBL_HEADER_SCRAMBLED];
  std::memcpy(header, image, sizeof header);
  uint32_t length = GBL_HEADER_SCRAMBLED;
  if (!SCMunscramble(header, &length)) {
    DIAGreport("save", "global save \"%s\" refused: its header does not unscramble", name.c_str());
    return 0;
  }
  // The expected magic is the one in force now, so a file written before IFNameSet changed the
  // magic is refused.
  if (std::memcmp(header + GBL_OFF_MAGIC, SaveNames.Kinds[SAV_KIND_GLOBAL].Magic, SAV_MAGIC_BYTES) != 0) {
    DIAGreport("save", "global save \"%s\" refused: another magic", name.c_str());
    return 0;
  }
  // GlobalData is first touched here, after the last check, so a refused image cannot leave
  // half-replaced tables. The writable and pending marks are left to the caller.
  std::memcpy(GlobalData.ReadPageBits, image + GBL_OFF_READ_PAGES, sizeof GlobalData.ReadPageBits);
  std::memcpy(GlobalData.GlobalFlags, image + GBL_OFF_FLAGS, sizeof GlobalData.GlobalFlags);
  for (int32_t i = 0; i < SAV_VALUE_COUNT; ++i) GlobalData.GlobalValues[i] = HOSTreadI32(image + GBL_OFF_VALUES + 4 * i);
  for (int32_t i = 0; i < SAV_CHOICE_COUNT; ++i) {
    GlobalData.ChoiceRecords[i].Page = HOSTreadI32(image + GBL_OFF_CHOICES + 8 * i);
    GlobalData.ChoiceRecords[i].Bits = static_cast<uint32_t>(HOSTreadI32(image + GBL_OFF_CHOICES + 8 * i + 4));
  }
  return 1;
}

int SAVloadGlobalSave() {
  // A change not yet written would otherwise be undone by reading the older file back.
  SAVflushGlobalSave();
  char path[SAV_PATH_BYTES];
  SAVbuildPath(path, nullptr, SAV_NUMBER_GLOBAL, 0);
  uint32_t size = 0;
  uint8_t* data = FILreadFile(path, &size, 0, 0);
  if (!data) return 0;  // no global save yet: the defaults stand
  const int ok = SAVloadGlobalSaveImage(data, size);
  // The buffer belongs to this function and is freed whether or not the image was accepted.
  FILfreeBuffer(data);
  return ok;
}

// ---- global data ----

int32_t SAVisPageRead(int32_t page) {
  if (page < 0 || page >= SAV_PAGE_COUNT) return 0;
  // Eight pages share a byte, lowest bit first: page 13 is bit 5 of byte 1. The global flags are
  // packed the same way.
  return (GlobalData.ReadPageBits[page >> 3] >> (page & 7)) & 1;
}

void SAVmarkPageRead(int32_t page) {
  // A page already read returns early, so going over it again causes no rewrite of the file.
  if (page < 0 || page >= SAV_PAGE_COUNT || SAVisPageRead(page)) return;
  GlobalData.ReadPageBits[page >> 3] |= uint8_t(1u << (page & 7));
  noteChange();
}

int32_t SAVtestGlobalFlag(int32_t flag) {
  if (flag < 0 || flag >= SAV_FLAG_COUNT) return 0;
  return (GlobalData.GlobalFlags[flag >> 3] >> (flag & 7)) & 1;
}

void SAVsetGlobalFlag(int32_t flag) {
  if (flag < 0 || flag >= SAV_FLAG_COUNT || SAVtestGlobalFlag(flag)) return;
  GlobalData.GlobalFlags[flag >> 3] |= uint8_t(1u << (flag & 7));
  noteChange();
}

void SAVclearGlobalFlag(int32_t flag) {
  if (flag < 0 || flag >= SAV_FLAG_COUNT || !SAVtestGlobalFlag(flag)) return;
  GlobalData.GlobalFlags[flag >> 3] &= uint8_t(~(1u << (flag & 7)));
  noteChange();
}

int32_t SAVgetGlobalValue(int32_t number) {
  return number >= 0 && number < SAV_VALUE_COUNT ? GlobalData.GlobalValues[number] : 0;
}

void SAVsetGlobalValue(int32_t number, int32_t value) {
  // Storing the value already there is no change and marks nothing, as with the flags.
  if (number < 0 || number >= SAV_VALUE_COUNT || GlobalData.GlobalValues[number] == value) return;
  GlobalData.GlobalValues[number] = value;
  noteChange();
}

// ---- script commands ----

int SAVcmdFNameSet(int32_t kind, std::string_view folder, std::string_view name, std::string_view extension,
                   std::string_view magic) {
  if (kind < 0 || kind >= SAV_KIND_COUNT) return 0;
  // Each text is cut at its first zero byte, so that the checks below judge the same text that
  // gets stored.
  folder = folder.substr(0, folder.find('\0'));
  name = name.substr(0, name.find('\0'));
  extension = extension.substr(0, extension.find('\0'));
  const char* why = refusedPath(folder);
  if (!why) why = refusedPath(name);
  if (!why && (extension.find_first_of("\\/:") != std::string_view::npos || extension == ".."))
    why = "a separator in the extension";
  // A length of 260 would leave no room for the terminator. Refusing it avoids a cut that would
  // name a different path.
  if (!why && (folder.size() >= SAV_NAME_BYTES || name.size() >= SAV_NAME_BYTES)) why = "an over-long folder or name";
  if (why) {
    DIAGreportSjis("save", "IFNameSet %d of \"%.*s\" \"%.*s\" refused: %s", kind,
                   static_cast<int>(folder.size()), folder.data(), static_cast<int>(name.size()), name.data(),
                   why);
    return 0;
  }
  // Changes made under the old name are written there first.
  if (kind == SAV_KIND_GLOBAL) SAVflushGlobalSave();
  SaveNaming& n = SaveNames.Kinds[kind];
  HOSTcopySjisField(n.Folder, sizeof n.Folder, folder);
  HOSTcopySjisField(n.Name, sizeof n.Name, name);
  HOSTcopySjisField(n.Extension, sizeof n.Extension, extension);
  // A short magic is padded with zeros and a long one cut at eight bytes; the load compares all
  // eight.
  std::memset(n.Magic, 0, sizeof n.Magic);
  const std::string_view m = magic.substr(0, magic.find('\0'));
  std::memcpy(n.Magic, m.data(), m.size() < size_t(SAV_MAGIC_BYTES) ? m.size() : size_t(SAV_MAGIC_BYTES));
  return 1;
}

void SAVcmdSaveGbl() {
  // The write comes before the enabling, so while writing is still disabled ISaveGbl only switches
  // it on; once enabled, it writes at once.
  SAVwriteGlobalSave();
  GlobalData.GlobalSaveWritable = 1;
}

void SAVcmdLoadGbl() {
  if (SAVloadGlobalSave()) GlobalData.GlobalSavePending = 0;
  // Set even when the load failed: with no file there yet, this is what lets the first one be
  // created.
  GlobalData.GlobalSaveWritable = 1;
}

// A flag number outside the table reads as 0, and the register is still set.
void SAVcmdGblFlgGet(int32_t reg, int32_t flag) { REGset(reg, SAVtestGlobalFlag(flag)); }

void SAVcmdGblFlgSet(int32_t flag, int32_t value) {
  if (value != 0) SAVsetGlobalFlag(flag);
  else SAVclearGlobalFlag(flag);
}

void SAVcmdGblFlgMsk(int32_t flag) { SAVclearGlobalFlag(flag); }

namespace {

// The steps i of a run over values number + i and registers reg + i that lie inside both
// tables; steps outside either do nothing, so a huge count costs no more than the tables.
void stepRange(int32_t number, int32_t reg, int32_t count, int64_t& first, int64_t& last) {
  // Number 398, register 0 and count 10 give steps 0 and 1, as the table ends at 400. Number -3,
  // register 5 and count 10 give steps 3 to 9, starting with value 0 into register 8. When nothing
  // fits, first is not below last and the callers' loops do not run. The sums are 64 bits wide, so
  // extreme arguments cannot overflow.
  first = 0;
  if (-int64_t(number) > first) first = -int64_t(number);
  if (-int64_t(reg) > first) first = -int64_t(reg);
  last = count;
  if (int64_t(SAV_VALUE_COUNT) - number < last) last = int64_t(SAV_VALUE_COUNT) - number;
  if (int64_t(REG_COUNT) - reg < last) last = int64_t(REG_COUNT) - reg;
}

}  // namespace

void SAVcmdGblValGet(int32_t reg, int32_t number, int32_t count) {
  int64_t first, last;
  stepRange(number, reg, count, first, last);
  for (int64_t i = first; i < last; ++i)
    REGset(static_cast<int32_t>(reg + i), SAVgetGlobalValue(static_cast<int32_t>(number + i)));
}

void SAVcmdGblValSet(int32_t number, int32_t reg, int32_t count) {
  int64_t first, last;
  stepRange(number, reg, count, first, last);
  // Only values that differ mark a change, so copying back an unchanged run causes no write.
  for (int64_t i = first; i < last; ++i)
    SAVsetGlobalValue(static_cast<int32_t>(number + i), REGget(static_cast<int32_t>(reg + i)));
}

// ---- run functions ----

namespace {

// Large enough that an over-long folder or name arrives over-long and is refused whole,
// instead of cut to a path the script never named.
constexpr int32_t kNameTextBytes = 4 * SAV_NAME_BYTES;

}  // namespace

void SAVrunFNameSet(ArgCursor* cursor) {
  // The kind starts at -1, which SAVcmdFNameSet refuses, so a kind left unread replaces no naming.
  int32_t kind = -1;
  char folder[kNameTextBytes] = {}, name[kNameTextBytes] = {}, extension[kNameTextBytes] = {};
  char magic[kNameTextBytes] = {};
  SCRreadArgs(cursor, kind, SCRtext(folder), SCRtext(name), SCRtext(extension), SCRtext(magic));
  if (SCRreplayGuard()) return;
  SAVcmdFNameSet(kind, folder, name, extension, magic);
}

void SAVrunSaveGbl(ArgCursor*) {
  if (SCRreplayGuard()) return;
  SAVcmdSaveGbl();
}

void SAVrunLoadGbl(ArgCursor*) {
  if (SCRreplayGuard()) return;
  SAVcmdLoadGbl();
}

void SAVrunGblFlgGet(ArgCursor* cursor) {
  int32_t reg = -1, flag = -1;
  SCRreadArgs(cursor, reg, flag);
  if (SCRreplayGuard()) return;
  SAVcmdGblFlgGet(reg, flag);
}

void SAVrunGblFlgSet(ArgCursor* cursor) {
  // The value starts at 1, so a statement that leaves it unread sets the flag.
  int32_t flag = -1, value = 1;
  SCRreadArgs(cursor, flag, value);
  if (SCRreplayGuard()) return;
  SAVcmdGblFlgSet(flag, value);
}

void SAVrunGblFlgMsk(ArgCursor* cursor) {
  int32_t flag = -1;
  SCRreadArgs(cursor, flag);
  if (SCRreplayGuard()) return;
  SAVcmdGblFlgMsk(flag);
}

void SAVrunGblValGet(ArgCursor* cursor) {
  // With the count starting at 0, a statement that leaves it unread copies nothing.
  int32_t reg = -1, number = -1, count = 0;
  SCRreadArgs(cursor, reg, number, count);
  if (SCRreplayGuard()) return;
  SAVcmdGblValGet(reg, number, count);
}

void SAVrunGblValSet(ArgCursor* cursor) {
  int32_t number = -1, reg = -1, count = 0;
  SCRreadArgs(cursor, number, reg, count);
  if (SCRreplayGuard()) return;
  SAVcmdGblValSet(number, reg, count);
}
