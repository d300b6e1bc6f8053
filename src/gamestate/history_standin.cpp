// Stand-in until the history lands: no replay runs, so there is none to end.
#include "gamestate/history.h"

void HSTendReplay() {}
