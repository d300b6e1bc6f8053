// Choices and the skip and auto state: the choice taken on a page, kept in the history and in
// the global choice records, and the script commands of the skip and auto modes.
#include "gamestate/choices.h"

#include "gamestate/global_data.h"
#include "gamestate/history.h"
#include "gamestate/page_state.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "text/msg_commands.h"
#include "text/msg_window.h"
#include "text/renderer.h"

namespace {

// The choice byte of a history entry; null outside the entries in use.
uint8_t* historyChoice(int32_t index) {
  return index >= 0 && index < History.Count && index < HIST_CAPACITY ? &History.Choices[index] : nullptr;
}

// Page 0 marks a free choice record, so it cannot be a page of its own.
bool validPage(int32_t page) { return page > 0 && page < int32_t(SAV_PAGE_COUNT); }

// Takes the first free record, or gives null when all are in use. Saving is left to the caller.
ChoiceRecord* claimRecord(int32_t page) {
  for (ChoiceRecord& r : GlobalData.ChoiceRecords)
    if (r.Page == 0) {
      r.Page = page;
      r.Bits = 0;
      return &r;
    }
  return nullptr;
}

// Tells the two uses of IGblSelSet's last argument apart: an operand for these operations, a
// register number for the rest.
bool isValueOp(int32_t op) {
  switch (op) {
    case 0: case 1: case 2: case 3: case 4: case 16: case 17: case 18: case 19: case 20: case 34: case 35:
      return true;
    default:
      return false;
  }
}

}  // namespace

void SELsetSkipAuto(uint32_t flags, int32_t mode) {
  // Mode 1 adds the flags and 2 removes them; any other mode replaces the whole word.
  if (mode == 1) flags = Engine.EngineFlags | flags;
  else if (mode == 2) flags = Engine.EngineFlags & ~flags;
  // The active bits follow the mode bits, so a caller cannot set one without the other.
  // ENG_KEY_HELD is switched on with a mode but not off with it.
  if (flags & ENG_AUTO_MODE) flags |= ENG_AUTO_ACTIVE | ENG_KEY_HELD;
  else flags &= ~ENG_AUTO_ACTIVE;
  if (flags & ENG_SKIP_MODE) flags |= ENG_SKIP_ACTIVE | ENG_KEY_HELD;
  else flags &= ~ENG_SKIP_ACTIVE;
  Engine.EngineFlags = flags;
}

ChoiceRecord* SELfindRecord(int32_t page) {
  // Free records hold page 0, so a search for 0 would return one of them.
  if (page == 0) return nullptr;
  for (ChoiceRecord& r : GlobalData.ChoiceRecords)
    if (r.Page == page) return &r;
  return nullptr;
}

void SELrecordChoice(int32_t choice) {
  const int32_t newest = History.Count - 1;
  uint8_t* byte = historyChoice(newest);
  // With no history entry nothing is recorded, and the cancel flags below stay as they were.
  if (!byte) return;
  *byte = uint8_t(choice);
  // Only choices 0 to 31 have a bit in the record.
  const int32_t page = int32_t(History.Entries[newest] & HIST_PAGE_MASK);
  if (choice >= 0 && choice <= CHOICE_MAX && validPage(page)) {
    bool changed = false;
    ChoiceRecord* r = SELfindRecord(page);
    if (!r && (r = claimRecord(page))) changed = true;
    if (r) {
      if (r->Bits & 0xFFFF0000u) {
        // Cleared before the new bit goes in; the other way round, a choice from 16 up would lose
        // the bit just set.
        r->Bits &= 0xFFFFu;
        changed = true;
      }
      const uint32_t bit = 1u << choice;
      if (!(r->Bits & bit)) {
        r->Bits |= bit;
        changed = true;
      }
      // Taking a choice already on record writes no save.
      if (changed) SAVwriteGlobalSave();
    }
  }
  Engine.EngineFlags &= ~(ENG_SKIP_CANCEL | ENG_AUTO_CANCEL);
}

void SELstopAtChoice() {
  TXTapplyCancels();
  if (Engine.EngineFlags & ENG_STOP_AT_CHOICE)
    Engine.EngineFlags &= ~(ENG_SKIP_MODE | ENG_AUTO_MODE | ENG_SKIP_ACTIVE | ENG_AUTO_ACTIVE);
}

