// What text reaches in the layers above it, through hooks installed at start-up.
#include "text/text_hooks.h"

// Forwards calls from the text code through two hook tables that start empty; each function tests
// its pointer on every call, so hooks can be set or cleared at any time.
TextGlobalDataHooks TXTglobalDataHooks;
TextVoiceHooks TXTvoiceHooks;

int32_t TXTglobalFlag(int32_t flag) { return TXTglobalDataHooks.flag ? TXTglobalDataHooks.flag(flag) : 0; }

int32_t TXTtextOption() { return TXTglobalDataHooks.textOption ? TXTglobalDataHooks.textOption() : 0; }

void TXTsetSmooth(int32_t value) {
  if (TXTglobalDataHooks.setSmooth) TXTglobalDataHooks.setSmooth(value);
}

void TXTstopVoice(int32_t channel) {
  if (TXTvoiceHooks.stop) TXTvoiceHooks.stop(channel);
}

void TXTplayVoice(const char* name, int32_t channel, int32_t volume) {
  // The two -1 are the loop start and end.
  if (TXTvoiceHooks.play) TXTvoiceHooks.play(name, channel, -1, -1, volume, volume);
}
