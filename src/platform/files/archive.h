// Packed archives (".fpk") and the data lookup over the archive rows and the folders.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/paths.h"

enum : int32_t {
  ARCHIVE_ROWS = 64,
  FPK_ENTRY_BYTES = 24,
  FPK_NAME_BYTES = 12,
  FPK_HEADER_MIN = 21,
  FPK_HEADER_MAX = 280,
};
enum : uint32_t { FPK_FLAG_SCRAMBLED = 0x1 };

// One index record as stored; the offset is made relative to the archive file when read.
struct ArchiveEntry {
  uint32_t Flags;
  uint32_t Offset;
  uint32_t Size;
  char Name[FPK_NAME_BYTES];  // zero-padded; 12 bytes have no terminator
};
static_assert(sizeof(ArchiveEntry) == FPK_ENTRY_BYTES);

struct ArchiveRow {
  bool Filled = false;
  std::string PathSjis;  // the outermost archive file, as it was named when opened
  std::u16string PathW;
  std::vector<ArchiveEntry> Index;  // in index order
  uint32_t Count = 0;
  uint32_t Reserved = 0;
  std::string Prefix;  // lookup prefix: folder of the path, enclosing prefixes, own prefix
  // Folded key -> first entry in index order with that key. The lookup answers from this
  // rather than a binary search, so it does not rely on our copy of the index's collation.
  std::unordered_map<std::string, uint32_t> Lookup;
};

struct ArchiveTableState {
  ArchiveRow Rows[ARCHIVE_ROWS];
  void reset();
};
extern ArchiveTableState ArchiveTable;

// Where the calling thread's last data lookup found its file.
enum : int32_t { FOUND_NOWHERE = 0, FOUND_ARCHIVE = 1, FOUND_GAME_FOLDER = 2, FOUND_ALT_FOLDER = 3 };
struct FoundState {
  int32_t FoundInArchive = 0;
  int32_t FoundScrambled = 0;
  int32_t Place = FOUND_NOWHERE;
  int32_t Row = -1;
  uint32_t Entry = 0;
};
// The calling thread's own found-state.
FoundState& FILfound();

// Opens an archive and the archives nested in it into consecutive rows from firstRow on;
// the number of rows filled, 0 on failure.
int32_t FPKopen(const char* path, int32_t firstRow);
void FPKcloseAll();
void FPKclearRow(int32_t row);
// Reads the header and index at the file's position into a row; 1 or 0.
int FPKreadIndex(FileHandle& file, int32_t row, const char* path, std::string_view inheritedPrefix,
                 uint32_t baseOffset);
int FPKreadIndexW(FileHandle& file, int32_t row, const char16_t* path, std::string_view inheritedPrefix,
                  uint32_t baseOffset);
// Finds a whole name (prefix included) in one row; 1 and the entry index, or 0.
int FPKfind(const char* name, uint32_t* outIndex, int32_t row);
int FPKfindW(const char16_t* name, uint32_t* outIndex, int32_t row);

// The lookup key of an entry: row prefix + the entry name.
std::string FPKentryKey(const ArchiveRow& row, const ArchiveEntry& entry);
// Keys as the lookup compares them: ASCII letters folded, trail bytes of double-byte
// characters kept as they are.
std::string FPKfoldKey(std::string_view sjis);
// Our reproduction of the index order (the Windows word sort for Shift-JIS text); <0, 0, >0.
int FPKcollate(std::string_view a, std::string_view b);

// The data lookup: archives in row order, then the game folder, then the disc folder. An open
// handle at the first data byte and the data's size, or an empty handle.
FileHandle FILopenData(const char* name, uint32_t* outSize);
FileHandle FILopenDataW(const char16_t* name, uint32_t* outSize);
int FILdataExists(const char* name);
int FILdataExistsW(const char16_t* name);
