// PCM sound channels and system voices.
#include "sound/sound.h"

// Stand-ins until the PCM channels land: nothing loads and nothing plays.
int SNDloadFile(const char*, int) { return 0; }
int SNDplaySystemVoice(int, int, int) { return 0; }
int SNDisSystemVoicePlaying() { return 0; }
