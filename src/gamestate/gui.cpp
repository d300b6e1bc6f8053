// Script GUI windows.
#include "gamestate/gui.h"

// Stand-in until the GUI windows land: there are none to update.
void GUIupdate() {}
