// System voices: weighted sets of short voice files that the engine plays on its own, and the
// voice commands that fill them and the character tables.
#include "sound/system_voice.h"

#include <algorithm>
#include <cstring>

#include "host/codepage.h"
#include "script/command_api.h"
#include "script/math.h"
#include "sound/dsl.h"
#include "sound/sound.h"
#include "text/characters.h"

// Keeps a table of voice files by set and entry, which SNDcmdSysVoice fills, plays from, queries
// and clears. A random play sums the weights of a set's candidates, draws a number below that sum
// and walks the same candidates to the entry it falls on. Both passes must use candidate(), or the
// draw would not match the walk. The commands read their operands before they ask
// SCRreplayGuard(), so the cursor moves on even when nothing else is done.
SystemVoiceState SystemVoices;

namespace {

// Set 0 cannot be defined or played; its entry 0 holds the last choice across the sets.
bool playableSet(int32_t set) { return set >= 1 && set < SYSVOICE_SETS; }

// A cell never defined is all zero and fails here, as does entry 0. Flag bit 0 matters only to the
// random draw: an entry without it still plays when its number is given.
bool candidate(const SystemVoiceEntry& e) {
  return e.set > 0 && e.entry > 0 && e.weight > 0 && (e.flags & 1) && e.fileName[0] != 0;
}

bool validCharacter(int32_t c) { return c >= 0 && c < CHARACTERS; }

}  // namespace

void SNDclearSystemVoices() { SystemVoices.reset(); }

// The fields are written one by one, so redefining an entry keeps its lastChoice.
void SNDdefineSystemVoice(int32_t set, int32_t entry, int32_t weight, int32_t flags, const char* fileName) {
  if (!playableSet(set) || entry < 1 || entry >= SYSVOICE_ENTRIES) return;
  SystemVoiceEntry& e = SystemVoices.SystemVoiceTable[set][entry];
  e.set = set;
  e.entry = entry;
  e.weight = weight;
  e.flags = flags;
  HOSTcopySjisField(e.fileName, sizeof e.fileName, fileName ? fileName : "");
}

uint32_t SNDsystemVoiceWeight(int32_t set) {
  if (!playableSet(set)) return 0;
  uint32_t total = 0;
  for (const SystemVoiceEntry& e : SystemVoices.SystemVoiceTable[set])
    if (candidate(e)) total += uint32_t(e.weight);
  return total;
}

// With weights 3 and 5 on entries 1 and 3, draws 0 to 2 give entry 1 and draws 3 to 7 give entry
// 3. A draw at or past the total runs off the end and gives 0.
int32_t SNDsystemVoiceCandidate(int32_t set, uint32_t r) {
  if (!playableSet(set)) return 0;
  // Signed and 64 bits wide, so it can fall below zero from a full 32-bit draw.
  int64_t left = int64_t(r);
  for (int32_t i = 0; i < SYSVOICE_ENTRIES; ++i) {
    const SystemVoiceEntry& e = SystemVoices.SystemVoiceTable[set][i];
    if (!candidate(e)) continue;
    left -= e.weight;
    if (left < 0) return i;
  }
  return 0;
}

int SNDplaySystemVoice(int channel, int set, int selector) {
  if (!playableSet(set)) return 0;
  auto& table = SystemVoices.SystemVoiceTable;
  int32_t chosen = selector;
  if (selector == SYSVOICE_RANDOM) {
    const uint32_t total = SNDsystemVoiceWeight(set);
    // With no candidate there is no range to draw from.
    if (total == 0) return 0;
    chosen = SNDsystemVoiceCandidate(set, MTHrandom(total));
  } else if (selector == SYSVOICE_SET_LAST) {
    chosen = table[set][0].lastChoice;
  } else if (selector == SYSVOICE_ANY_LAST) {
    // Only the number comes from the other set: after entry 5 of set 3, this plays entry 5 of the
    // set asked for.
    chosen = table[0][0].lastChoice;
  }
  // Also catches a last choice of 0, which means nothing has played yet.
  if (chosen < 1 || chosen >= SYSVOICE_ENTRIES) return 0;
  if (SNDplayFile(table[set][chosen].fileName, channel, -1, -1, 100, 100) == 0) return 0;
  // Reached only once SNDplayFile has returned nonzero, so a failed play leaves the last choices
  // as they were.
  table[0][0].lastChoice = chosen;
  table[set][0].lastChoice = chosen;
  table[set][chosen].lastChoice = chosen;
  return chosen;
}

