// The file registry: script-registered data files under numeric keys, with numbers and texts
// that scripts query them by. Saved states name files by these keys.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

struct ArgCursor;

enum : int32_t {
  FREG_ENTRY_COUNT = 1024,
  FREG_NUMBER_COUNT = 8,
  FREG_TEXT_COUNT = 4,
  FREG_NAME_BYTES = 32,
  FREG_TEXT_BYTES = 256,
};

struct FileRegistryEntry {
  int32_t Key;  // the script's key + 1; 0: free
  char Name[FREG_NAME_BYTES];
  int32_t Numbers[FREG_NUMBER_COUNT];
  char Texts[FREG_TEXT_COUNT][FREG_TEXT_BYTES];
};
static_assert(sizeof(FileRegistryEntry) == 1092, "FileRegistryEntry keeps its 32-bit layout");

struct FileRegistryState {
  FileRegistryEntry Entries[FREG_ENTRY_COUNT] = {};
  int32_t Count = 0;
  void reset() { *this = FileRegistryState{}; }
};
extern FileRegistryState FileRegistry;

// The name of the entry in use whose stored key equals key, or null.
const char* FREGfindName(int32_t key);
// The stored key of the first entry in use whose name begins, case-insensitively, with name up
// to its extension; 0 when there is none. The picture loaders note it for the surface log.
int32_t FREGfindKeyByBase(const char* name);

// ---- script commands ----

// IFileSet: numbers and texts not given keep the reused entry's old values.
void FREGcmdFileSet(int32_t key, std::string_view name, std::span<const int32_t> numbers,
                    std::span<const std::string_view> texts);
// IFileNum, IFileVal, IFileStr: values not given count as 0.
void FREGcmdFileNum(int32_t reg, uint32_t mask, std::span<const int32_t> values);
void FREGcmdFileVal(int32_t reg, int32_t n, uint32_t mask, std::span<const int32_t> values);
void FREGcmdFileStr(int32_t reg, int32_t n, int32_t text, uint32_t mask, std::span<const int32_t> values);
// IFileReset: compares with the stored keys as they stand; -1 frees every entry.
void FREGcmdFileReset(int32_t key);

// Run functions of the commands above, as the command table calls them.
void FREGrunFileSet(ArgCursor* cursor);
void FREGrunFileNum(ArgCursor* cursor);
void FREGrunFileVal(ArgCursor* cursor);
void FREGrunFileStr(ArgCursor* cursor);
void FREGrunFileReset(ArgCursor* cursor);
