// Clip rectangles, overlay kinds, copies of sprite fields and script work values of cells and
// threads.
#pragma once

#include "script/instruction.h"

void CELcmdClip(ArgCursor* cursor);
void CELcmdOvl(ArgCursor* cursor);
void CELcmdCopy(ArgCursor* cursor);
void CELcmdCopyReg(ArgCursor* cursor);
void CELcmdWrk(ArgCursor* cursor);
void CELcmdLWrk(ArgCursor* cursor);
void CELcmdAdjMsg(ArgCursor* cursor);
