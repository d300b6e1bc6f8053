// Save naming, the global save and the global data it keeps: read pages, flags, values, choices.
//
// Changes of the global data mark the global save as pending; the frame step writes it once at
// the end of the logic tick (SAVflushGlobalSave), so a run of changes costs one rewrite.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

struct ArgCursor;

enum : int32_t {
  SAV_PAGE_COUNT = 40000,
  SAV_FLAG_COUNT = 3200,
  SAV_VALUE_COUNT = 400,
  SAV_CHOICE_COUNT = 200,
  SAV_FLAG_CURSOR_SOURCE = 11,
  SAV_FLAG_FULLSCREEN = 21,
  SAV_VAL_WINDOW_X = 11,
  SAV_VAL_WINDOW_Y = 12,
  SAV_VAL_MAP_ANIM = 25,
  SAV_VAL_EXIT_VOICE = 27,
  SAV_VAL_TEXT_OPTION = 31,
  SAV_VAL_SMOOTH = 32,
};

// The three save kinds and their save numbers.
enum : int32_t {
  SAV_KIND_GLOBAL = 0,
  SAV_KIND_SLOT = 1,
  SAV_KIND_EXTRA = 2,
  SAV_KIND_COUNT = 3,
  SAV_NUMBER_GLOBAL = -1,
  SAV_NUMBER_EXTRA = 0x10000,
};

enum : uint32_t {
  SAV_NAME_BYTES = 260,
  SAV_EXT_BYTES = 4,
  SAV_MAGIC_BYTES = 8,
  // folder, "\", name, two hex digits, ".", extension and the terminator
  SAV_PATH_BYTES = 2 * SAV_NAME_BYTES + 8,
};

// Layout of the global save file.
enum : uint32_t {
  GBL_FILE_SIZE = 8628,
  GBL_HEADER_PLAIN = 20,     // time (6 x u16) and magic
  GBL_HEADER_SCRAMBLED = 28, // the header with the scrambler's trailer
  GBL_OFF_MAGIC = 0x000C,
  GBL_OFF_TRAILER = 0x0014,
  GBL_OFF_READ_PAGES = 0x001C,
  GBL_OFF_FLAGS = 0x13A4,
  GBL_OFF_VALUES = 0x1534,
  GBL_OFF_CHOICES = 0x1B74,
};

// The naming of one save kind; text fields are Shift-JIS, zero-terminated.
struct SaveNaming {
  char Folder[SAV_NAME_BYTES];
  char Name[SAV_NAME_BYTES];
  char Extension[SAV_EXT_BYTES];
  uint8_t Magic[SAV_MAGIC_BYTES];  // not terminated
};
static_assert(sizeof(SaveNaming) == 532, "SaveNaming keeps its stored layout");

