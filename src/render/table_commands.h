// The script commands of the table slots: palettes, and the release every table kind shares.
#pragma once

#include "script/instruction.h"

void TBLcmdPalAlloc(ArgCursor* cursor);
void TBLcmdPalLoad(ArgCursor* cursor);
void TBLcmdPalGet(ArgCursor* cursor);
void TBLcmdPalSet(ArgCursor* cursor);
void TBLcmdPalSetGroup(ArgCursor* cursor);
// Releases the slot whatever kind of table it holds: PalFree, LTblFree, PDiv16Free, RstExFree.
void TBLcmdRelease(ArgCursor* cursor);
