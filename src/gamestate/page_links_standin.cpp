// Stand-in until the page layer lands: the page words and a short history.
#include "gamestate/page_links.h"

#include <iterator>

// Holds the page words and a fixed-length history in one global and answers the accessors from it;
// an index outside the entries in use gives 0 or null.
PageLinkStandin PageLinks;

int32_t PGLcurPageEntry() { return PageLinks.curPageEntry; }
void PGLclosePage() { PageLinks.curPageEntry = -1; }
uint32_t PGLcurPageFlags() { return PageLinks.curPageEntry == -1 ? 0 : PageLinks.curPageFlags | PageLinks.pageModeFlags; }
uint32_t& PGLpageModeFlags() { return PageLinks.pageModeFlags; }
int32_t PGLhistoryCount() { return PageLinks.count; }
int32_t PGLhistCursor() { return PageLinks.histCursor; }
uint32_t PGLhistoryEntry(int32_t index) {
  return index >= 0 && index < PageLinks.count ? PageLinks.entries[index] : 0;
}
uint8_t* PGLhistoryChoice(int32_t index) {
  return index >= 0 && index < PageLinks.count ? &PageLinks.choices[index] : nullptr;
}

void PGLstandinOpenPage(int32_t page, uint32_t flags) {
  PageLinks.curPageEntry = page;
  PageLinks.curPageFlags = flags;
  // The page is already open here, but the history and its cursor stay as they were when a flag
  // bars the entry or all 64 entries are taken.
  if ((flags | PageLinks.pageModeFlags) & PAGE_NO_HISTORY) return;
  if (PageLinks.count == int32_t(std::size(PageLinks.entries))) return;
  PageLinks.entries[PageLinks.count] = uint32_t(page);
  PageLinks.choices[PageLinks.count] = 255;
  PageLinks.histCursor = ++PageLinks.count;
}
