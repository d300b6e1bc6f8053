// Data scrambler for saves and flagged archive entries.
#include "platform/files/scrambler.h"

#include <chrono>
#include <ctime>

#include "host/bytes.h"
#include "host/clock.h"

#if !defined(TARVOSE_SCRAMBLE_SEED) || !defined(TARVOSE_SCRAMBLE_HASH_INIT) || \
    !defined(TARVOSE_SCRAMBLE_MULTIPLIER) || !defined(TARVOSE_SCRAMBLE_ADDEND) || \
    !defined(TARVOSE_SCRAMBLE_STEP) || !defined(TARVOSE_SCRAMBLE_SHIFT)
#error "the scramble constants come from the build settings"
#endif
// Scrambles a buffer in place with a running 32-bit state and reverses it, under keys derived from
// a value, a text or the clock. SCMscramble pads the payload, appends its length and TrailerKey
// and runs transform; SCMunscramble runs transform the other way and accepts the result only if
// the length word fits the buffer size. Keys and modes sit in the shared Scrambler, so a mode must
// be set before its derive call, and both directions need the same ScrambleKey.
static_assert(TARVOSE_SCRAMBLE_SHIFT >= 1 && TARVOSE_SCRAMBLE_SHIFT <= 31, "shift count out of range");

ScramblerState Scrambler;

namespace {

constexpr ScrambleConstants kConstants = {
    uint32_t(TARVOSE_SCRAMBLE_SEED), uint32_t(TARVOSE_SCRAMBLE_HASH_INIT), uint32_t(TARVOSE_SCRAMBLE_MULTIPLIER),
    uint32_t(TARVOSE_SCRAMBLE_ADDEND), uint32_t(TARVOSE_SCRAMBLE_STEP),   uint32_t(TARVOSE_SCRAMBLE_SHIFT),
};

uint32_t timeValue() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Packs the local time as mixed-radix digits, each factor larger than the digit added after it:
  // month 1..12 uses 13, day 1..31 uses 32, and 61 leaves room for a leap second. The total passes
  // 32 bits and wraps, as unsigned arithmetic allows.
  uint32_t v = uint32_t(t.tm_year + 1900);
  v = v * 13 + uint32_t(t.tm_mon + 1);
  v = v * 7 + uint32_t(t.tm_wday);
  v = v * 32 + uint32_t(t.tm_mday);
  v = v * 24 + uint32_t(t.tm_hour);
  v = v * 60 + uint32_t(t.tm_min);
  v = v * 61 + uint32_t(t.tm_sec);
  v ^= static_cast<uint32_t>(HOSTnowMs());
  return v * kConstants.Multiplier + kConstants.Addend;
}

int32_t setMode(int32_t& slot, int32_t mode) {
  if (mode >= SCM_KEY_VALUE && mode <= SCM_KEY_TIME) slot = mode;
  return slot;
}

void deriveValue(uint32_t& key, int32_t mode, uint32_t value) {
  if (mode == SCM_KEY_VALUE) key = value;
  else if (mode == SCM_KEY_TIME) key = timeValue();
}

void deriveText(uint32_t& key, int32_t mode, const char* text) {
  if (mode == SCM_KEY_TEXT) key = SCMhashText(text);
  else if (mode == SCM_KEY_TIME) key = timeValue();
}

// Runs the transform from the last word to the first; the state update always takes the
// plain word, so both directions stay in step.
void transform(uint8_t* buffer, uint32_t length, bool forward) {
  const uint32_t key = Scrambler.ScrambleKey;
  uint32_t state = key;
  // The first addend depends on the total length, so the reverse run must be given exactly the
  // length the forward run used.
  uint32_t addend = key + (length - 4);
  for (uint32_t pos = length; pos >= 4; pos -= 4) {
    uint8_t* p = buffer + pos - 4;
    const uint32_t stored = HOSTreadU32(p);
    uint32_t plain;
    if (forward) {
      plain = stored;
      HOSTwriteU32(p, (state ^ plain) + addend);
    } else {
      plain = state ^ (stored - addend);
      HOSTwriteU32(p, plain);
    }
    state = ((state + addend) << kConstants.Shift) ^ ((state - plain) >> kConstants.Shift);
    addend -= kConstants.Step;
  }
}

}  // namespace

const ScrambleConstants& SCMconstants() { return kConstants; }

int32_t SCMsetKeyMode(int32_t mode) { return setMode(Scrambler.ScrambleKeyMode, mode); }
int32_t SCMsetTrailerKeyMode(int32_t mode) { return setMode(Scrambler.TrailerKeyMode, mode); }
void SCMderiveKey(uint32_t value) { deriveValue(Scrambler.ScrambleKey, Scrambler.ScrambleKeyMode, value); }
void SCMderiveTrailerKey(uint32_t value) { deriveValue(Scrambler.TrailerKey, Scrambler.TrailerKeyMode, value); }
void SCMderiveKeyText(const char* text) { deriveText(Scrambler.ScrambleKey, Scrambler.ScrambleKeyMode, text); }
void SCMderiveTrailerKeyText(const char* text) {
  deriveText(Scrambler.TrailerKey, Scrambler.TrailerKeyMode, text);
}
uint32_t SCMengineKeyValue() { return kConstants.Seed; }

uint32_t SCMhashText(const char* text) {
  uint32_t h = kConstants.HashInit;
  for (int i = 0; text && i < 12 && text[i]; ++i) {
    // Bytes from 0x80 up are sign-extended whatever the platform's char is: 0x82 enters the hash
    // as 0xFFFFFF82. A null or empty text skips the loop and yields HashInit.
    const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
    h = c - h * (c + kConstants.Multiplier) + kConstants.Addend;
  }
  return h;
}

int SCMscramble(uint8_t* buffer, uint32_t* length) {
  if (!buffer || !length || *length > 0xFFFFFFFFu - 11) return 0;
  const uint32_t n = *length;
  // For n = 5 the payload is padded to 8, the length goes to offset 8, the key to offset 12, and
  // the total is 16.
  const uint32_t padded = (n + 3) & ~3u;
  HOSTwriteU32(buffer + padded, n);
  HOSTwriteU32(buffer + padded + 4, Scrambler.TrailerKey);
  transform(buffer, padded + 8, true);
  *length = padded + 8;
  return 1;
}

int SCMunscramble(uint8_t* buffer, uint32_t* length) {
  if (!buffer || !length) return 0;
  const uint32_t total = *length;
  if (total % 4 != 0 || total < 8) return 0;
  transform(buffer, total, false);
  const uint32_t n = HOSTreadU32(buffer + total - 8);
  // The first test keeps n + 3 from wrapping in the second. With a total of 16 only lengths 5 to 8
  // pass. The buffer is already rewritten when this refuses.
  if (n > total - 8 || ((n + 3) & ~3u) + 8 != total) return 0;
  *length = n;
  return 1;
}
