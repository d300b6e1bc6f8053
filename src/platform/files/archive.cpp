// Packed archives (".fpk") and the data lookup over the archive rows and the folders.
#include "platform/files/archive.h"

#include <cstring>

#include "host/bytes.h"
#include "host/codepage.h"
#include "host/diag.h"

ArchiveTableState ArchiveTable;

void ArchiveTableState::reset() {
  for (ArchiveRow& r : Rows) r = ArchiveRow{};
}

FoundState& FILfound() {
  thread_local FoundState state;
  return state;
}

namespace {

std::string entryName(const ArchiveEntry& e) { return std::string(e.Name, strnlen(e.Name, FPK_NAME_BYTES)); }

bool isNestedArchive(const ArchiveEntry& e) {
  const std::string name = entryName(e);
  const char* ext = FILfindExt(name.c_str());
  return strlen(ext) == 3 && (ext[0] | 0x20) == 'f' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'k';
}

std::string cutPrefix(std::string prefix) {
  HOSTcutSjis(prefix, FIL_PATH_BYTES);
  return prefix;
}

// Reports why the archive at pathSjis is refused; 0 for the caller to return.
int refuse(const std::string& pathSjis, const char* why) {
  DIAGreportSjis("files", "archive \"%s\" refused: %s", pathSjis.c_str(), why);
  return 0;
}

int readIndex(FileHandle& file, int32_t row, const std::string& pathSjis, const std::u16string& pathW,
              std::string_view inheritedPrefix, uint32_t baseOffset) {
  if (row < 0 || row >= ARCHIVE_ROWS) return 0;
  FPKclearRow(row);
  uint8_t head[FPK_HEADER_MAX];
  if (!file.readExact(head, 12)) return refuse(pathSjis, "shorter than an archive header");
  if (std::memcmp(head, "FPK\0", 4) != 0 || std::memcmp(head + 4, "0100", 4) != 0)
    return refuse(pathSjis, "not an archive of version 0100");
  const uint32_t headerSize = HOSTreadU32(head + 8);
  if (headerSize < FPK_HEADER_MIN || headerSize > FPK_HEADER_MAX)
    return refuse(pathSjis, "a header size out of range");
  if (!file.readExact(head + 12, headerSize - 12)) return refuse(pathSjis, "the header is cut short");
  const uint32_t count = HOSTreadU32(head + 12);
  const uint32_t reserved = HOSTreadU32(head + 16);
  const char* prefix = reinterpret_cast<const char*>(head + 20);
  const size_t prefixLen = strnlen(prefix, headerSize - 20);
  if (prefixLen == headerSize - 20) return refuse(pathSjis, "the folder prefix has no end");

  // An index that claims more entries than the file can hold is a lie: refuse it before
  // allocating for it.
  const int64_t fileSize = file.size();
  const uint64_t indexStart = uint64_t(baseOffset) + headerSize;
  if (fileSize < 0 || indexStart > uint64_t(fileSize) || count > (uint64_t(fileSize) - indexStart) / FPK_ENTRY_BYTES)
    return refuse(pathSjis, "the index claims more entries than the file holds");
  std::vector<uint8_t> raw(size_t(count) * FPK_ENTRY_BYTES);
  if (!file.readExact(raw.data(), raw.size())) return refuse(pathSjis, "the index is cut short");

  ArchiveRow& r = ArchiveTable.Rows[row];
  r.Index.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = raw.data() + size_t(i) * FPK_ENTRY_BYTES;
    ArchiveEntry& e = r.Index[i];
    e.Flags = HOSTreadU32(p);
    const uint64_t offset = uint64_t(HOSTreadU32(p + 4)) + baseOffset;
    e.Size = HOSTreadU32(p + 8);
    std::memcpy(e.Name, p + 12, FPK_NAME_BYTES);
    if (offset + e.Size > uint64_t(fileSize)) {
      FPKclearRow(row);
      return refuse(pathSjis, "an entry runs past the end of the file");
    }
    e.Offset = static_cast<uint32_t>(offset);
  }
  r.Filled = true;
  r.PathSjis = pathSjis;
  r.PathW = pathW;
  r.Count = count;
  r.Reserved = reserved;
  r.Prefix = cutPrefix(std::string(inheritedPrefix) + std::string(prefix, prefixLen));
  r.Lookup.reserve(count);
  for (uint32_t i = 0; i < count; ++i) r.Lookup.emplace(FPKfoldKey(FPKentryKey(r, r.Index[i])), i);
  return 1;
}

