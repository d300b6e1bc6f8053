// System voices: weighted sets of short voice files that the engine plays on its own, and the
// voice commands that fill them and the character tables.
#pragma once
#include <cstdint>

struct ArgCursor;

enum : int32_t { SYSVOICE_SETS = 256, SYSVOICE_ENTRIES = 16, SYSVOICE_NAME_BYTES = 260 };
enum : int32_t { SYSVOICE_RANDOM = -1, SYSVOICE_SET_LAST = -2, SYSVOICE_ANY_LAST = -3 };

struct SystemVoiceEntry {
  int32_t set;
  int32_t entry;
  int32_t lastChoice;
  int32_t weight;
  int32_t flags;  // bit 0: takes part in the random choice
  char fileName[SYSVOICE_NAME_BYTES];
};

struct SystemVoiceState {
  SystemVoiceEntry SystemVoiceTable[SYSVOICE_SETS][SYSVOICE_ENTRIES]{};
  void reset() { *this = SystemVoiceState{}; }
};
extern SystemVoiceState SystemVoices;

void SNDclearSystemVoices();
// Sets outside 1..255 and entries outside 1..15 are ignored.
void SNDdefineSystemVoice(int32_t set, int32_t entry, int32_t weight, int32_t flags, const char* fileName);
// Plays an entry of a set on a channel: SYSVOICE_RANDOM a weighted random entry, SYSVOICE_SET_LAST
// the set's last entry played, SYSVOICE_ANY_LAST the number last played from any set, 1..15 that
// entry. The entry played, 0 when nothing plays.
int SNDplaySystemVoice(int channel, int set, int selector);
// The weighted choice among a set's candidates for a draw r in 0..total - 1; 0 for none.
int32_t SNDsystemVoiceCandidate(int32_t set, uint32_t r);
// The sum of the weights of a set's candidates.
uint32_t SNDsystemVoiceWeight(int32_t set);
// 1 while the channel plays, else 0 (also for a channel outside the table).
int SNDisSystemVoicePlaying(int channel);

void SNDcmdVoiceInit(ArgCursor* cursor);
void SNDcmdVoiceChrSet(ArgCursor* cursor);
void SNDcmdVoiceChrGet(ArgCursor* cursor);
void SNDcmdSysVoice(ArgCursor* cursor);
