// The script commands that give a cell an effect and set or read its parameters.
#pragma once

#include "script/instruction.h"

void CELcmdExtDraw(ArgCursor* cursor);
void CELcmdExtPrm(ArgCursor* cursor);
