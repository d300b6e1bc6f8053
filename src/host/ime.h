// The input method as SDL's text input gives it: one composition with a cursor and a selection,
// and finished text. The host turns them into the window's input-method messages
// (WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION) and answers the
// component queries of the input-method control, as the system's input context would.
#pragma once
#include <cstdint>
#include <string_view>

// Composition components asked for and announced (the lParam bits of WM_IME_COMPOSITION).
enum : uint32_t {
  GCS_COMPREADSTR = 0x1,
  GCS_COMPREADATTR = 0x2,
  GCS_COMPREADCLAUSE = 0x4,
  GCS_COMPSTR = 0x8,
  GCS_COMPATTR = 0x10,
  GCS_COMPCLAUSE = 0x20,
  GCS_CURSORPOS = 0x80,
  GCS_RESULTSTR = 0x800,
};

// Clause attributes of the composition's characters.
enum : uint8_t { ATTR_INPUT = 0, ATTR_TARGET_CONVERTED = 1, ATTR_CONVERTED = 2 };

// Text input on or off: the input method is enabled and open.
void HOSTimeSetEnabled(bool on);
bool HOSTimeEnabled();
void HOSTimeSetOpen(bool on);
bool HOSTimeOpen();
// Conversion and sentence modes are kept as state: SDL has no say in them.
void HOSTimeSetModes(int32_t conversion, int32_t sentence);
void HOSTimeModes(int32_t& conversion, int32_t& sentence);
// Where the candidate window goes, in screen coordinates.
void HOSTimeSetCaret(int32_t x, int32_t y, int32_t height);

// A composition changed (cursor and selection in characters; an empty text ends it), or text
// was finished. Each posts its messages; their wParam names the state they announce.
void HOSTimeEditing(std::string_view utf8, int32_t cursor, int32_t selectionLength);
void HOSTimeText(std::string_view utf8);
// Makes the state that a message's wParam names the one the queries below answer from.
void HOSTimeUseState(uint64_t wParam);
// One component of that state into buffer (UTF-16 strings, one attribute byte per unit,
// clause offsets as 32-bit words): the byte count it has (at most size), or for
// GCS_CURSORPOS the cursor in characters; -1 for a component it does not have.
int32_t HOSTimeComponent(uint32_t component, uint8_t* buffer, int32_t size);
void HOSTimeReset();
