// Resource kinds and path resolution.
#pragma once
#include <cstdint>

// Finds name for the resource kind ("Graph", "Sound", "BGM", "SE", "Voice", "Movie", "Script",
// "ScrBin", "Dat"); writes the found path into out (Shift-JIS); 1 when found, 0 when not.
int FILresolvePath(char* out, uint32_t capacity, uint32_t* outFlags, const char* name, const char* kind,
                   uint32_t flags);
