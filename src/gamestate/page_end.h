// The page end: the page marked read, the wait for the player with its icon, auto mode with
// its wait and the voice, skip mode, and the end of a backlog replay.
#pragma once
#include <cstdint>

struct ArgCursor;
struct MsgWindow;

enum : int32_t { REG_MWBT_POINTED = 94, REG_PAGE_KEYS_OFF = 150 };

// Places the wait icon of a window by its place bits: bit 0 adds the offset, bit 1 leaves out
// the text cursor (divided by d), bit 2 the window cell's position.
void PGEplaceWaitIcon(MsgWindow& w, int32_t d);
// One run of IPageEnd for the window id; wait 0 ends the page at once.
void PGEpageEnd(int32_t window, int32_t wait);

void PGEcmdIPageEnd(ArgCursor* cursor);
