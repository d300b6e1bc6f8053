// The history of pages passed, with the choice taken on each, and the backlog's replay of a
// history page under the replay guard.
#include "gamestate/history.h"

#include <cstring>

#include "gamestate/file_registry.h"
#include "gamestate/page_index.h"
#include "host/diag.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/flow.h"
#include "script/slots.h"
#include "text/characters.h"
#include "text/msg_keys.h"
#include "text/renderer.h"

// Keeps the list of pages passed and replays a listed page from the script that holds it.
// HSTrunHistGet sets History.Cursor and zeroes Text.HistReplayCount; the two together name the
// entry being replayed, so it has to run before the replay of that entry starts. HSTrunMsgDisp
// then pushes a return frame, sets ENG_REPLAY and jumps to the page's start. At the page's end
// HSTendReplay either goes on into the next entry or pops the frame and jumps back.
HistoryState History;

namespace {

// The two masks share no bit and fill the low byte together. Starting a replay clears every option
// outside 0x33, and its end sets the four bits of 0xCC.
constexpr uint32_t kReplayKeysKept = 0x33;
constexpr uint32_t kReplayKeysBack = 0xCC;

int32_t pageOf(uint32_t entry) { return static_cast<int32_t>(entry & HIST_PAGE_MASK); }

// The 28 page bits of an entry can hold numbers far beyond PAGE_COUNT. Such a page counts as
// having no flags, so it is neither a barrier nor a continuation.
uint32_t indexFlags(int32_t page) {
  return page >= 0 && page < static_cast<int32_t>(PAGE_COUNT) ? static_cast<uint32_t>(PageIndex.PageFlags[page]) : 0;
}

// An entry stores no script key, so the owner is looked up in the page index as it stands now.
bool belongsTo(int32_t page, int32_t key) {
  return page >= 0 && page < static_cast<int32_t>(PAGE_COUNT) && PageIndex.PageScriptKey[page] == key;
}

// Newest entry of page in the script under key, or -1.
int32_t findNewest(int32_t page, int32_t key) {
  for (int32_t i = History.Count - 1; i >= 0; --i)
    if (pageOf(History.Entries[i]) == page && belongsTo(page, key)) return i;
  return -1;
}

// Cuts the half-open range from..to out of both arrays, which must stay parallel. With Count 10,
// removeRange(3, 5) moves the 5 entries from index 5 down to 3 and leaves Count 8. It needs 0 <=
// from and to <= Count; the moved parts can overlap, hence memmove.
void removeRange(int32_t from, int32_t to) {
  if (to <= from) return;
  const size_t tail = static_cast<size_t>(History.Count - to);
  std::memmove(History.Entries + from, History.Entries + to, tail * sizeof History.Entries[0]);
  std::memmove(History.Choices + from, History.Choices + to, tail);
  History.Count -= to - from;
}

// Sets the slot in the interpreter and in the running thread's cell, so both name the script the
// following jump goes to.
void followSlot(int32_t slot) {
  const ScriptSlot* s = SCRslot(slot);
  Interp.CurScriptSlot = slot;
  if (Cell* c = SCRthreadCell()) {
    PAGEcopyText(c->scriptName, sizeof c->scriptName, s ? s->baseName : "");
    c->scriptSlot = slot;
  }
}

void chooseReplayTable() { Text.TextColorTable = TXTisReplayTarget() ? TEXT_TABLE_REPLAY : TEXT_TABLE_NORMAL; }

}  // namespace

