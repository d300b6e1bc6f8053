// Display-mode switches and desktop preservation.
#pragma once
#include <cstdint>

struct DesktopState {
  // A switch or rebuild is in progress; a second request is ignored meanwhile.
  int32_t ModeSwitching = 0;
  void reset() { *this = DesktopState{}; }
};
extern DesktopState Desktop;

void APPdesktopInit();
// The desktop's icons and other windows, kept across full screen where the platform has them.
int APPsaveDesktop();
int APPrestoreDesktop();
void APPdesktopShutdown();
void APPsetWindowed();
void APPsetFullScreen();
// Rebuilds the display after its surfaces were lost.
void APPrestoreDisplay();