void SELcmdISelStart(ArgCursor* cursor) {
  int32_t choice = -1;
  SCRreadArgs(cursor, choice, SCRskip);
  if (SCRreplayGuard()) {
    // A replay looks at the entry under the cursor, the live page below at the one before it. Only
    // choices other than the one taken change colour.
    const uint8_t* taken = historyChoice(History.Cursor);
    if (taken && choice != *taken)
      Text.TextColorTable = TXTisReplayTarget() ? COLOR_TABLE_REPLAY_OTHER_CHOICE : COLOR_TABLE_OTHER_CHOICE;
    return;
  }
  uint32_t pageFlags = 0;
  if (!PAGEcurrentFlags(&pageFlags) || (pageFlags & PAGE_NO_HISTORY) || !historyChoice(History.Cursor - 1)) return;
  const ChoiceRecord* r = SELfindRecord(int32_t(History.Entries[History.Cursor - 1] & HIST_PAGE_MASK));
  if (!r || choice < 0 || choice > CHOICE_MAX) return;
  // The flagged bit lies 16 above the taken bit and wins over it: for choice 3, bit 19 is tried
  // before bit 3. Choices from 16 up have no flagged bit.
  if (choice < 16 && (r->Bits & (1u << (16 + choice)))) Text.TextColorTable = COLOR_TABLE_FLAGGED_CHOICE;
  else if (r->Bits & (1u << choice)) Text.TextColorTable = COLOR_TABLE_TAKEN_CHOICE;
}

void SELcmdISelEnd(ArgCursor*) {
  if (SCRreplayGuard()) Text.TextColorTable = TXTisReplayTarget() ? COLOR_TABLE_REPLAY : COLOR_TABLE_NORMAL;
  else Text.TextColorTable = COLOR_TABLE_AFTER_PAGE;
}

void SELcmdISelect(ArgCursor* cursor) {
  SCRreadArgs(cursor, SCRskip, SCRskip);
  if (SCRreplayGuard()) return;
  SELstopAtChoice();
}

void SELcmdISelSet(ArgCursor* cursor) {
  int32_t choice = CHOICE_NONE;
  SCRreadArgs(cursor, choice);
  if (SCRreplayGuard()) return;
  SELrecordChoice(choice);
}

void SELcmdIGblSelSet(ArgCursor* cursor) {
  int32_t page = 0, op = -1, value = 0;
  SCRreadArgs(cursor, page, op, value);
  if (SCRreplayGuard() || !validPage(page)) return;
  ChoiceRecord* r = SELfindRecord(page);
  int32_t bits = r ? int32_t(r->Bits) : 0;
  // Any other operation is a read, which gives 0 for a page without a record and creates none.
  if (!isValueOp(op)) {
    REGset(value, bits);
    return;
  }
  TXTapplyOp(op, bits, value);
  // Claimed only now that there is something to store; when no record is free, the result is
  // dropped and nothing is saved.
  if (!r && !(r = claimRecord(page))) return;
  r->Bits = uint32_t(bits);
  SAVwriteGlobalSave();
}

void SELcmdIGblSelDel(ArgCursor* cursor) {
  int32_t page = 0;
  SCRreadArgs(cursor, page);
  if (SCRreplayGuard() || !validPage(page)) return;
  // Page 0 makes the record free for claimRecord() to take again.
  if (ChoiceRecord* r = SELfindRecord(page)) *r = ChoiceRecord{0, 0};
  SAVwriteGlobalSave();
}

void SELcmdIGblPageMode(ArgCursor* cursor) {
  int32_t value = 0;
  SCRreadArgs(cursor, value);
  if (SCRreplayGuard()) return;
  PageWords.PageModeFlags = uint32_t(value);
}

void SELcmdISkipGet(ArgCursor* cursor) {
  int32_t reg = -1;
  SCRreadArgs(cursor, reg);
  if (SCRreplayGuard()) return;
  REGset(reg, int32_t(Engine.EngineFlags));
}

void SELcmdISkipSet(ArgCursor* cursor) {
  int32_t flags = 0, mode = 0;
  SCRreadArgs(cursor, flags, mode);
  if (SCRreplayGuard()) return;
  SELsetSkipAuto(uint32_t(flags), mode);
}
