// Key, mouse and cursor script commands: the button words, the pointer and the cursors.
#pragma once
#include <cstdint>

#include "script/instruction.h"
#include "shell/input.h"

// The input snapshot the script GUI windows read, taken by KeyReset.
struct KeyBaselineState {
  uint8_t KeyHeld[KEY_INDEX_COUNT] = {};
  uint8_t KeyPressed[KEY_INDEX_COUNT] = {};
  uint8_t KeyReleased[KEY_INDEX_COUNT] = {};
  uint32_t MouseBtn[4] = {};  // pressed, released, repeat, held-or-pressed
  uint32_t Buttons[5] = {};   // pressed, released, held, repeat, slow repeat
};

struct InputCommandsState {
  KeyBaselineState KeyBaseline;
  // Stand-in for the GUI windows' virtual-input switch (set by MenuCtrl) until they land.
  int32_t GuiVirtualInput = 0;
  void reset() { *this = InputCommandsState{}; }
};
extern InputCommandsState InputCommands;

void INPcmdKeyJump(ArgCursor* cursor);
void INPcmdKeyStsGet(ArgCursor* cursor);
void INPcmdKeyStsSet(ArgCursor* cursor);
void INPcmdKeyMouse(ArgCursor* cursor);
void INPcmdKeyReset(ArgCursor* cursor);
void INPcmdMouse(ArgCursor* cursor);
void INPcmdMPos(ArgCursor* cursor);
void INPcmdMClip(ArgCursor* cursor);
void INPcmdMouseReset(ArgCursor* cursor);
void INPcmdCurCtrl(ArgCursor* cursor);

// MouseReset's effect: no Windows cursor, no file, neither wanted nor forced.
void INPresetMouse();
