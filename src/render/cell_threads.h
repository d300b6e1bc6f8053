// Cell script threads: the commands that start, test and stop the threads cells run beside
// the main script.
#pragma once

#include "script/instruction.h"

void CELcmdInit(ArgCursor* cursor);
void CELcmdChk(ArgCursor* cursor);
void CELcmdAChk(ArgCursor* cursor);
void CELcmdAnime(ArgCursor* cursor);
void CELcmdExtAnime(ArgCursor* cursor);
void CELcmdAStop(ArgCursor* cursor);
