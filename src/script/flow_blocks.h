// Flow commands: waits, conditions, structured blocks, loops, pacing restart and file tests.
#pragma once

#include "script/instruction.h"

extern int32_t SwitchValue;

void SCRcmdWaitR(ArgCursor* cursor);
void SCRcmdIf(ArgCursor* cursor);
void SCRcmdOn(ArgCursor* cursor);
void SCRcmdIf2(ArgCursor* cursor);
void SCRcmdElse(ArgCursor* cursor);
void SCRcmdSwitch(ArgCursor* cursor);
void SCRcmdCase(ArgCursor* cursor);
// Continue and Break search at the depth of the block entry after them; when that entry
// opens a deeper block, at the depth of the block they stand in.
void SCRcmdContinue(ArgCursor* cursor);
void SCRcmdBreak(ArgCursor* cursor);
void SCRcmdLoop(ArgCursor* cursor);
void SCRcmdSkipReset(ArgCursor* cursor);
// The frame clock SkipReset starts over from now; the shell installs it from above.
extern void (*SCRrestartClockHook)(uint32_t now);
void SCRcmdFileExist(ArgCursor* cursor);
