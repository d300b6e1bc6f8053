// Cell record and cell table.
//
// Stand-in until the cell table lands: only the sprite fields the surface layer reads and
// writes, and no cell exists unless a test puts one in the table.
#pragma once
#include <cstdint>

enum : int32_t { CELL_COUNT = 1501 };

struct Cell {
  int32_t source = 0;
  int32_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  int32_t originX = 0, originY = 0;
  int32_t visible = 0;
  int32_t changed = 0;
};

struct CellState {
  Cell* CellTable[CELL_COUNT] = {};
  void reset() { *this = CellState{}; }
};
extern CellState Cells;

inline Cell* CELget(int32_t cell) { return cell >= 0 && cell < CELL_COUNT ? Cells.CellTable[cell] : nullptr; }
