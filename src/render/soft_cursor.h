// Software cursors: the engine-drawn pointer and wait icon, with the pixels saved under them.
#pragma once
#include <cstdint>

#include "host/rect.h"

enum : int32_t { SOFT_CURSORS = 8 };
enum : uint32_t { CURSOR_COLORKEY = 0xFF00FF00u };

// What lay under one drawn cursor: saveSurface 0 means no record.
struct SoftCursorSave {
  int32_t saveSurface = 0;
  Rect saveRect{};
  int32_t screenSurface = 0;
  Rect screenRect{};
};

struct SoftCursorAnim {
  int32_t ticks = 0;  // spent in the current frame
  int32_t frame = 0;
};

struct SoftCursorState {
  SoftCursorSave Saves[SOFT_CURSORS];
  SoftCursorAnim Anim[SOFT_CURSORS];
  int32_t ImageSurface[SOFT_CURSORS] = {};
  Rect ImageRect[SOFT_CURSORS];
  int32_t SoftCursorShown = 0;
  void reset() { *this = SoftCursorState{}; }
};
extern SoftCursorState SoftCursors;

// What the message windows tell the cursors: the wait icon of the first window that shows one
// (waitIconShown 0 when none does). Their hide words are engine flags.
struct CursorMsgWords {
  int32_t waitIconShown = 0;
  int32_t waitIconX = 0, waitIconY = 0;
  int32_t waitIconState = 0;
};

// Hooks to the layers above, installed at start-up: the system cursor's update (the shell) and
// the message windows' words (text). Unset, no system cursor is updated, nothing hides and no
// wait icon is drawn.
extern void (*DRWsystemCursorHook)(int force);
extern CursorMsgWords (*DRWcursorMsgHook)();

// DRWdrawCursors is declared with the compositor (render/compositor.h).
