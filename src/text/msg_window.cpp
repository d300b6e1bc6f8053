// Message-window records, the text state the text codes share, TSet and the text-code prologue.
#include "text/msg_window.h"

#include "render/kernels/kernels.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/input_state.h"
#include "text/msg_keys.h"

// Holds the state the text codes share and the helpers that reach it. TXTbeginCode takes the
// window index from the running thread's cell into Text, and TXTwindow, TXTwindowCell and TXTscale
// then work from that selection. TXTcmdTSet fills a window entry, setting default fields beside
// the live ones that drawing reads and changes. Sizes come from TextSizeRows unless the window
// gives its own above 0.
TextState Text;

// Font numbers come in groups of three with equal sizes, so adding 3 moves one size up, which
// TXTresolveFont relies on.
const TextSizeRow TextSizeRows[TEXT_SIZE_ROWS] = {
    {6, 3},    {6, 3},    {6, 3},    {8, 4},    {8, 4},    {8, 4},    {10, 5},   {10, 5},
    {10, 5},   {12, 6},   {12, 6},   {12, 6},   {16, 8},   {16, 8},   {16, 8},   {20, 10},
    {20, 10},  {20, 10},  {24, 12},  {24, 12},  {24, 12},  {30, 15},  {30, 15},  {30, 15},
    {40, 20},  {40, 20},  {40, 20},  {60, 30},  {60, 30},  {60, 30},  {80, 40},  {80, 40},
    {80, 40},  {90, 45},  {90, 45},  {90, 45},  {120, 60}, {120, 60}, {120, 60},
};

MsgWindow* TXTwindow() {
  if (Text.CurMsgWindow < 0 || Text.CurMsgWindow >= MSG_WINDOWS) return nullptr;
  return &Text.MsgWindowTable[Text.CurMsgWindow];
}

Cell* TXTwindowCell() { return TXTwindow() ? SCRcell(Text.CurMsgCell) : nullptr; }

int32_t& TXTscaleLock() { return Kernels.TextScaleLock; }

int32_t TXTscale() {
  const Cell* c = TXTwindowCell();
  return c && c->effect == EFFECT_VALUE_HALVE && TXTscaleLock() == 0 ? TXT_SCALE_SMOOTH : 1;
}

// The division truncates towards zero, so -1 and -2 give the base font itself. With BaseFontNumber
// 12, -4 gives 12 - 3 * -1 = 15, one size larger.
int32_t TXTresolveFont(int32_t font) {
  if (font >= 0) return font;
  return static_cast<int32_t>(int64_t(Text.BaseFontNumber) - 3 * int64_t(font / 3));
}

int32_t TXTrowWidth(int32_t font, int32_t value) {
  if (value > 0) return value;
  return font >= 0 && font < TEXT_SIZE_ROWS ? TextSizeRows[font].width : 0;
}

int32_t TXTrowHeight(int32_t font, int32_t value) {
  if (value > 0) return value;
  return font >= 0 && font < TEXT_SIZE_ROWS ? TextSizeRows[font].height : 0;
}

uint32_t TXTcolour(int32_t index) {
  const int32_t table = Text.TextColorTable;
  if (table < 0 || table >= TEXT_COLOR_TABLES || index < 0 || index >= TEXT_COLORS) return 0;
  return Text.TextColorTables[table][index] & 0x00FFFFFFu;
}

int32_t TXTfindWindow(int32_t id) {
  for (int32_t i = 0; i < MSG_WINDOWS; ++i)
    if (Text.MsgWindowTable[i].id == id) return i;
  return 0;
}

void TXTtouchCell() {
  if (Cell* c = TXTwindowCell()) c->changed = 1;
}

bool TXTreplaying() { return SCRreplayGuard(); }

void TXTcancelsAndOffsets() {
  TXTapplyCancels();
  Text.DrawOffsetHistory = {};
  Text.DrawOffsetNamePlate = {};
}

void TXTapplyCancels() {
  uint32_t& f = Engine.EngineFlags;
  // The buttons go along with the mode bits so that the cancelling press has no second effect: the
  // initial cancel masks, 0xA03F, include all of the advance mask 0xA010.
  const auto clearButtons = [](uint32_t mask) {
    Input.BtnPressed &= ~mask;
    Input.BtnReleased &= ~mask;
    Input.BtnHeld &= ~mask;
    Input.BtnRepeat &= ~mask;
    Input.BtnRepeatSlow &= ~mask;
  };
  if (f & ENG_AUTO_CANCEL) {
    f &= ~(ENG_AUTO_CANCEL | ENG_AUTO_MODE | ENG_AUTO_ACTIVE | ENG_KEY_HELD);
    clearButtons(MsgKeys.MsgKeyMasks[MSGKEY_AUTO_CANCEL]);
  }
  if (f & ENG_SKIP_CANCEL) {
    f &= ~(ENG_SKIP_CANCEL | ENG_SKIP_MODE | ENG_SKIP_ACTIVE | ENG_KEY_HELD);
    clearButtons(MsgKeys.MsgKeyMasks[MSGKEY_SKIP_CANCEL]);
  }
}

void TXTbeginCode() {
  const Cell* thread = SCRthreadCell();
  const int32_t index = thread ? thread->msgWindow : 0;
  // A window index from a damaged save selects window 0 rather than a record outside the table.
  Text.CurMsgWindow = index >= 0 && index < MSG_WINDOWS ? index : 0;
  Text.CurMsgCell = Text.MsgWindowTable[Text.CurMsgWindow].id;
  if (TXTreplaying()) return;
  TXTcancelsAndOffsets();
}

void TXTcmdTSet(ArgCursor* cursor) {
  int32_t id = 0, font = 0, layoutA = 0, layoutB = 0, choiceLineHeight = 0, textColour = 0, flags = 0;
  SCRreadArgs(cursor, id, font, layoutA, layoutB, choiceLineHeight, textColour, SCRskip, flags);
  if (TXTreplaying()) return;
  // An entry that has this id is reused; otherwise the first with id 0, which counts as free, is
  // taken. With neither, the command changes nothing.
  MsgWindow* w = nullptr;
  for (MsgWindow& e : Text.MsgWindowTable)
    if (e.id == id) {
      w = &e;
      break;
    }
  if (!w)
    for (MsgWindow& e : Text.MsgWindowTable)
      if (e.id == 0) {
        w = &e;
        break;
      }
  if (!w) return;
  w->id = id;
  w->defFont = font;
  w->layoutA = layoutA;
  w->layoutB = layoutB;
  w->choiceLineHeight = choiceLineHeight;
  // Index 0 is the text, 1 the background with -1 for none, and 2 the outline, as drawRun reads
  // them.
  const int32_t colours[5] = {textColour, -1, 0, -1, -1};
  for (int i = 0; i < 5; ++i) w->defColours[i] = w->colours[i] = colours[i];
  w->defRingFirst = w->defRingLast = 0;
  w->windowFlags = static_cast<uint32_t>(flags);
  // The font is resolved first because the sizes below come from its row: number 12 with size
  // defaults of 0 gives 8 wide and 16 high.
  w->font = TXTresolveFont(font);
  w->glyphWidth = TXTrowWidth(w->font, w->defGlyphWidth);
  w->glyphHeight = TXTrowHeight(w->font, w->defGlyphHeight);
  w->cellWidth = TXTrowWidth(w->font, w->defCellWidth);
  w->cellHeight = TXTrowHeight(w->font, w->defCellHeight);
  w->ringFirst = w->ringLast = 0;
}