// Opens a name relative to the game folder, else joined to the disc folder.
FileHandle openInFolders(const std::string& sjis, int32_t* place) {
  FileHandle h = FILopenPlain(sjis.c_str());
  if (h) {
    if (place) *place = FOUND_GAME_FOLDER;
    return h;
  }
  if (FileLayer.AltFolder.empty()) return FileHandle();
  const std::string joined = FileLayer.AltFolder + "\\" + sjis;
  h = FILopenPlain(joined.c_str());
  if (h && place) *place = FOUND_ALT_FOLDER;
  return h;
}

}  // namespace

std::string FPKentryKey(const ArchiveRow& row, const ArchiveEntry& entry) { return row.Prefix + entryName(entry); }

std::string FPKfoldKey(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (HOSTisLeadByte(b) && i + 1 < out.size()) {
      ++i;  // the trail byte may look like a letter; it is not one
      continue;
    }
    if (b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b + 32);
  }
  return out;
}

// The word sort of the Windows locale, as far as it can be written without its tables:
// "-" and "'" are ignored on a first pass and only break ties (the text without them first);
// control characters are ignored; the other ASCII punctuation sorts before digits, in the
// order of kPunctuation; digits before letters; letters without case; then half-width kana,
// then double-byte characters by code. Not reproduced: the order of kana and kanji from the
// system tables, the near-equality of full-width and half-width forms, and of hiragana and
// katakana. The lookup never depends on this order.
namespace {

constexpr std::string_view kPunctuation = " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";

uint32_t primaryWeight(std::string_view s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i]);
  if (HOSTisLeadByte(b) && i + 1 < s.size()) {
    const uint32_t code = (uint32_t(b) << 8) | static_cast<uint8_t>(s[i + 1]);
    i += 2;
    return 0x20000 + code;
  }
  ++i;
  if (b == '-' || b == '\'' || b < 0x20 || b == 0x7F) return 0;
  if (b >= 'A' && b <= 'Z') return 0x200 + (b + 32);
  if (b >= 'a' && b <= 'z') return 0x200 + b;
  if (b >= '0' && b <= '9') return 0x100 + b;
  const size_t punct = kPunctuation.find(static_cast<char>(b));
  if (punct != std::string_view::npos) return 1 + uint32_t(punct);
  return 0x10000 + b;  // half-width kana and the other single bytes
}

}  // namespace

int FPKcollate(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  uint32_t ignoredA = 0, ignoredB = 0;
  for (;;) {
    uint32_t wa = 0, wb = 0;
    while (i < a.size() && (wa = primaryWeight(a, i)) == 0) ++ignoredA;
    while (j < b.size() && (wb = primaryWeight(b, j)) == 0) ++ignoredB;
    if (wa != wb) return wa < wb ? -1 : 1;
    if (wa == 0) break;  // both ended
  }
  if (ignoredA != ignoredB) return ignoredA < ignoredB ? -1 : 1;
  const std::string fa = FPKfoldKey(a), fb = FPKfoldKey(b);
  return fa < fb ? -1 : fa > fb ? 1 : 0;
}

void FPKclearRow(int32_t row) {
  if (row < 0 || row >= ARCHIVE_ROWS) return;
  ArchiveTable.Rows[row] = ArchiveRow{};
}

void FPKcloseAll() { ArchiveTable.reset(); }

int FPKreadIndex(FileHandle& file, int32_t row, const char* path, std::string_view inheritedPrefix,
                 uint32_t baseOffset) {
  const std::string sjis = path ? path : "";
  return readIndex(file, row, sjis, FILtoWide(sjis), inheritedPrefix, baseOffset);
}

int FPKreadIndexW(FileHandle& file, int32_t row, const char16_t* path, std::string_view inheritedPrefix,
                  uint32_t baseOffset) {
  const std::u16string wide = path ? path : u"";
  return readIndex(file, row, FILtoSjis(wide), wide, inheritedPrefix, baseOffset);
}

