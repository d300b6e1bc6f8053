// Voice settings that the message commands keep and the sound layer reads.
#include "text/voice_settings.h"

// Stand-in until the settings command lands: fixed voice channels, no voice wait.
VoiceSettingsState VoiceSettings;
