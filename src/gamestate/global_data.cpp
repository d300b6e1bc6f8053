// Global data kept in the global save: flags, values, read pages.
#include "gamestate/global_data.h"

GlobalDataState GlobalData;

int32_t SAVtestGlobalFlag(int32_t flag) {
  if (flag < 0 || flag >= SAV_FLAG_COUNT) return 0;
  return (GlobalData.GlobalFlags[flag >> 3] >> (flag & 7)) & 1;
}

void SAVsetGlobalFlag(int32_t flag) {
  if (flag < 0 || flag >= SAV_FLAG_COUNT) return;
  GlobalData.GlobalFlags[flag >> 3] |= uint8_t(1u << (flag & 7));
}

void SAVclearGlobalFlag(int32_t flag) {
  if (flag < 0 || flag >= SAV_FLAG_COUNT) return;
  GlobalData.GlobalFlags[flag >> 3] &= uint8_t(~(1u << (flag & 7)));
}

int32_t SAVgetGlobalValue(int32_t index) {
  return index >= 0 && index < SAV_VALUE_COUNT ? GlobalData.GlobalValues[index] : 0;
}

void SAVsetGlobalValue(int32_t index, int32_t value) {
  if (index >= 0 && index < SAV_VALUE_COUNT) GlobalData.GlobalValues[index] = value;
}

// Stand-in until the global save lands: there is no file, so the defaults stand.
void SAVloadGlobalSave() {}
