// Keyed application texts and numbers: start-up fills them and scripts read and change them.
#include "gamestate/app_info.h"

AppInfoState AppInfo;

// The key holds the slot in its low byte and the group above it: 0x101 gives texts[1][1]. Groups 1
// to 6 have two texts, groups 0, 7 and from 16 up have one, and 8 to 15 have none; a key without a
// text gives null.
std::string* APPinfoText(int32_t key) {
  const int32_t group = key >> 8, index = key & 0xFF;
  if (key < 0 || group >= APP_INFO_GROUPS || index > 1) return nullptr;
  const bool pair = group >= 1 && group <= 6, single = group == 0 || group == 7 || group >= 16;
  if (!(pair || (single && index == 0))) return nullptr;
  return &AppInfo.texts[group][index];
}

// Slots 2 and 3 are the numbers, so 0x103 gives numbers[1][1] and no key names both a text and a
// number.
int32_t* APPinfoNumber(int32_t key) {
  const int32_t group = key >> 8, index = key & 0xFF;
  if (key < 0 || group < 1 || group > 4 || index < 2 || index > 3) return nullptr;
  return &AppInfo.numbers[group][index - 2];
}

void APPfillAppInfo(const char* title, const char* copyright, const char* homePage) {
  AppInfo.reset();
  AppInfo.texts[0][0] = title;
  // Filled with the title and the numbers 1 and 0 set below, this format ends in "Ver.1.00".
  AppInfo.texts[1][0] = "%s Ver.%d.%02d";
  AppInfo.texts[1][1] = title;
  AppInfo.numbers[1][0] = 1;
  AppInfo.numbers[1][1] = 0;
  AppInfo.texts[5][0] = "%s";
  AppInfo.texts[5][1] = copyright;
  AppInfo.texts[6][0] = "%s";
  AppInfo.texts[6][1] = homePage;
}
