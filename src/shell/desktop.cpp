// Display-mode switches and desktop preservation.
#include "shell/desktop.h"

// Stand-ins until the mode switches land: the desktop has no icon list to keep here,
// and the window stays in the mode it was created in.
void APPdesktopInit() {}
int APPsaveDesktop() { return 0; }
void APPrestoreDesktop() {}
void APPdesktopShutdown() {}
void APPsetWindowed() {}
void APPsetFullScreen() {}
void APPrestoreDisplay() {}
