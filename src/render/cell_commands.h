// Cell creation and sprite properties: the script commands that make cells and set what the
// compositor draws of them.
#pragma once
#include <cstdint>

#include "script/instruction.h"

// Shows, hides, pushes or pops the visibility of a selection of cells; always 1.
int32_t CELshowGroup(int32_t mode, uint32_t mask, int32_t show, int32_t push);

void CELcmdMake(ArgCursor* cursor);
void CELcmdMakeZ(ArgCursor* cursor);
void CELcmdChangeZ(ArgCursor* cursor);
void CELcmdUpdate(ArgCursor* cursor);
void CELcmdShow(ArgCursor* cursor);
void CELcmdShowGroup(ArgCursor* cursor);
void CELcmdDrawMode(ArgCursor* cursor);
void CELcmdPos(ArgCursor* cursor);
void CELcmdPosZ(ArgCursor* cursor);
void CELcmdPosM(ArgCursor* cursor);
void CELcmdDrawSurf(ArgCursor* cursor);
void CELcmdGroup(ArgCursor* cursor);
void CELcmdSurf(ArgCursor* cursor);
void CELcmdSrc(ArgCursor* cursor);
void CELcmdReduct(ArgCursor* cursor);
void CELcmdTone(ArgCursor* cursor);
void CELcmdMove(ArgCursor* cursor);
void CELcmdAlpha(ArgCursor* cursor);
void CELcmdCKey(ArgCursor* cursor);
void CELcmdRedraw(ArgCursor* cursor);
void CELcmdErase(ArgCursor* cursor);
void CELcmdReductXY(ArgCursor* cursor);
void CELcmdSrcA(ArgCursor* cursor);
void CELcmdToneC(ArgCursor* cursor);
void CELcmdAlphaM(ArgCursor* cursor);
void CELcmdSrcC(ArgCursor* cursor);
void CELcmdSrcAC(ArgCursor* cursor);
