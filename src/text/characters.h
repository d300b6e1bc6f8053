// The character tables the text codes read: names and readings, name colours, plates, voices.
//
// VoiceChrSet and VoiceInit of the sound layer fill these; the voice channels of the slots are
// the voice settings' (text/voice_settings.h).
#pragma once
#include <cstdint>

enum : int32_t { CHARACTERS = 128, CHARACTER_STRINGS = 8, CHARACTER_STRING_BYTES = 32, VOICE_SLOT_COUNT = 4 };

enum : int32_t { CHRCOL_NAME = 0, CHRCOL_NAME_OUTLINE = 1, CHRCOL_HISTORY = 2, CHRCOL_HISTORY_OUTLINE = 3 };

struct CharacterState {
  char NameTable[CHARACTERS][CHARACTER_STRINGS][CHARACTER_STRING_BYTES]{};
  int32_t CharacterTextColours[CHARACTERS][4];
  uint32_t CharacterPlateWords[CHARACTERS]{};
  int32_t CharacterVoiceFlags[CHARACTERS]{};
  int32_t VoiceSlotCells[VOICE_SLOT_COUNT] = {-1, -1, -1, -1};
  char VoiceInitNames[2][256]{};
  CharacterState();
  void reset() { *this = CharacterState{}; }
};
extern CharacterState Characters;

// String k of a character's row; "" for a character or string outside the table. The text
// is always terminated within its 32 bytes.
const char* TXTcharacterString(int32_t character, int32_t k);
// One of the four colour indices of a character; -1 (none) outside the table.
int32_t TXTcharacterColour(int32_t character, int32_t which);
// A character's plate word: CHARACTER_PLATE_ON when the character's face shows a name plate,
// and in CHARACTER_PLATE_STRING the string of its row that the plate shows (with its reading
// in the string after it).
enum : uint32_t { CHARACTER_PLATE_STRING = 0x0F, CHARACTER_PLATE_ON = 0x80 };
uint32_t TXTcharacterPlate(int32_t character);

// Flags of the current page; false when no page is current. The page layer above installs
// the answer; unset, no page is current.
extern bool (*TXTcurrentPageFlagsHook)(uint32_t* flags);
bool TXTcurrentPageFlags(uint32_t* flags);
// Rectangles and voice record of a replayed history line; null for a line outside the table.
struct TextRects;
TextRects* TXThistoryRects(int32_t line);
int32_t* TXThistoryVoice(int32_t line);
