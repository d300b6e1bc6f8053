// Cursors: the Windows cursor files of the "Cursor" folder, and the engine cursor's frames.
#pragma once
#include "render/cursor_state.h"

// Loads the Windows cursor file for name (Shift-JIS), or drops the cursor for null or "".
void INPloadCursor(const char* name);
// Drops the loaded Windows cursor (the remembered file name stays).
void INPdropCursor();
// Sets the system cursor from the current state; unforced only when the decision changed.
void INPupdateCursor(int force);