void HSTappendPage(uint32_t entry, int32_t scriptKey) {
  // A count outside the arrays would make the scans and moves below run off them, so the list
  // starts anew.
  if (History.Count < 0 || History.Count > HIST_CAPACITY) History.Count = 0;
  const int32_t page = pageOf(entry);
  const int32_t at = findNewest(page, scriptKey);
  // A page met again takes its old entry out, along with those after it up to and including the
  // first barrier, or to the end when there is none. With pages 5, 6, 7, 8 and a barrier on 7,
  // appending 5 removes 5, 6 and 7 and leaves 8, 5. A barrier on the page itself limits the cut to
  // its own entry.
  if (at >= 0) {
    int32_t end = History.Count;
    for (int32_t k = at; k < History.Count; ++k)
      if (indexFlags(pageOf(History.Entries[k])) & PAGE_HIST_BARRIER) {
        end = k + 1;
        break;
      }
    removeRange(at, end);
  }
  // A full list loses its oldest entry and the PAGE_NO_SNAPSHOT pages right behind it.
  // HSTendReplay plays those as continuations, so they would otherwise stand at the front without
  // the page they continue.
  if (History.Count >= HIST_CAPACITY) {
    int32_t k = 1;
    while (k < History.Count && (indexFlags(pageOf(History.Entries[k])) & PAGE_NO_SNAPSHOT)) ++k;
    removeRange(0, k);
  }
  History.Entries[History.Count] = entry;
  // Cuts only lower Count and leave old bytes behind it, so the choice has to be written anew.
  History.Choices[History.Count] = 255;
  ++History.Count;
  // The cursor rests one past the newest entry, on no page.
  History.Cursor = History.Count;
  Text.HistReplayCount = 0;
}

int HSTendReplay() {
  // How many pages this replay has already run on past the cursor; it picks where this page's
  // rectangle and voice are noted.
  const int32_t n = Text.HistReplayCount;
  if (TextRects* rects = TXThistoryRects(n)) *rects = Text.PageTextRect;
  if (int32_t* voice = TXThistoryVoice(n)) {
    if (Text.PageVoiceRecorded) std::memcpy(voice, Text.MsgVoiceRecord, sizeof Text.MsgVoiceRecord);
    else voice[0] = -1;
  }
  // The entry after the one just played: cursor 12 with n 0 gives 13. The 64-bit sum cannot
  // overflow, and the range is tested before Entries is read.
  const int64_t next = int64_t(History.Cursor) + n + 1;
  if (next < History.Count && next >= 0 && next < HIST_CAPACITY &&
      (indexFlags(pageOf(History.Entries[next])) & PAGE_NO_SNAPSHOT)) {
    Text.HistReplayCount = n + 1;
    chooseReplayTable();
    return 0;
  }
  const int32_t stack = SCRcallStackOf(SCRthreadId());
  if (Interp.CallDepths[stack] <= 0) {
    SCRerrorBox("Call stack under.\n");
    Interp.StepFlags |= STEP_FATAL;
    return 0;
  }
  const CallFrame frame = Interp.CallStacks[stack][--Interp.CallDepths[stack]];
  const int32_t slot = SCRload(-1, frame.name);
  if (!slot) {
    DIAGreport("history", "the replay cannot go back to \"%.32s\": the script does not load", frame.name);
    return 0;
  }
  PAGEcopyText(Interp.CurScriptName, sizeof Interp.CurScriptName, frame.name);
  followSlot(slot);
  // Takes back what HSTrunMsgDisp set up, so the thread goes on as an ordinary one.
  Engine.EngineFlags &= ~ENG_REPLAY;
  Interp.ReplayThread = nullptr;
  Text.TextColorTable = TEXT_TABLE_AFTER_PAGE;
  // Frames hold byte offsets while the interpreter counts instructions: offset 400 is statement
  // 50.
  Interp.StatementPc = frame.offset / PAGE_INSTRUCTION_BYTES;
  Interp.StepFlags |= STEP_JUMP;
  MsgKeys.MsgKeyOptions |= kReplayKeysBack;
  return 1;
}

// ---- script commands ----

void HSTrunHistReset(ArgCursor* cursor) {
  // Arguments are read before the guard is asked, here and in the guarded commands below, so they
  // are consumed even when a replay makes the command do nothing.
  SCRskipRest(cursor);
  if (SCRreplayGuard()) return;
  History.Count = 0;
}

void HSTrunHistCntGet(ArgCursor* cursor) {
  int32_t reg = -1;
  SCRreadArgs(cursor, reg);
  if (SCRreplayGuard()) return;
  REGset(reg, History.Count);
}

void HSTrunHistGet(ArgCursor* cursor) {
  int32_t index = 0, pageReg = -1, infoReg = -1;
  SCRreadArgs(cursor, index, pageReg, infoReg);
  if (SCRreplayGuard()) return;
  if (index < 0 || index >= HIST_CAPACITY) return;
  History.Cursor = index;
  Text.HistReplayCount = 0;
  const uint32_t entry = History.Entries[index];
  REGset(pageReg, pageOf(entry));
  // The page kind is moved from bits 28..31 to bits 12..15, where HSTrunMsgDisp reads it back.
  // Entry 0x30000005 gives page 5 and adds 0x3000 to the flags.
  REGset(infoReg, static_cast<int32_t>(indexFlags(pageOf(entry)) | ((entry >> 28) << 12)));
}

