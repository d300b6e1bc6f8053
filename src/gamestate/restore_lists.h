// Restore lists: the surfaces and cells that saving and loading take part in or leave alone,
// and the surface log kept for each registered surface.
#pragma once
#include <cstdint>

#include "platform/display/surface_log.h"

struct ArgCursor;

enum : int32_t {
  RST_LIST_SIZE = 80,
  RST_SURFACES = 0,       // registered surfaces (ISurfSet)
  RST_KEPT_SURFACES = 1,  // surfaces a load leaves alone (ISSurfSet)
  RST_CELLS = 2,          // registered cells (IChrSet)
  RST_KEPT_CELLS = 3,     // cells a load leaves alone (ISChrSet)
  RST_LIST_COUNT = 4,
};

struct RestoreListsState {
  // Each entry is a surface or cell number + 1; 0: free.
  int32_t Lists[RST_LIST_COUNT][RST_LIST_SIZE] = {};
  int32_t Counts[RST_LIST_COUNT] = {};
  void reset() { *this = RestoreListsState{}; }
};
extern RestoreListsState RestoreLists;

// The construction of each registered surface, by its position in the registered-surface list;
// stored whole inside the page state.
struct SurfOpLogState {
  int32_t Counts[RST_LIST_SIZE] = {};
  uint32_t FileKeys[RST_LIST_SIZE][SURF_OP_RECORDS] = {};
  SurfOpRecord Records[RST_LIST_SIZE][SURF_OP_RECORDS] = {};
  void reset() { *this = SurfOpLogState{}; }
};
static_assert(sizeof(SurfOpLogState) == 320 + 1280 + 7680, "SurfOpLog keeps its stored layout");
extern SurfOpLogState SurfOpLog;

// The first position of number + 1 in the list, or -1.
int32_t RSTfind(int32_t list, int32_t number);
// Registered-surface position of a surface, or -1 when it is not registered.
int32_t RSTsurfaceIndex(int32_t surface);
// Registered-cell position of a cell, or -1.
int32_t RSTcellIndex(int32_t cell);
// 1 when a load must leave the surface or cell alone.
int32_t RSTisKeptSurface(int32_t surface);
int32_t RSTisKeptCell(int32_t cell);

// ---- script commands: a set takes the first free entry (nothing when full); a reset frees
// every entry holding the number, or every entry for -1 ----

void RSTcmdSurfSet(int32_t surface);
void RSTcmdSSurfSet(int32_t surface);
void RSTcmdChrSet(int32_t cell);
void RSTcmdSChrSet(int32_t cell);
// Also empties the surface log of every freed position.
void RSTcmdSurfReset(int32_t surface);
void RSTcmdSSurfReset(int32_t surface);
void RSTcmdChrReset(int32_t cell);
void RSTcmdSChrReset(int32_t cell);

// Run functions of the eight commands above, as the command table calls them.
void RSTrunSurfSet(ArgCursor* cursor);
void RSTrunSSurfSet(ArgCursor* cursor);
void RSTrunChrSet(ArgCursor* cursor);
void RSTrunSChrSet(ArgCursor* cursor);
void RSTrunSurfReset(ArgCursor* cursor);
void RSTrunSSurfReset(ArgCursor* cursor);
void RSTrunChrReset(ArgCursor* cursor);
void RSTrunSChrReset(ArgCursor* cursor);