int SNDisSystemVoicePlaying(int channel) {
  if (channel < 0 || channel >= SND_CHANNELS) return 0;
  uint32_t status = 0;
  return DSLgetStatus(channel, &status) && (status & CH_PLAYING) ? 1 : 0;
}

void SNDcmdVoiceInit(ArgCursor* cursor) {
  char names[2][256] = {};
  int32_t cells[VOICE_SLOT_COUNT] = {};
  SCRreadArgs(cursor, SCRtext(names[0]), SCRtext(names[1]), cells[0], cells[1], cells[2], cells[3]);
  if (SCRreplayGuard()) return;
  std::memcpy(Characters.VoiceInitNames, names, sizeof names);
  std::copy(std::begin(cells), std::end(cells), Characters.VoiceSlotCells);
}

void SNDcmdVoiceChrSet(ArgCursor* cursor) {
  int32_t c = -1, flag = 0, plate = 0, colours[4] = {-1, -1, -1, -1};
  // Static, so 8 KB stay off the stack; the names of the call before must therefore be cleared,
  // and the function cannot be re-entered.
  static char names[CHARACTER_STRINGS][1024];
  std::memset(names, 0, sizeof names);
  SCRreadArgs(cursor, c, flag, plate, colours[0], colours[1], colours[2], colours[3]);
  for (auto& n : names) SCRreadArg(cursor, SCRtext(n));
  if (SCRreplayGuard() || !validCharacter(c)) return;
  Characters.CharacterVoiceFlags[c] = flag;
  Characters.CharacterPlateWords[c] = uint32_t(plate);
  std::copy(std::begin(colours), std::end(colours), Characters.CharacterTextColours[c]);
  for (int32_t k = 0; k < CHARACTER_STRINGS; ++k)
    HOSTcopySjisField(Characters.NameTable[c][k], CHARACTER_STRING_BYTES, names[k]);
}

// Items 0, 1, 2 to 5 and 16 to 23 read the flag, the plate word, the colours and the strings;
// another item leaves the register alone.
void SNDcmdVoiceChrGet(ArgCursor* cursor) {
  int32_t reg = -1, c = -1, item = -1;
  SCRreadArgs(cursor, reg, c, item);
  if (SCRreplayGuard() || !validCharacter(c) || reg < 0 || reg >= REG_COUNT) return;
  if (item == 0) REGset(reg, Characters.CharacterVoiceFlags[c]);
  else if (item == 1) REGset(reg, int32_t(Characters.CharacterPlateWords[c]));
  else if (item >= 2 && item <= 5) REGset(reg, Characters.CharacterTextColours[c][item - 2]);
  else if (item >= 16 && item < 16 + CHARACTER_STRINGS && reg + 8 <= REG_COUNT) {
    const char* s = Characters.NameTable[c][item - 16];
    // A string fills 32 bytes, thus 8 registers: reg 10 takes bytes 40 to 71, registers 10 to 17.
    for (int32_t i = 0; i < CHARACTER_STRING_BYTES; ++i) REGsetByte(int64_t(reg) * 4 + i, uint8_t(s[i]));
  }
}

// The operand list depends on the mode, so the mode is read by itself first.
void SNDcmdSysVoice(ArgCursor* cursor) {
  int32_t mode = -1;
  SCRreadArg(cursor, mode);
  if (mode == 1) {
    int32_t set = 0, entry = 0, weight = 0, flags = 0;
    char file[SYSVOICE_NAME_BYTES] = {};
    SCRreadArgs(cursor, set, entry, weight, flags, SCRtext(file));
    if (!SCRreplayGuard()) SNDdefineSystemVoice(set, entry, weight, flags, file);
  } else if (mode == 16) {
    int32_t channel = -1, set = 0, entry = 0, reg = -1;
    SCRreadArgs(cursor, channel, set, entry, reg);
    if (SCRreplayGuard()) return;
    const int played = SNDplaySystemVoice(channel, set, entry);
    if (reg >= 0) REGset(reg, played);
  } else if (mode == 17) {
    int32_t reg = -1, channel = -1;
    SCRreadArgs(cursor, reg, channel);
    if (!SCRreplayGuard() && reg >= 0) REGset(reg, SNDisSystemVoicePlaying(channel));
  } else {
    SCRskipRest(cursor);
    if (mode == 0 && !SCRreplayGuard()) SNDclearSystemVoices();
  }
}
