// EvtCtrl: the one script command over the calendar, the event tables and queues, the town
// map and a ranking of register values.
#pragma once
#include <cstdint>

#include "script/instruction.h"

void EVTcmdEvtCtrl(ArgCursor* cursor);

// The date-field operations on the open calendar (nothing while it is closed).
void EVTdateMove(int32_t base, uint32_t mask, int32_t firstDayDelta, int32_t dayDelta, int32_t minuteDelta);
void EVTdateSet(int32_t base, uint32_t mask);
void EVTdateRead(int32_t base, uint32_t mask);
void EVTrank(int32_t destBase, int32_t sourceBase, int32_t count, uint32_t exclude);
