// The backlog window's controls: a position bar and a range bar with their indicators, the
// close, previous, next and voice buttons, made of cells 120 to 134 that the backlog script
// owns; HistoryCtrl 64 answers each frame with request bits in the script's state register.
#pragma once
#include <cstdint>

#include "script/instruction.h"

enum : int32_t {
  BACKLOG_ELEMENTS = 15,
  BACKLOG_BAR_SURFACE = 121,
  REG_HIST_COUNT = 180,
  REG_HIST_CURRENT = 181,
  REG_HIST_FIRST = 182,
  REG_HIST_LAST = 183,
  REG_HIST_VOICE_SLOT = 196,
  REG_HIST_VOICE_CHARACTER = 197,
};

enum : uint32_t {
  BACKLOG_SET_UP = 0x1,
  BACKLOG_SHOWN = 0x2,
  BACKLOG_TOUCHED = 0x80000000,
  BACKLOG_REQ_CLOSE = 0x10000,
  BACKLOG_REQ_VOICE = 0x20000,
  BACKLOG_REQ_ENTRY = 0x40000000,
};

struct BacklogElement {
  int32_t controlled, cell, state, shown;
};

struct BacklogState {
  BacklogElement Elements[BACKLOG_ELEMENTS] = {
      {1, 125, 0, 0}, {1, 126, 0, 0}, {1, 134, 0, 0}, {1, 133, 0, 0}, {1, 127, 0, 0},
      {1, 130, 0, 0}, {1, 128, 0, 0}, {1, 131, 0, 0}, {1, 129, 0, 0}, {1, 132, 0, 0},
      {1, 123, 0, 0}, {0, 122, 0, 0}, {0, 124, 0, 0}, {0, 120, 0, 0}, {0, 121, 0, 0}};
  // The register values the indicators were last placed with: current, count; first, last, count.
  int32_t PlacedPosition[2] = {};
  int32_t PlacedRange[3] = {};
  void reset() { *this = BacklogState{}; }
};
extern BacklogState Backlog;

// One HistoryCtrl operation on the state word; the new state word.
uint32_t HISTcontrol(int32_t op, uint32_t state);
void HISTcmdHistoryCtrl(ArgCursor* cursor);
