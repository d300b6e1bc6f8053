// The page state: everything a load needs to bring the game back to the start of a page,
// taken at every page start. The same bytes are the body of a slot save and of each entry of
// the snapshot ring, so every offset below is part of the file format.
#pragma once
#include <cstddef>
#include <cstdint>

#include "gamestate/restore_lists.h"
#include "render/kernels/effect_records.h"
#include "script/cells.h"
#include "script/interpreter.h"
#include "sound/sound.h"
#include "text/msg_window.h"

struct ArgCursor;

// Page flags: the page index's word of a page, ORed with PageModeFlags.
enum : uint32_t {
  PAGE_NO_SNAPSHOT = 0x00000001,
  PAGE_HIST_BARRIER = 0x00000002,
  PAGE_NO_STATE = 0x00010000,
  PAGE_NO_HISTORY = 0x00020000,
};

enum : int32_t {
  PAGE_STATE_SIZE = 284132,
  PAGE_CELL_ENTRIES = 80,
  PAGE_SAVED_REGISTERS = 2000,
  HIST_CAPACITY = 20000,
  PAGE_THUMB_WIDTH = 112,
  PAGE_THUMB_HEIGHT = 84,
  PAGE_THUMB_BYTES = PAGE_THUMB_WIDTH * PAGE_THUMB_HEIGHT * 3,
  PAGE_CHIP_BYTES = 408,
  PAGE_MENU_BYTES = 532,
  PAGE_EVENT_BYTES = 4760,
  PAGE_MENU_ENTRIES = 32,
  PAGE_QUEUES = 5,
  PAGE_QUEUE_SLOTS = 16,
  PAGE_MAP_ITEMS = 64,
};

// Offsets inside the areas that other components fill: the cell menus, and the event queues
// with the town map's items. Kept as bytes here; their owners bind the hooks below.
enum : uint32_t {
  PAGE_MENU_CELLS = 0,
  PAGE_MENU_VALUES = 128,
  PAGE_MENU_LIST = 256,
  PAGE_MENU_LIST_LENGTH = 384,
  PAGE_MENU_STATUS = 388,
  PAGE_MENU_CANCEL_RECT = 516,
  PAGE_EVENT_QUEUES = 0,
  PAGE_EVENT_QUEUE_COUNTS = 320,
  PAGE_EVENT_COUNTERS = 340,
  PAGE_EVENT_COUNTDOWNS = 1620,
  PAGE_EVENT_MAP_ITEMS = 1940,
  PAGE_EVENT_MAP_ITEM_COUNT = 4756,
};

// A registered cell as the page keeps it: pc made relative (byte offset from its script's
// code start, -1 none), then its effect record or zeros.
struct PageCellEntry {
  Cell cell;
  EffectRecord effect;
};
static_assert(sizeof(PageCellEntry) == 328);

