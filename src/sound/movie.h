// Movie slots.
#pragma once
#include <cstdint>

// Set while MOVrelease tears a slot down.
extern int32_t MovieReleasing;

void MOVinit();
void MOVshutdown();
// Handles the events of every playing movie; nonzero while any movie is active.
int MOVpollEvents();
int MOVanyPlaying();
// Releases one slot, or every slot with -1.
void MOVrelease(int slot);
// Pauses every movie and keeps its state across a display reset; the pop rebuilds and
// resumes them.
int MOVpushState();
int MOVpopState();
