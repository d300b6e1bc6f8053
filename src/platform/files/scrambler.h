// Data scrambler for saves and flagged archive entries.
#pragma once
#include <cstdint>

// Set the derivation mode (0 value, 1 text, 2 time) and answer the mode in force;
// any other value only asks.
int32_t SCMsetKeyMode(int32_t mode);
int32_t SCMsetTrailerKeyMode(int32_t mode);
// Derive a key in the current mode from a 32-bit value (mode 0).
void SCMderiveKey(uint32_t value);
void SCMderiveTrailerKey(uint32_t value);
// The engine's fixed key value, from which start-up derives the scramble key.
uint32_t SCMengineKeyValue();
