// The chip script commands: display mode, emitters from presets, fields, deletion and ticks
// run at once.
#pragma once
#include <cstdint>

#include "render/chips.h"
#include "script/instruction.h"

// The fields of preset 0 (falling sprites), 1 (falling streaks) or 2 (rising twinkles) on a
// new emitter; false for any other preset, which leaves the emitter bare.
bool CHPapplyPreset(ChipRecord& chip, int32_t preset, int32_t firstCell, int32_t cellStep, int32_t endCell,
                    int32_t surface, int32_t scale);

void CHPcmdMode(ArgCursor* cursor);
void CHPcmdAlloc(ArgCursor* cursor);
void CHPcmdPrm(ArgCursor* cursor);
void CHPcmdDel(ArgCursor* cursor);
void CHPcmdUpdate(ArgCursor* cursor);
