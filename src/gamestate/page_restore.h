// The page state restore: brings the game back to the start of a saved page.
#pragma once
#include <cstdint>

#include "gamestate/page_state.h"

// Checks everything the state sets and loads every script the restore needs; only then is
// anything changed. 0 with a diagnostic naming shownName, the game untouched, when the state
// is refused; 1 restored.
int PAGErestoreState(const PageState& state, const char* shownName);
// The checks alone: 1 when the state may be restored. Loads no script.
int PAGEcheckState(const PageState& state, const char* shownName);
