// What text reaches in the layers above it: the global data's words (the game state keeps them)
// and the voice channels (the sound layer plays them), through hooks installed at start-up.
#pragma once
#include <cstdint>

struct TextGlobalDataHooks {
  int32_t (*flag)(int32_t flag) = nullptr;
  // The text option: the base font number.
  int32_t (*textOption)() = nullptr;
  // Keeps MsgSmooth's choice.
  void (*setSmooth)(int32_t value) = nullptr;
};
extern TextGlobalDataHooks TXTglobalDataHooks;

struct TextVoiceHooks {
  int32_t (*stop)(int channel) = nullptr;
  int32_t (*play)(const char* name, int channel, int32_t loopStart, int32_t loopEnd, int32_t left,
                  int32_t right) = nullptr;
};
extern TextVoiceHooks TXTvoiceHooks;

// Unset hooks read 0, keep nothing and play nothing.
int32_t TXTglobalFlag(int32_t flag);
int32_t TXTtextOption();
void TXTsetSmooth(int32_t value);
void TXTstopVoice(int32_t channel);
// Plays a voice file once, at volume on both sides.
void TXTplayVoice(const char* name, int32_t channel, int32_t volume);
