// Data scrambler for saves and flagged archive entries.
#include "platform/files/scrambler.h"

// Stand-ins until the scrambler lands: modes are answered but no key is derived.
int32_t SCMsetKeyMode(int32_t mode) { return mode >= 0 && mode <= 2 ? mode : 0; }
int32_t SCMsetTrailerKeyMode(int32_t mode) { return mode >= 0 && mode <= 2 ? mode : 0; }
void SCMderiveKey(uint32_t) {}
void SCMderiveTrailerKey(uint32_t) {}
uint32_t SCMengineKeyValue() { return 0; }
