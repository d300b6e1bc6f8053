// Keyed application texts and numbers: start-up fills them and scripts read and change them.
//
// A key is group * 256 + index: indices 0 and 1 of groups 1 to 6 are texts, indices 2 and 3 of
// groups 1 to 4 numbers; groups 0, 7 and 16 to 20 hold one text each, at index 0.
#pragma once
#include <cstdint>
#include <string>

enum : int32_t { APP_INFO_GROUPS = 21, APP_INFO_TEXT_MAX = 255 };

struct AppInfoState {
  std::string texts[APP_INFO_GROUPS][2];
  int32_t numbers[APP_INFO_GROUPS][2] = {};
  void reset() { *this = AppInfoState{}; }
};
extern AppInfoState AppInfo;

// The text of a text key, or null for any other key.
std::string* APPinfoText(int32_t key);
// The number of a number key, or null for any other key.
int32_t* APPinfoNumber(int32_t key);
// Start-up's product texts and numbers.
void APPfillAppInfo(const char* title, const char* copyright, const char* homePage);
