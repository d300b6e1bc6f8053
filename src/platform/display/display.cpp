// Display device and present.
#include "platform/display/display.h"

DisplayState Display;

// Stand-in until the display device lands: opening succeeds so that start-up goes on.
int DXGLopen(HostWindow, int, int, int, uint32_t) { return 1; }
// Stand-in: no device to release.
int DXGLclose() { return 1; }
// Stand-in: nothing is shown.
int DXGLpresent(int, const Rect*, int) { return 1; }