int32_t FPKopen(const char* path, int32_t firstRow) {
  if (!path || firstRow < 0 || firstRow >= ARCHIVE_ROWS) return 0;
  std::string sjis = path;
  HOSTcutSjis(sjis, FIL_PATH_BYTES);
  FileHandle file = openInFolders(sjis, nullptr);
  if (!file) return 0;
  const std::string folderPrefix = sjis.substr(0, size_t(FILfindName(sjis.c_str()) - sjis.c_str()));
  if (!FPKreadIndex(file, firstRow, sjis.c_str(), folderPrefix, 0)) return 0;

  int32_t last = firstRow;
  for (int32_t r = firstRow; r <= last; ++r) {
    // Copy what the scan needs: filling a later row must not move this row's entries.
    const std::vector<ArchiveEntry> entries = ArchiveTable.Rows[r].Index;
    const std::string prefix = ArchiveTable.Rows[r].Prefix;
    for (const ArchiveEntry& e : entries) {
      if (!isNestedArchive(e)) continue;
      // Nested archives that loop or go too deep run out of rows here.
      if (last + 1 >= ARCHIVE_ROWS) {
        return refuse(sjis, "too many nested archives");
      }
      ++last;
      if (!file.seek(e.Offset) || !FPKreadIndex(file, last, sjis.c_str(), prefix, e.Offset)) return 0;
    }
  }
  return last - firstRow + 1;
}

int FPKfind(const char* name, uint32_t* outIndex, int32_t row) {
  if (!name || row < 0 || row >= ARCHIVE_ROWS) return 0;
  const ArchiveRow& r = ArchiveTable.Rows[row];
  if (!r.Filled || r.Count == 0) return 0;
  const auto it = r.Lookup.find(FPKfoldKey(name));
  if (it == r.Lookup.end()) return 0;
  if (outIndex) *outIndex = it->second;
  return 1;
}

int FPKfindW(const char16_t* name, uint32_t* outIndex, int32_t row) {
  if (!name) return 0;
  return FPKfind(FILtoSjis(name).c_str(), outIndex, row);
}

namespace {

FileHandle openData(const std::string& sjis, uint32_t* outSize) {
  FoundState& found = FILfound();
  found = FoundState{};
  const std::string key = FPKfoldKey(sjis);
  for (int32_t row = 0; row < ARCHIVE_ROWS; ++row) {
    const ArchiveRow& r = ArchiveTable.Rows[row];
    if (!r.Filled || r.Count == 0) continue;
    const auto it = r.Lookup.find(key);
    if (it == r.Lookup.end()) continue;
    FileHandle h = openInFolders(r.PathSjis, nullptr);
    const ArchiveEntry& e = r.Index[it->second];
    if (!h || !h.seek(e.Offset)) continue;
    if (outSize) *outSize = e.Size;
    found.FoundInArchive = 1;
    found.FoundScrambled = (e.Flags & FPK_FLAG_SCRAMBLED) ? 1 : 0;
    found.Place = FOUND_ARCHIVE;
    found.Row = row;
    found.Entry = it->second;
    return h;
  }
  int32_t place = FOUND_NOWHERE;
  FileHandle h = openInFolders(sjis, &place);
  if (!h) return h;
  const int64_t size = h.size();
  if (outSize) *outSize = static_cast<uint32_t>(size < 0 ? 0 : size > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : size);
  found.Place = place;
  return h;
}

}  // namespace

FileHandle FILopenData(const char* name, uint32_t* outSize) {
  if (!name) {
    FILfound() = FoundState{};
    return FileHandle();
  }
  std::string sjis = name;
  HOSTcutSjis(sjis, FIL_PATH_BYTES);
  return openData(sjis, outSize);
}

FileHandle FILopenDataW(const char16_t* name, uint32_t* outSize) {
  if (!name) {
    FILfound() = FoundState{};
    return FileHandle();
  }
  return openData(FILtoSjis(name), outSize);
}

int FILdataExists(const char* name) { return FILopenData(name, nullptr) ? 1 : 0; }
int FILdataExistsW(const char16_t* name) { return FILopenDataW(name, nullptr) ? 1 : 0; }
