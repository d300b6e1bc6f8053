// Text settings taken from the global data at start-up.
#pragma once
#include <cstdint>

struct TextSettingsState {
  int32_t SmoothTextOff = 0;
  int32_t TextOption = 0;
  void reset() { *this = TextSettingsState{}; }
};
extern TextSettingsState TextSettings;
