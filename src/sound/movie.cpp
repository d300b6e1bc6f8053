// Movie slots.
#include "sound/movie.h"

int32_t MovieReleasing = 0;

// Stand-ins until movie playback lands: no movie ever plays.
void MOVinit() {}
void MOVshutdown() {}
int MOVpollEvents() { return 0; }
int MOVanyPlaying() { return 0; }
void MOVrelease(int) {}
// Stand-ins until movie playback lands: no movie to keep.
int MOVpushState() { return 1; }
int MOVpopState() { return 1; }
