// Restore lists: the surfaces and cells that saving and loading take part in or leave alone,
// and the surface log kept for each registered surface.
#include "gamestate/restore_lists.h"

#include "script/command_api.h"

// Keeps four fixed lists of surface and cell numbers, which script commands fill and free and
// other code queries by position. The run functions read one number from the cursor and hand it to
// a command, which goes through setEntry or resetEntries; the lookups go through RSTfind. A
// position in the registered-surface list is also the index into SurfOpLog, so entries are freed
// in place and not shifted.
RestoreListsState RestoreLists;
SurfOpLogState SurfOpLog;

namespace {

// Entries hold number + 1 in 32 bits, as the stored states have them.
int32_t stored(int32_t number) { return static_cast<int32_t>(static_cast<uint32_t>(number) + 1u); }

// The list is not searched for the number first, so setting it twice takes two entries. RSTfind
// then gives the lower position, and a reset by number frees both.
void setEntry(int32_t list, int32_t number) {
  // -1 would be stored as 0, which marks a free entry.
  if (stored(number) == 0) return;
  for (int32_t& e : RestoreLists.Lists[list]) {
    if (e != 0) continue;
    e = stored(number);
    ++RestoreLists.Counts[list];
    return;
  }
}

// Calls onFree with each freed position.
template <typename F>
void resetEntries(int32_t list, int32_t number, F onFree) {
  for (int32_t i = 0; i < RST_LIST_SIZE; ++i) {
    int32_t& e = RestoreLists.Lists[list][i];
    // Free entries are passed over first, so that Counts falls once for each entry really freed,
    // also when -1 clears the whole list.
    if (e == 0 || (number != -1 && e != stored(number))) continue;
    e = 0;
    --RestoreLists.Counts[list];
    onFree(i);
  }
}

// Later records and keys of the row keep their old contents, so a reader has to go by Counts.
void emptyLog(int32_t position) {
  SurfOpLog.Counts[position] = 0;
  SurfOpLog.Records[position][0] = SurfOpRecord{{0, 0, 0, 0x00FFFFFF, 0, 0}};
  SurfOpLog.FileKeys[position][0] = 0;
}

}  // namespace

int32_t RSTfind(int32_t list, int32_t number) {
  // stored(-1) is 0, the mark of a free entry; without this test a search for -1 would report the
  // first free position as a hit.
  if (list < 0 || list >= RST_LIST_COUNT || number == -1) return -1;
  for (int32_t i = 0; i < RST_LIST_SIZE; ++i)
    if (RestoreLists.Lists[list][i] == stored(number)) return i;
  return -1;
}

int32_t RSTsurfaceIndex(int32_t surface) { return RSTfind(RST_SURFACES, surface); }
int32_t RSTcellIndex(int32_t cell) { return RSTfind(RST_CELLS, cell); }
int32_t RSTisKeptSurface(int32_t surface) { return RSTfind(RST_KEPT_SURFACES, surface) >= 0 ? 1 : 0; }
int32_t RSTisKeptCell(int32_t cell) { return RSTfind(RST_KEPT_CELLS, cell) >= 0 ? 1 : 0; }

void RSTcmdSurfSet(int32_t surface) { setEntry(RST_SURFACES, surface); }
void RSTcmdSSurfSet(int32_t surface) { setEntry(RST_KEPT_SURFACES, surface); }
void RSTcmdChrSet(int32_t cell) { setEntry(RST_CELLS, cell); }
void RSTcmdSChrSet(int32_t cell) { setEntry(RST_KEPT_CELLS, cell); }

void RSTcmdSurfReset(int32_t surface) { resetEntries(RST_SURFACES, surface, emptyLog); }
void RSTcmdSSurfReset(int32_t surface) { resetEntries(RST_KEPT_SURFACES, surface, [](int32_t) {}); }
void RSTcmdChrReset(int32_t cell) { resetEntries(RST_CELLS, cell, [](int32_t) {}); }
void RSTcmdSChrReset(int32_t cell) { resetEntries(RST_KEPT_CELLS, cell, [](int32_t) {}); }

// ---- run functions ----

namespace {

template <void (*Command)(int32_t)>
void runOne(ArgCursor* cursor) {
  int32_t number = 0;
  SCRreadArgs(cursor, number);
  // The argument is read before this guard, so it is consumed from the cursor even when the
  // command itself is skipped.
  if (SCRreplayGuard()) return;
  Command(number);
}

}  // namespace

void RSTrunSurfSet(ArgCursor* cursor) { runOne<RSTcmdSurfSet>(cursor); }
void RSTrunSSurfSet(ArgCursor* cursor) { runOne<RSTcmdSSurfSet>(cursor); }
void RSTrunChrSet(ArgCursor* cursor) { runOne<RSTcmdChrSet>(cursor); }
void RSTrunSChrSet(ArgCursor* cursor) { runOne<RSTcmdSChrSet>(cursor); }
void RSTrunSurfReset(ArgCursor* cursor) { runOne<RSTcmdSurfReset>(cursor); }
void RSTrunSSurfReset(ArgCursor* cursor) { runOne<RSTcmdSSurfReset>(cursor); }
void RSTrunChrReset(ArgCursor* cursor) { runOne<RSTcmdChrReset>(cursor); }
void RSTrunSChrReset(ArgCursor* cursor) { runOne<RSTcmdSChrReset>(cursor); }
