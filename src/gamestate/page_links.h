// The page state and history words that the page end and the choices read and write; the
// page layer keeps them.
#pragma once
#include <cstdint>

enum : uint32_t { PAGE_NO_HISTORY = 0x00020000 };

// The open page's history entry (page number in bits 0..27), -1 between pages.
int32_t PGLcurPageEntry();
void PGLclosePage();
// The open page's flags: its index flags with the page mode ORed in; 0 between pages.
uint32_t PGLcurPageFlags();
uint32_t& PGLpageModeFlags();
// The history: its count, the backlog's cursor, an entry's word and its choice byte (null for
// an index outside the entries in use).
int32_t PGLhistoryCount();
int32_t PGLhistCursor();
uint32_t PGLhistoryEntry(int32_t index);
uint8_t* PGLhistoryChoice(int32_t index);

// Stand-in state until the page layer lands; tests open pages and fill the history with it.
struct PageLinkStandin {
  int32_t curPageEntry = -1;
  uint32_t curPageFlags = 0;
  uint32_t pageModeFlags = 0;
  int32_t histCursor = 0;
  int32_t count = 0;
  uint32_t entries[64] = {};
  uint8_t choices[64] = {};
  void reset() { *this = PageLinkStandin{}; }
};
extern PageLinkStandin PageLinks;
// Opens a page as a page start would: appended to the history (unless PAGE_NO_HISTORY), the
// cursor after it.
void PGLstandinOpenPage(int32_t page, uint32_t flags);
