// The pointer's state: the loaded Windows cursor and the engine cursor's frames. The shell's
// cursor loading and commands fill it; the software cursor draws from it.
#pragma once
#include <cstdint>

#include "host/cursor.h"

enum : int32_t {
  CURSOR_FILE_BYTES = 32,
  ENGINE_CURSORS = 8,
  CURSOR_FRAMES = 16,
  CURSOR_FRAME_WORDS = 8,  // duration, skip, source x, y, width, height, hot-spot x, y
  CURSOR_STATES = 16,
};

struct CursorState {
  char CursorFile[CURSOR_FILE_BYTES] = {};
  HostCursor CursorHandle = 0;
  int32_t CursorWanted = 1;
  int32_t CursorForced = 0;
  char SavedCursorFile[CURSOR_FILE_BYTES] = {};
  int32_t LastShown = -1;
  int32_t LastOverFrame = -1;
  int32_t CursorFrameTable[ENGINE_CURSORS][CURSOR_FRAMES][CURSOR_FRAME_WORDS] = {};
  int32_t CursorOfState[CURSOR_STATES] = {};
  void reset() { *this = CursorState{}; }
};
extern CursorState Cursor;
