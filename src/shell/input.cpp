// Input devices, key tables and virtual buttons.
#include "shell/input.h"

// Stand-ins until the input devices land: no device is read and no button is ever held.
int INPinit(HostWindow) { return 1; }
void INPshutdown() {}
void INPactivate(int) {}
void INPupdate() {}
void INPclearButtons(int, int) {}
void INPprimeKeyStates() {}
// Stand-in until the cursors land: the host's own arrow stays.
void INPupdateCursor(int) {}
