// Cell menus: the script waits until the player picks one of several highlight cells with the
// pointer or the keyboard. Two tables with the same commands: Menu, which the page state
// saves, and SMenu.
#pragma once
#include <cstddef>
#include <cstdint>

struct ArgCursor;

enum : int32_t { MENU_ITEMS = 32, MENU_COMPANIONS = 16, MENU_PRESSED_NONE = -1, MENU_PRESSED_OFF_ITEMS = 255 };

enum : uint32_t {
  MENU_DEFINED = 0x80000000u,
  MENU_NOT_CHOOSABLE = 0x40000000u,
  MENU_PINNED = 0x8000000u,
  MENU_NO_HIGHLIGHT = 0x4000000u,
  MENU_POINTED = 0x2000u,
  MENU_SHOWN = 0x800u,
  MENU_HIDDEN = 0x400u,
};

// Flags of Menu and SMenu.
enum : uint32_t {
  MENU_MOVE_SOUND = 0x1,
  MENU_OK_SOUND = 0x2,
  MENU_CANCEL_BUTTON = 0x4,
  MENU_CANCEL_BUTTON_SOUND = 0x8,
  MENU_CANCEL_OUTSIDE = 0x10,
  MENU_CANCEL_OUTSIDE_SOUND = 0x20,
  MENU_CANCEL_RELEASE = 0x40,
  MENU_CANCEL_RELEASE_SOUND = 0x80,
  MENU_POLL = 0x8000,
};

enum : int32_t { MENU_RESULT_CANCELLED = -1, MENU_RESULT_NOTHING_YET = -2 };

struct MenuItem {
  int32_t cell;
  int32_t value;
  uint32_t status;
};
static_assert(sizeof(MenuItem) == 12);

// The part of a menu the page state keeps, in its stored layout.
struct CellMenuRecord {
  MenuItem items[MENU_ITEMS];
  int32_t companions[MENU_COMPANIONS];
  int32_t companionCount;
  int32_t cancelRect[4];  // left, top, right, bottom; right and bottom exclusive
};
static_assert(offsetof(CellMenuRecord, companions) == 384);
static_assert(offsetof(CellMenuRecord, companionCount) == 448);
static_assert(offsetof(CellMenuRecord, cancelRect) == 452);
static_assert(sizeof(CellMenuRecord) == 468);
enum : uint32_t { MENU_STORED_BYTES = 532 };

struct CellMenu {
  CellMenuRecord table{};
  int32_t started = 0;
  int32_t pressed = MENU_PRESSED_NONE;
};

struct CellMenusState {
  CellMenu Menu;
  CellMenu SMenu;
  void reset() { *this = CellMenusState{}; }
};
extern CellMenusState CellMenus;

// Where the keyboard moves the pointer; installed from above (the shell's pointer warp).
// Unset, only the input words' mouse position moves.
extern void (*MENUsetMousePosHook)(int32_t x, int32_t y);

// The Menu table as the page state stores it, little-endian, MENU_STORED_BYTES bytes.
void MENUsaveRecord(uint8_t* out);
// A stored table's counts and cells are in range; a refusal is reported.
bool MENUcheckRecord(const uint8_t* in);
// Takes a stored table back; false (and nothing changed) when the check refuses it.
bool MENUrestoreRecord(const uint8_t* in);

// One frame of a menu wait: the decided item, MENU_RESULT_CANCELLED, MENU_RESULT_NOTHING_YET
// (poll), or, while it goes on waiting, no result and true.
struct MenuStep {
  bool waiting;
  int32_t result;
};
MenuStep MENUstep(CellMenu& menu, bool full, int32_t count, uint32_t flags);

void MENUcmdMenuInit(ArgCursor* cursor);
void MENUcmdSetMenu(ArgCursor* cursor);
void MENUcmdMenu(ArgCursor* cursor);
void MENUcmdMenuCSet(ArgCursor* cursor);
void MENUcmdMenuCReset(ArgCursor* cursor);
void MENUcmdMenuStsGet(ArgCursor* cursor);
void MENUcmdMenuStsSet(ArgCursor* cursor);
void MENUcmdSetMenuRect(ArgCursor* cursor);
void MENUcmdSMenuInit(ArgCursor* cursor);
void MENUcmdSetSMenu(ArgCursor* cursor);
void MENUcmdSMenu(ArgCursor* cursor);
void MENUcmdSMenuCSet(ArgCursor* cursor);
void MENUcmdSMenuCReset(ArgCursor* cursor);
void MENUcmdSMenuStsGet(ArgCursor* cursor);
void MENUcmdSMenuStsSet(ArgCursor* cursor);
