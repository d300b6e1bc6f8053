// Movie requests: a script's movie found by name ("Movie" kind, archives included) and built,
// placed and started in a slot, or added to it as a mixed source; and the command MovieS.
#pragma once
#include <cstdint>

#include "script/instruction.h"

// Request flags: the low 16 bits are the visible flag; these two become the source flags.
enum : int32_t { MOV_REQ_MEMORY = 0x10000, MOV_REQ_TEMPFILE = 0x20000 };

// 1 when the slot was set up and started (also when its build failed: the slot is then
// empty); 0 when the movie is not found or its temporary copy fails.
int MOVload(int slot, const char* name, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags,
            int32_t loop);
// Builds an empty slot from the movie without playing it, or adds the movie to a built slot.
int MOVloadSource(int slot, const char* name, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags,
                  int32_t loop, float alpha);

void MOVrunMovieS(ArgCursor* cursor);
