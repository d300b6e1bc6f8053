// Cell record and cell table.
#include "script/cell.h"

CellState Cells;
