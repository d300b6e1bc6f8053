// The character tables the text codes read: names and readings, name colours, plates, voices.
#include "text/characters.h"

#include "text/msg_window.h"

#include <algorithm>
#include <iterator>

// Holds the character tables and looks up their rows, and the history rows of Text, by number. An
// index outside a table gets a neutral answer instead of a read past its end.
CharacterState Characters;

// Colours start at -1 because 0 is a usable index.
CharacterState::CharacterState() {
  for (auto& row : CharacterTextColours) std::fill(std::begin(row), std::end(row), -1);
}

const char* TXTcharacterString(int32_t character, int32_t k) {
  if (character < 0 || character >= CHARACTERS || k < 0 || k >= CHARACTER_STRINGS) return "";
  char* s = Characters.NameTable[character][k];
  // Ends the text in the table itself, so at most 31 bytes count. The pointer returned leads into
  // the table and shows later changes.
  s[CHARACTER_STRING_BYTES - 1] = 0;
  return s;
}

int32_t TXTcharacterColour(int32_t character, int32_t which) {
  if (character < 0 || character >= CHARACTERS || which < 0 || which >= 4) return -1;
  return Characters.CharacterTextColours[character][which];
}

uint32_t TXTcharacterPlate(int32_t character) {
  if (character < 0 || character >= CHARACTERS) return 0;
  return Characters.CharacterPlateWords[character];
}

bool (*TXTcurrentPageFlagsHook)(uint32_t* flags) = nullptr;

// Without a hook, flags is left untouched.
bool TXTcurrentPageFlags(uint32_t* flags) { return TXTcurrentPageFlagsHook && TXTcurrentPageFlagsHook(flags); }

TextRects* TXThistoryRects(int32_t line) {
  if (line < 0 || line >= HISTORY_TEXT_LINES) return nullptr;
  return &Text.HistoryTextRects[line];
}

int32_t* TXThistoryVoice(int32_t line) {
  if (line < 0 || line >= HISTORY_TEXT_LINES) return nullptr;
  return Text.HistoryVoiceRecords[line];
}
