// Data scrambler for saves and flagged archive entries.
#pragma once
#include <cstdint>

enum : int32_t { SCM_KEY_VALUE = 0, SCM_KEY_TEXT = 1, SCM_KEY_TIME = 2 };

// The build's constants of the key derivations and the transform.
struct ScrambleConstants {
  uint32_t Seed;
  uint32_t HashInit;
  uint32_t Multiplier;
  uint32_t Addend;
  uint32_t Step;
  uint32_t Shift;
};
const ScrambleConstants& SCMconstants();

struct ScramblerState {
  uint32_t ScrambleKey = 0;
  int32_t ScrambleKeyMode = SCM_KEY_VALUE;
  uint32_t TrailerKey = 0;
  int32_t TrailerKeyMode = SCM_KEY_TEXT;
  void reset() { *this = ScramblerState{}; }
};
extern ScramblerState Scrambler;

// Set the derivation mode (0 value, 1 text, 2 time) and answer the mode in force;
// any other value only asks.
int32_t SCMsetKeyMode(int32_t mode);
int32_t SCMsetTrailerKeyMode(int32_t mode);
// Derive a key in the current mode: from a 32-bit value (mode 0) or the clock (mode 2); mode 1
// needs a text and leaves the key.
void SCMderiveKey(uint32_t value);
void SCMderiveTrailerKey(uint32_t value);
// Derive a key from a Shift-JIS text (mode 1, its first 12 bytes) or the clock (mode 2);
// mode 0 needs a value and leaves the key.
void SCMderiveKeyText(const char* text);
void SCMderiveTrailerKeyText(const char* text);
// The engine's fixed key value, from which start-up derives the scramble key.
uint32_t SCMengineKeyValue();
// The text hash of mode 1.
uint32_t SCMhashText(const char* text);

// Appends the trailer (length, trailer key) after the payload padded to 4 bytes and transforms
// it in place; *length becomes P + 8. The buffer must hold P + 8 bytes. Answers 1.
int SCMscramble(uint8_t* buffer, uint32_t* length);
// Reverses the transform in place; 1 and *length = payload length when the trailer checks,
// else 0 with *length unchanged (a length that is no multiple of 4 or below 8 touches nothing).
int SCMunscramble(uint8_t* buffer, uint32_t* length);