struct PageState {
  PageMusicRecord music;
  SurfOpLogState surfOps;
  PageCellEntry cells[PAGE_CELL_ENTRIES];
  uint8_t chip[PAGE_CHIP_BYTES];
  uint32_t histEntries[HIST_CAPACITY];
  uint8_t histChoices[HIST_CAPACITY];
  int32_t histCount;
  int32_t pageStartOffset;
  int32_t histTag;
  int32_t curPageEntry;
  MsgWindow msgWindows[MSG_WINDOWS];
  int32_t msgHideList[32][2];
  int32_t msgHideWords[5];  // count, hide request, show request, hidden state, saved scale lock
  int32_t faceConv[2][6];
  uint8_t menu[PAGE_MENU_BYTES];
  char cursorFile[32];
  int32_t cursorForced;
  int32_t cursorHandle;  // noted only; never taken back as a handle
  int32_t restoreRect[4];
  int32_t overlayMerge;
  int32_t textRestoreWord;
  CallFrame callStacks[CALLSTACK_COUNT][CALLSTACK_DEPTH];
  int32_t callDepths[CALLSTACK_COUNT];
  int32_t registers[PAGE_SAVED_REGISTERS];
  uint8_t events[PAGE_EVENT_BYTES];
  int32_t thumbSource;
  uint8_t thumbnail[PAGE_THUMB_BYTES];
  uint8_t spare[PAGE_THUMB_BYTES];
};
static_assert(sizeof(PageState) == PAGE_STATE_SIZE);
static_assert(offsetof(PageState, surfOps) == 0x0001C);
static_assert(offsetof(PageState, cells) == 0x0245C);
static_assert(offsetof(PageState, chip) == 0x08ADC);
static_assert(offsetof(PageState, histEntries) == 0x08C74);
static_assert(offsetof(PageState, histChoices) == 0x1C4F4);
static_assert(offsetof(PageState, histCount) == 0x21314);
static_assert(offsetof(PageState, pageStartOffset) == 0x21318);
static_assert(offsetof(PageState, histTag) == 0x2131C);
static_assert(offsetof(PageState, curPageEntry) == 0x21320);
static_assert(offsetof(PageState, msgWindows) == 0x21324);
static_assert(offsetof(PageState, msgHideList) == 0x25DA4);
static_assert(offsetof(PageState, msgHideWords) == 0x25EA4);
static_assert(offsetof(PageState, faceConv) == 0x25EB8);
static_assert(offsetof(PageState, menu) == 0x25EE8);
static_assert(offsetof(PageState, menu) + PAGE_MENU_CANCEL_RECT == 0x260EC);
static_assert(offsetof(PageState, cursorFile) == 0x260FC);
static_assert(offsetof(PageState, cursorForced) == 0x2611C);
static_assert(offsetof(PageState, cursorHandle) == 0x26120);
static_assert(offsetof(PageState, restoreRect) == 0x26124);
static_assert(offsetof(PageState, overlayMerge) == 0x26134);
static_assert(offsetof(PageState, textRestoreWord) == 0x26138);
static_assert(offsetof(PageState, callStacks) == 0x2613C);
static_assert(offsetof(PageState, callDepths) == 0x346BC);
static_assert(offsetof(PageState, registers) == 0x34788);
static_assert(offsetof(PageState, events) == 0x366C8);
static_assert(offsetof(PageState, events) + PAGE_EVENT_QUEUE_COUNTS == 0x36808);
static_assert(offsetof(PageState, events) + PAGE_EVENT_COUNTERS == 0x3681C);
static_assert(offsetof(PageState, events) + PAGE_EVENT_COUNTDOWNS == 0x36D1C);
static_assert(offsetof(PageState, events) + PAGE_EVENT_MAP_ITEMS == 0x36E5C);
static_assert(offsetof(PageState, events) + PAGE_EVENT_MAP_ITEM_COUNT == 0x3795C);
static_assert(offsetof(PageState, thumbSource) == 0x37960);
static_assert(offsetof(PageState, thumbnail) == 0x37964);
static_assert(offsetof(PageState, spare) == 0x3E7A4);

// An area of the page state that another component fills. save writes the live state into
// the area at a page start; check answers whether a loaded area may be used (before anything
// is changed); restore puts a checked area back. Unset, the area's bytes are kept as they are:
// saved and loaded unchanged, and nothing live follows them.
struct PageAreaHooks {
  void (*save)(uint8_t* area) = nullptr;
  bool (*check)(const uint8_t* area) = nullptr;
  void (*restore)(const uint8_t* area) = nullptr;
};

// The areas the page state's own layers fill (page_areas.cpp): the cell menus' table, the first
// emitter chip (save takes the first chip that owns itself, zeros without one; restore frees
// every chip, then claims one for a saved chip whose owner is positive, resets its camera and
// runs its warm-up ticks), the page thumbnail (made of a surface, 112 x 84, 2 x 2 samples a
// pixel) and the preview thumbnail, and the colour filter a surface log replays.
void PAGEsaveMenu(uint8_t* area);
bool PAGEcheckMenu(const uint8_t* area);
void PAGErestoreMenu(const uint8_t* area);
void PAGEsaveChip(uint8_t* area);
bool PAGEcheckChip(const uint8_t* area);
void PAGErestoreChip(const uint8_t* area);
void PAGEmakeThumbnail(int32_t surface, uint8_t* out);
void PAGErestoreThumbnail(const uint8_t* area);
void PAGErestorePreview(const uint8_t* area);
void PAGEcolourFilter(int32_t surface, int32_t strength, int32_t mode, const uint8_t* curves);