struct SaveNamingState {
  SaveNaming Kinds[SAV_KIND_COUNT] = {
      {"", "KZR_gbl", "dat", {'K', 'Z', 'R', '1', 'G', '1', '0', '0'}},
      {"Save", "KZR_s", "dat", {'K', 'Z', 'R', '1', 'S', '1', '0', '0'}},
      {"", "", "", {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  void reset() { *this = SaveNamingState{}; }
};
extern SaveNamingState SaveNames;

// A page where choices were taken and the set of choices taken there.
struct ChoiceRecord {
  int32_t Page;
  uint32_t Bits;
};
static_assert(sizeof(ChoiceRecord) == 8, "ChoiceRecord keeps its stored layout");

struct GlobalDataState {
  uint8_t ReadPageBits[SAV_PAGE_COUNT / 8] = {};
  uint8_t GlobalFlags[SAV_FLAG_COUNT / 8] = {};
  int32_t GlobalValues[SAV_VALUE_COUNT] = {};
  ChoiceRecord ChoiceRecords[SAV_CHOICE_COUNT] = {};
  // 0: nothing writes the global save file; ISaveGbl and ILoadGbl set it.
  int32_t GlobalSaveWritable = 0;
  // A change made while writing is enabled and not yet written.
  int32_t GlobalSavePending = 0;
  void reset() { *this = GlobalDataState{}; }
};
extern GlobalDataState GlobalData;
static_assert(GBL_OFF_READ_PAGES + sizeof(GlobalDataState::ReadPageBits) == GBL_OFF_FLAGS);
static_assert(GBL_OFF_FLAGS + sizeof(GlobalDataState::GlobalFlags) == GBL_OFF_VALUES);
static_assert(GBL_OFF_VALUES + sizeof(GlobalDataState::GlobalValues) == GBL_OFF_CHOICES);
static_assert(GBL_OFF_CHOICES + sizeof(GlobalDataState::ChoiceRecords) == GBL_FILE_SIZE);

// ---- naming ----

// Builds the path of a save (relative to the game folder) into pathOut, which holds
// SAV_PATH_BYTES, and its kind's magic into magicOut; either may be null. With createFolders
// the folders on the path are made. Answers 1.
int SAVbuildPath(char* pathOut, uint8_t* magicOut, int32_t saveNumber, int32_t createFolders);

// ---- the global save ----

// Fills image (GBL_FILE_SIZE bytes) with the current time, the magic and the four tables, the
// header scrambled; 0 when the scrambler refuses.
int SAVbuildGlobalSave(uint8_t* image);
// Writes the global save now; 0 while writing is disabled or when the file could not be written
// (the old file then stays as it was).
int SAVwriteGlobalSave();
// Writes the global save when a change is pending; the frame step calls it after every tick.
int SAVflushGlobalSave();
// Marks the global data changed; the next flush rewrites the file when writing is enabled.
void SAVglobalDataChanged();
// Checks an image of the global save (size, scrambled header, magic) and on success copies its
// tables over the memory ones; 0, a diagnostic and nothing changed otherwise. The diagnostic
// names shownNameUtf8, or without it the global save's own path.
int SAVloadGlobalSaveImage(const uint8_t* image, uint32_t size, const char* shownNameUtf8 = nullptr);
// Reads the global save over the current tables; a missing or invalid file leaves them.
int SAVloadGlobalSave();

// ---- global data ----

int32_t SAVisPageRead(int32_t page);
void SAVmarkPageRead(int32_t page);
int32_t SAVtestGlobalFlag(int32_t flag);
void SAVsetGlobalFlag(int32_t flag);
void SAVclearGlobalFlag(int32_t flag);
int32_t SAVgetGlobalValue(int32_t number);
void SAVsetGlobalValue(int32_t number, int32_t value);

// ---- script commands ----

// IFNameSet: 1 when the naming of the kind was replaced; 0 for another kind or a refused path.
int SAVcmdFNameSet(int32_t kind, std::string_view folder, std::string_view name, std::string_view extension,
                   std::string_view magic);
void SAVcmdSaveGbl();
void SAVcmdLoadGbl();
void SAVcmdGblFlgGet(int32_t reg, int32_t flag);
void SAVcmdGblFlgSet(int32_t flag, int32_t value = 1);
void SAVcmdGblFlgMsk(int32_t flag);
void SAVcmdGblValGet(int32_t reg, int32_t number, int32_t count);
void SAVcmdGblValSet(int32_t number, int32_t reg, int32_t count);

// Run functions of the commands above, as the command table calls them.
void SAVrunFNameSet(ArgCursor* cursor);
void SAVrunSaveGbl(ArgCursor* cursor);
void SAVrunLoadGbl(ArgCursor* cursor);
void SAVrunGblFlgGet(ArgCursor* cursor);
void SAVrunGblFlgSet(ArgCursor* cursor);
void SAVrunGblFlgMsk(ArgCursor* cursor);
void SAVrunGblValGet(ArgCursor* cursor);
void SAVrunGblValSet(ArgCursor* cursor);
