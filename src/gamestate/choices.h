// Choices and the skip and auto state: the choice taken on a page, kept in the history and in
// the global choice records, and the script commands of the skip and auto modes.
#pragma once
#include <cstdint>

struct ArgCursor;
struct ChoiceRecord;

// The text colour tables a choice line may be drawn with.
enum : int32_t {
  COLOR_TABLE_NORMAL = 0,
  COLOR_TABLE_REPLAY = 1,
  COLOR_TABLE_AFTER_PAGE = 2,
  COLOR_TABLE_REPLAY_OTHER_CHOICE = 3,
  COLOR_TABLE_OTHER_CHOICE = 4,
  COLOR_TABLE_FLAGGED_CHOICE = 5,
  COLOR_TABLE_TAKEN_CHOICE = 6,
};
enum : int32_t { CHOICE_MAX = 31, CHOICE_NONE = 255 };

// Mode 1 sets, mode 2 clears the given bits of the engine flags (any other mode replaces the
// word), then derives the active bits from the requested modes.
void SELsetSkipAuto(uint32_t flags, int32_t mode);
// The choice record of a page; null when it has none (or for page 0, which marks free records).
ChoiceRecord* SELfindRecord(int32_t page);
// Records choice as taken on the newest history entry's page (ISelSet).
void SELrecordChoice(int32_t choice);
// The skip and auto cancels, then the stop at a choice (ISelect).
void SELstopAtChoice();

void SELcmdISelStart(ArgCursor* cursor);
void SELcmdISelEnd(ArgCursor* cursor);
void SELcmdISelect(ArgCursor* cursor);
void SELcmdISelSet(ArgCursor* cursor);
void SELcmdIGblSelSet(ArgCursor* cursor);
void SELcmdIGblSelDel(ArgCursor* cursor);
void SELcmdIGblPageMode(ArgCursor* cursor);
void SELcmdISkipGet(ArgCursor* cursor);
void SELcmdISkipSet(ArgCursor* cursor);