struct PageHooksState {
  PageAreaHooks Menu{PAGEsaveMenu, PAGEcheckMenu, PAGErestoreMenu};  // PAGE_MENU_BYTES
  // The event queues and the town map's items, PAGE_EVENT_BYTES: installed by the layer that
  // owns them, above this one.
  PageAreaHooks Events;
  PageAreaHooks Chip{PAGEsaveChip, PAGEcheckChip, PAGErestoreChip};  // PAGE_CHIP_BYTES
  void (*MakeThumbnail)(int32_t surface, uint8_t* out) = PAGEmakeThumbnail;
  PageAreaHooks Thumbnail{nullptr, nullptr, PAGErestoreThumbnail};
  PageAreaHooks Preview{nullptr, nullptr, PAGErestorePreview};
  // The shell's cursor: loaded again by name and chosen anew after a restore.
  void (*ReloadCursor)(const char* file) = nullptr;
  // The colour filter of a surface replayed from its log: strength, mode and twelve curve
  // values.
  void (*ColourFilter)(int32_t surface, int32_t strength, int32_t mode, const uint8_t* curves) = PAGEcolourFilter;
  // Starts a restored cell's script thread at instruction pc of slot. Unset, the cell is put
  // into the thread list as a cell thread is started.
  void (*StartCellScript)(int32_t cell, int32_t slot, int32_t pc) = nullptr;
  void reset() { *this = PageHooksState{}; }
};
extern PageHooksState PageHooks;

// Page words of the page start.
struct PageWordsState {
  uint32_t PageModeFlags = 0;
  int32_t CurPageEntry = -1;
  int32_t PageStartOffset = 0;
  int32_t PageSnapshotTaken = 0;
  int32_t PrevPageWasRead = 0;
  int32_t AutoWaitElapsed = 0;
  int32_t ThumbSource = SURF_BACK;  // the surface the page thumbnail is made of
  int32_t RestoreRect[4] = {};
  // The page hook's file and label (IQSaveCtrl 128) and the hook word (144, 145).
  char HookFile[260] = {};
  char HookLabel[256] = {};
  int32_t PageHookWord = 0;
  void reset() { *this = PageWordsState{}; }
};
extern PageWordsState PageWords;

// The block of the running game; a new game starts from zeros.
extern PageState& PageBlock;
void PAGEresetBlock();

// Copies a text cut to capacity - 1 bytes, always terminated.
void PAGEcopyText(char* out, size_t capacity, const char* text);

// The flags of a page: its index word with the page mode; 0 outside the index.
uint32_t PAGEflagsOf(int32_t page);
// The current page's flags for the text engine; false when no page is open.
bool PAGEcurrentFlags(uint32_t* flags);
// The file-registry key of the running script: the first entry whose name begins,
// case-insensitively, with the script's file name up to and with the dot; 0 when none.
int32_t PAGErunningScriptKey();
// Byte offset of the running statement in its script's code.
int32_t PAGEstatementOffset();

// Copies the live state into the page block as a page start does (snapshot areas); 0 with a
// diagnostic, nothing taken, when the main call stack has no room for the page's frame.
int PAGEtakeSnapshot();
// Copies the history into the page block.
void PAGEtakeHistory();

// Resets the text engine's page words as a page start or reset does.
void PAGEresetTextPage(bool carryOver);

// ---- music record ----

int32_t PAGErecordMusic(const char* name, int32_t channel, int32_t loopStart, int32_t loopEnd, int32_t left,
                        int32_t right);
int32_t PAGEclearMusicRecord();

// ---- script commands ----

void PAGErunPageStart(ArgCursor* cursor);
void PAGErunMPlay(ArgCursor* cursor);
void PAGErunMStop(ArgCursor* cursor);