void HSTrunHistRewind(ArgCursor* cursor) {
  int32_t page = 0;
  SCRreadArgs(cursor, page);
  if (SCRreplayGuard()) return;
  PageWords.PageStartOffset = PAGEstatementOffset();
  // Stands when the page is not found in the history; otherwise the stored entry, which also
  // carries the page kind, replaces it below.
  PageWords.CurPageEntry = page;
  const int32_t key = PAGErunningScriptKey();
  if (!key) return;
  const int32_t at = findNewest(page, key);
  if (at < 0) return;
  // The page's own entry falls away too, along with everything newer.
  History.Count = at;
  PageWords.CurPageEntry = static_cast<int32_t>(History.Entries[at]);
}

void HSTrunHistChk(ArgCursor* cursor) {
  int32_t reg = -1;
  SCRreadArgs(cursor, reg);
  // The guard is itself the answer here, so the register is written during a replay as well.
  REGset(reg, SCRreplayGuard() ? 1 : 0);
}

void HSTrunMsgDisp(ArgCursor* cursor) {
  int32_t page = 0, window = 0, target = 0, info = -1;
  SCRreadArgs(cursor, page, window, target, info);
  const int32_t stack = SCRcallStackOf(SCRthreadId());
  if (Interp.CallDepths[stack] >= CALLSTACK_DEPTH) {
    SCRerrorBox("Call stack over.\n");
    Interp.StepFlags |= STEP_FATAL;
    return;
  }
  if (page < 0 || page >= static_cast<int32_t>(PAGE_COUNT)) {
    DIAGreport("history", "IMsgDisp of page %d outside 0..%u ignored", page, PAGE_COUNT - 1);
    return;
  }
  CallFrame frame{};
  const ScriptSlot* here = SCRslot(Interp.CurScriptSlot);
  PAGEcopyText(frame.name, sizeof frame.name, here && !here->isFree() ? here->fileName : Interp.CurScriptName);
  // NextPc lies behind this command, so the return does not run it again; NextPc 50 is stored as
  // 400 bytes.
  frame.offset = Interp.NextPc * PAGE_INSTRUCTION_BYTES;

  const char* name = FREGfindName(PageIndex.PageScriptKey[page]);
  const int32_t slot = name ? SCRload(-1, name) : 0;
  const ScriptSlot* s = SCRslot(slot);
  if (!s) {
    DIAGreportSjis("history", "page %d cannot be replayed: its script \"%s\" does not load", page, name ? name : "");
    return;
  }
  const uint8_t* code = reinterpret_cast<const uint8_t*>(s->code.data());
  const uint32_t bytes = static_cast<uint32_t>(s->code.size() * sizeof(Instruction));
  int32_t flags = 0;
  const uint8_t* at = PAGEfindLocation(code, bytes, page, &flags);
  if (!at) {
    DIAGreportSjis("history", "page %d cannot be replayed: \"%s\" holds no start of it", page, s->fileName);
    return;
  }
  // A script that passes no info, or -1, gets the flags of the page index.
  if (info == -1) info = flags;
  // The frame is pushed only now that the replay starts, so a failed start leaves no frame.
  Interp.CallStacks[stack][Interp.CallDepths[stack]++] = frame;
  followSlot(slot);
  // The index points at the first operand of the page start, so its operands are run again before
  // the command. Byte 160 becomes statement 20.
  Interp.StatementPc = static_cast<int32_t>((at - code) / PAGE_INSTRUCTION_BYTES);
  Interp.StepFlags |= STEP_JUMP;

  Text.ReplayPageKind = (info >> 12) & 0xF;
  Engine.EngineFlags |= ENG_REPLAY;
  Interp.ReplayThread = SCRthreadCell();
  Text.ReplayWindowId = window;
  Text.ReplayTarget = target;
  chooseReplayTable();
  MsgKeys.MsgKeyOptions &= kReplayKeysKept;
}
