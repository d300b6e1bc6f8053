// Script GUI windows: up to 64 windows of up to 64 controls, plain word arrays that scripts
// address by word index through MenuCtrl; the per-tick update hit-tests the controls, gives
// them their looks, runs the actions their records bind to buttons and animates their
// pictures. Not saved: the scripts build them again after a load.
#pragma once
#include <cstdint>

#include "script/instruction.h"

enum : int32_t {
  GUI_WINDOWS = 64,
  GUI_CONTROLS = 64,
  GUI_CONTROL_WORDS = 499,
  GUI_CONTROL_BASE = 285,
  GUI_WINDOW_WORDS = GUI_CONTROL_BASE + GUI_CONTROLS * GUI_CONTROL_WORDS,  // 32221
  GUI_HANDLERS = 8,
  GUI_PARAMS = 16,
  GUI_TEXT_BYTES = 1024,
  GUI_CHANNELS = 16,
  GUI_CHANNEL_WORDS = 9,  // tick counter, step, number of steps, durations d0 to d5
};

// Window words.
enum : int32_t {
  GW_NUMBER = 0,
  GW_KIND = 1,
  GW_TEXT_A = 2,
  GW_TEXT_B = 10,
  GW_FLAGS = 75,
  GW_DEFINE = 77,
  GW_STATE = 81,
  GW_CELL = 92,
  GW_HANDLER_NAMES = 93,    // 8 of 32 bytes
  GW_HANDLER_LABELS = 157,  // 8 of 64 bytes
};

// Control words.
enum : int32_t {
  GC_NUMBER = 0,
  GC_TYPE = 1,
  GC_TEXT_A = 2,
  GC_TEXT_B = 10,
  GC_FLAGS = 74,
  GC_LINK = 75,
  GC_GROUP = 76,
  GC_COLUMN = 77,
  GC_ROW = 78,
  GC_LAYER = 79,
  GC_VALUES = 80,
  GC_STATE = 84,
  GC_HIT = 85,  // x or blue, y or green, red, hit value
  GC_PREV_HIT = 89,
  GC_CELL = 109,
  GC_PICTURE = 110,
  GC_FRAMES = 111,  // 64 of pattern, unused, duration, skip
  GC_FRAME_INDEX = 367,
  GC_FRAME_TICKS = 368,
  GC_HIT_SURFACE = 369,
  GC_HIT_PATTERN = 370,
  GC_ACTIONS = 371,  // 32 of trigger, three arguments
};

enum : uint32_t {
  GUI_DEFINED = 0x1,
  GUI_ACTIVE = 0x2,
  GUI_INACTIVE = 0x20,
  GUI_LOOKS_ON = 0x1000000,
  GUI_LOOKS_OFF = 0x10000000,
  GUI_HELD = 0x400000,  // window and control state
  GUI_HOVERED = 0x10000000,
  // Window flags.
  GUIW_LOCK = 0xF00,
  GUIW_HANDLER = 0xF0000,
  GUIW_RELEASE = 0x200000,
  GUIW_HOLD = 0x400000,
  GUIW_RUN_HANDLER = 0x800000,
  // Control flags.
  GUIC_BLUE = 0x100,
  GUIC_GREEN = 0x200,
  GUIC_RED = 0x400,
  GUIC_POSITION = 0x800,
  GUIC_MISS_HITS = 0x1000,
  GUIC_STOP_HITS = 0x2000,
  GUIC_SOUND_OK = 0x10000,
  GUIC_SOUND_CANCEL = 0x20000,
  GUIC_SOUND_MOVE = 0x40000,
  GUIC_PRESS2 = 0x2000000,
  GUIC_PRESS3 = 0x4000000,
  GUIC_FROM_LINK = 0x8000000,
  GUIC_HOVER_LINK = 0x40000000,
  GUIC_LINK_FRAME = 0x80000000,
  // Control state.
  GUIS_OK = 0x1,
  GUIS_CANCEL = 0x2,
  GUIS_HIT_STEPPED = 0x4,
  GUIS_VALUE_STEPPED = 0x8,
};

struct GuiGlide {
  uint32_t kind = 0;  // low half the kind running, high half the kind finished
  int32_t startX = 0, startY = 0, targetX = 0, targetY = 0;
  int32_t step = 0, steps = 0;
  int32_t x = 0, y = 0;  // where the pointer is held while the GUI mode is on
};

struct GuiState {
  int32_t Windows[GUI_WINDOWS][GUI_WINDOW_WORDS];
  int32_t Params[GUI_PARAMS];
  char Texts[2][GUI_TEXT_BYTES];
  int32_t GuiMode;
  GuiGlide Glide;
  int32_t MouseX, MouseY;  // the pointer as this tick's GUI work sees it
  uint32_t ChannelWord;
  uint32_t ChannelMasks[GUI_CHANNELS];
  int32_t Channels[GUI_CHANNELS][GUI_CHANNEL_WORDS];
  void reset();
};
extern GuiState Gui;

// The shell's services: the pointer read again from the system, and whether the input method
// editor is open. Unset: the pointer stays, the editor is closed.
extern void (*GUIrereadMouseHook)();
extern int (*GUIimeOpenHook)();

int32_t* GUIwindow(int32_t window);
int32_t* GUIcontrol(int32_t window, int32_t control);

int32_t GUIwindowOp(int32_t window, int32_t op, const int32_t* params, char (*texts)[GUI_TEXT_BYTES]);
// One action of a control; 1 when the code is known. taken (may be null) grows by the number
// of arguments the action took.
int GUIcontrolAction(int32_t window, int32_t control, int32_t code, const int32_t* args, int32_t* taken);
void GUIupdate();

void GUIcmdMenuCtrl(ArgCursor* cursor);
