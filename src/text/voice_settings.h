// Voice settings that the message commands keep and the sound layer reads: the voice channels
// and the voice-wait option.
#pragma once
#include <cstdint>

enum : int32_t { VOICE_SLOTS = 4 };

struct VoiceSettingsState {
  int32_t VoiceChannels[VOICE_SLOTS] = {0, 1, 2, 3};
  // Bit 0: wait for the voice on unread pages; bit 1: on read pages.
  uint32_t VoiceWaitWord = 0;
  void reset() { *this = VoiceSettingsState{}; }
};
extern VoiceSettingsState VoiceSettings;
