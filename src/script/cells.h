// Cell record and cell table: every sprite and every script thread is a cell.
#pragma once
#include <cstdint>

#include "platform/display/surface.h"

enum : int32_t { CELL_COUNT = 1501, CELL_MAIN_SCRIPT = 1500 };

// Stored byte for byte in saves: 62 32-bit words. pc is 0 for no thread, else 1 + the index
// of the next instruction in the code of scriptSlot.
struct Cell {
  int32_t target;
  uint32_t groupBits;
  uint32_t dependMask;
  int32_t source;
  uint32_t drawFlags;
  int32_t reserved0;
  int32_t x, y;
  int32_t z;
  int32_t priority;
  float posScale;
  int32_t srcX, srcY, srcW, srcH;
  int32_t originX, originY;
  float scaleX, scaleY, scaleZ;
  int32_t reserved1[3];
  int32_t visible;
  int32_t changed;
  int32_t effect;
  int32_t effectHandle;
  int32_t clipIndex;
  int32_t tone;
  int32_t alpha;
  int32_t blend;
  uint32_t toneColour;
  uint32_t colourKey;
  int32_t work[4];
  int32_t reserved2[2];
  char scriptName[32];
  int32_t scriptSlot;
  int32_t pc;
  int32_t reserved3;
  int32_t textCursor;
  int32_t msgWindow;
  int32_t waitMs;
  int32_t loopKey;
  int32_t loopCount;
  int32_t showDepth;
  int32_t showStack[3];
  int32_t reserved4;
  int32_t overlay;
  int32_t follow;
};
static_assert(sizeof(Cell) == 248);

// Program counter of a cell as an instruction index (-1 = none), and back.
inline int32_t SCRcellPc(const Cell& c) { return c.pc - 1; }
inline void SCRsetCellPc(Cell& c, int32_t index) { c.pc = index < 0 ? 0 : index + 1; }

struct CellTableState {
  Cell* CellTable[CELL_COUNT] = {};
  void reset();
};
extern CellTableState Cells;

// Cell n, or null when it does not exist or n lies outside 0..1500.
Cell* SCRcell(int32_t n);
// Frees cell n first, then makes a default cell; null for a number outside 0..1500.
Cell* SCRallocCell(int32_t n);
// Stops the cell's thread and frees it; always null.
Cell* SCRfreeCell(int32_t n);
enum : int32_t { CELL_SCRIPT_NAME_MAX = 31 };

// Starts sprite cell cell's script thread at instruction pc (-1: none, which the scheduler
// passes over) of the script slot current at the call, the script named name (cut to 31
// bytes); a listed cell keeps its place and restarts with an empty call stack. 0 when the cell
// does not exist or the thread list is full.
int CELstartScript(int32_t cell, const char* name, int32_t pc);
// The same at a label of a script file, whose extension becomes ".gks"; the pc, or -1 (nothing
// started) when the script or the label is not found, reported as the script calls do when
// report is set.
int32_t CELstartScriptAt(int32_t cell, const char* file, const char* label, int report);
// Stops a cell's script thread (or every cell thread for -1): clears its script name, slot and
// pc and takes it out of the thread list, later entries and their call stacks moving down.
void CELstopScript(int32_t cell);
