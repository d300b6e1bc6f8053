// Movie slots.
#pragma once

void MOVinit();
void MOVshutdown();
// Handles the events of every playing movie; nonzero while any movie is active.
int MOVpollEvents();
int MOVanyPlaying();
// Releases one slot, or every slot with -1.
void MOVrelease(int slot);
