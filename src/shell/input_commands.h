// Key, mouse and cursor script commands: the button words, the pointer and the cursors.
#pragma once
#include <cstdint>

#include "script/instruction.h"
#include "shell/input.h"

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
