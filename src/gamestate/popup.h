// Popup menus.
#pragma once
#include <cstdint>

struct PopupState {
  int32_t ExitVoiceSet = 0;
  void reset() { *this = PopupState{}; }
};
extern PopupState Popup;

// The per-tick popup step; bit 0 of the result is set while a modal menu is open.
uint32_t POPupdate();
int32_t POPqueueOp(int32_t operation, int32_t menu, int32_t position, int32_t* word);
