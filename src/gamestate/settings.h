// Settings and application info: the free configuration sets, the engine settings of the
// settings screens, the voice-wait options and the keyed product texts and numbers.
#pragma once
#include <cstdint>

struct ArgCursor;

enum : int32_t { CONFIG_SETS = 4, CONFIG_ITEMS = 16, CONFIG_TEXT_BYTES = 256, VOLUME_STEPS = 101 };

struct ConfigSet {
  int32_t listA[CONFIG_ITEMS];
  char texts[CONFIG_ITEMS][CONFIG_TEXT_BYTES];
  int32_t listB[CONFIG_ITEMS];
};

struct SettingsState {
  ConfigSet ConfigSets[CONFIG_SETS]{};
  void reset() { *this = SettingsState{}; }
};
extern SettingsState Settings;

// What the settings reach in the shell, installed from above.
struct SettingsShellHooks {
  // Switches the display when the value asks for the other mode, then keeps the value.
  void (*setDisplayMode)(int32_t value) = nullptr;
  // Loads the cursor file of that name again.
  void (*loadCursor)(const char* name) = nullptr;
};
extern SettingsShellHooks CFGshellHooks;

// Hundredths of a decibel for the volumes 0 to 100.
extern const int32_t VolumeTable[VOLUME_STEPS];
// The master level (0 to 100) of a volume setting; settings outside 0 to 100 are clamped.
int32_t CFGvolumeLevel(int32_t volume);
// The frame-skip cap that a setting value stands for.
int32_t CFGframeSkipCap(int32_t value);
// Font slots 0 to 2 and the base font size as one word.
uint32_t CFGfontWord();
// The window caption from key 0's text.
void CFGsyncCaption();
// The caption of message boxes: key 0's text.
const char* CFGboxCaption();

void CFGcmdCfgCtrl(ArgCursor* cursor);
void CFGcmdSEKWaitSet(ArgCursor* cursor);
void CFGcmdGetAppInfo(ArgCursor* cursor);
void CFGcmdSetAppInfo(ArgCursor* cursor);
