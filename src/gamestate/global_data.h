// Global data kept in the global save: flags, values, read pages.
#pragma once
#include <cstdint>

enum : int32_t {
  SAV_FLAG_COUNT = 3200,
  SAV_VALUE_COUNT = 400,
  SAV_FLAG_CURSOR_SOURCE = 11,
  SAV_FLAG_FULLSCREEN = 21,
  SAV_VAL_WINDOW_X = 11,
  SAV_VAL_WINDOW_Y = 12,
  SAV_VAL_EXIT_VOICE = 27,
  SAV_VAL_TEXT_OPTION = 31,
  SAV_VAL_SMOOTH = 32,
};

struct GlobalDataState {
  uint8_t GlobalFlags[SAV_FLAG_COUNT / 8] = {};
  int32_t GlobalValues[SAV_VALUE_COUNT] = {};
  int32_t GlobalSaveWritable = 0;
  void reset() { *this = GlobalDataState{}; }
};
extern GlobalDataState GlobalData;

int32_t SAVtestGlobalFlag(int32_t flag);
void SAVsetGlobalFlag(int32_t flag);
void SAVclearGlobalFlag(int32_t flag);
int32_t SAVgetGlobalValue(int32_t index);
void SAVsetGlobalValue(int32_t index, int32_t value);
// Reads the global save over the defaults; a missing or invalid file leaves them.
void SAVloadGlobalSave();
