// Settings the sound layer reads: the voice channels and the voice-wait option.
#include "gamestate/settings.h"

// Stand-in until the settings command lands: fixed voice channels, no voice wait.
VoiceSettingsState VoiceSettings;
