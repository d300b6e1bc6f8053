// Display-mode switches and desktop preservation.
#pragma once

void APPdesktopInit();
int APPsaveDesktop();
void APPrestoreDesktop();
void APPdesktopShutdown();
void APPsetWindowed();
void APPsetFullScreen();
// Rebuilds the display after its surfaces were lost.
void APPrestoreDisplay();
