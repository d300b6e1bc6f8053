// Cell patterns: frame tables of surfaces built by script subroutines, and the commands that
// select a frame for a cell, at once or on a timer.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display/surface.h"
#include "script/instruction.h"

// The one build a CellTSet subroutine fills with its CellI lines.
struct PatternBuildState {
  int32_t PatternBuildSurface = 0;
  std::vector<PatternRect> PatternBuildList;
  int32_t PatternBuildCount = 0;
  void reset() { *this = PatternBuildState{}; }
};
extern PatternBuildState PatternBuild;

void CELcmdCellTSet(ArgCursor* cursor);
void CELcmdCellI(ArgCursor* cursor);
void CELcmdCellTReset(ArgCursor* cursor);
void CELcmdCell(ArgCursor* cursor);
void CELcmdCellA(ArgCursor* cursor);
