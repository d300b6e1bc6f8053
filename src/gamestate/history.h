// The history of pages passed, with the choice taken on each, and the backlog's replay of a
// history page under the replay guard.
#pragma once
#include <cstdint>

#include "gamestate/page_state.h"

struct ArgCursor;

struct HistoryState {
  uint32_t Entries[HIST_CAPACITY] = {};  // page in bits 0..27, page kind in bits 28..31
  uint8_t Choices[HIST_CAPACITY] = {};   // 255: none
  int32_t Count = 0;
  int32_t Cursor = 0;  // entry the backlog shows
  void reset() { *this = HistoryState{}; }
};
extern HistoryState History;

enum : uint32_t { HIST_PAGE_MASK = 0x0FFFFFFF };

// Page start's update of the history for entry (page | kind << 28) of the script under key.
void HSTappendPage(uint32_t entry, int32_t scriptKey);
// The replaying thread's page end: notes the page's text rectangle and voice, runs on into a
// following page that carries PAGE_NO_SNAPSHOT, or else ends the replay and sends the thread
// back behind its IMsgDisp. 1 when the replay ended, 0 when it runs on or cannot end.
int HSTendReplay();

// ---- script commands ----

void HSTrunHistReset(ArgCursor* cursor);
void HSTrunHistCntGet(ArgCursor* cursor);
void HSTrunHistGet(ArgCursor* cursor);
void HSTrunHistRewind(ArgCursor* cursor);
void HSTrunHistChk(ArgCursor* cursor);
void HSTrunMsgDisp(ArgCursor* cursor);
