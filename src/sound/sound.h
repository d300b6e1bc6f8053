// PCM sound channels and system voices.
#pragma once

enum : int { SND_CH_SYSVOICE = 7, SND_CH_SE_SELECT = 30, SND_CH_SE_MOVE = 31 };

// Loads a sound into a channel without playing it; 1 on success.
int SNDloadFile(const char* name, int channel);
// Plays an entry of a system voice set; the entry played, 0 when nothing plays.
int SNDplaySystemVoice(int channel, int set, int selector);
int SNDisSystemVoicePlaying();
