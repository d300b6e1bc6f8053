// Popup menus: system screens of one frame cell and up to seven item cells, opened and closed
// through a command queue that also carries the menus' decide and cancel values to scripts.
#pragma once
#include <cstdint>

#include "script/instruction.h"

enum : int32_t {
  POP_MENUS = 16,
  POP_LINES = 16,
  POP_VALUES = 32,
  POP_ITEMS = 7,
  POP_QUEUE_SIZE = 16,
};

enum : uint32_t {
  POP_HOVER_BITS = 0x7F,
  POP_HAD_OVERLAY_MERGE = 0x200,
  POP_HAD_CURSOR_FORCED = 0x800,
  POP_AT_MOUSE = 0x1000,
  POP_WARP_ON_OPEN = 0x2000,
  POP_ON_PRESS = 0x10000,
  POP_SOUND_OK = 0x100000,
  POP_SOUND_CANCEL = 0x200000,
  POP_SOUND_MOVE = 0x400000,
  POP_ONE_COMMAND = 0x1000000,
  POP_MODAL = 0x2000000,
  POP_NO_HOVER_ABOVE = 0x4000000,
  POP_HIDE_ABOVE = 0x8000000,
  POP_OPEN = 0x40000000,
  POP_DEFINED = 0x80000000,
};

// Command codes, the low byte of a queued command (byte 1 is the menu).
enum : int32_t {
  POP_CMD_CLOSE = 0,
  POP_CMD_OPEN = 1,
  POP_CMD_CLOSE_FROM = 240,
  POP_CMD_QUIT_VOICE = 241,
  POP_CMD_THUMBNAIL = 242,
  POP_CMD_QUIT = 255,
};

struct PopupState {
  int32_t Menus[POP_MENUS][POP_LINES][POP_VALUES] = {};
  int32_t Queue[POP_QUEUE_SIZE] = {};
  int32_t QueueCount = 0;
  int32_t ExitVoiceSet = 0;
  void reset() { *this = PopupState{}; }
};
extern PopupState Popup;

// The per-tick popup step; bit 0 of the result is set while a modal menu is open.
uint32_t POPupdate();
// The table and queue operations of ExCmdCtrl; values points to 32 ints (type 1) or one.
int32_t POPqueueOp(int32_t operation, int32_t menu, int32_t position, int32_t* values);
// The system voice a voice code v plays (set and entry or selector), given global value 27;
// 0 when it plays none.
int POPvoiceChoice(int32_t v, int32_t mode, int32_t& set, int32_t& selector);
// 1 when anything of record m was written since the table was last zeroed.
int POPrecordInUse(int32_t menu);

void POPcmdExCmdCtrl(ArgCursor* cursor);
