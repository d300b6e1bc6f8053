// Message-window records, the text state the text codes share, TSet and the text-code prologue.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/rect.h"
#include "script/cells.h"

struct ArgCursor;

enum : int32_t {
  MSG_WINDOWS = 32,
  TEXT_SIZE_ROWS = 39,
  FONT_NUMBERS = 64,
  TEXT_COLOR_TABLES = 7,
  TEXT_COLORS = 256,
  TXT_SCALE_SMOOTH = 2,
  EFFECT_VALUE_HALVE = 18,  // a cell's effect value for the 2:1 reduction
  FACE_MODES = 256,
  HISTORY_TEXT_LINES = 64,
};
enum : int32_t { TEXT_TABLE_NORMAL = 0, TEXT_TABLE_REPLAY = 1, TEXT_TABLE_AFTER_PAGE = 2 };

// Bits of FaceLayout::plateFlags: the side draws the speaker's name plate with its face, the
// name centred in the plate's width, or spread across it.
enum : uint32_t { FACE_PLATE_SPREAD = 0x20, FACE_PLATE_CENTRED = 0x40, FACE_PLATE_ON = 0x80 };

// Face layout of a window: every field a pair, [side 0, side 1].
struct FaceLayout {
  int32_t textOriginX[2], textOriginY[2];
  int32_t faceCellWidth[2], faceCellHeight[2], facesPerRow[2], faceOriginX[2], faceOriginY[2];
  int32_t textColour[2], font[2], glyphWidth[2], glyphHeight[2], cellWidth[2], cellHeight[2];
  int32_t rubyColour[2], rubyFont[2], rubyGlyphWidth[2], rubyGlyphHeight[2], rubyCellWidth[2], rubyCellHeight[2];
  int32_t plateFlags[2], plateX[2], plateY[2], plateWidth[2], plateHeight[2];
  int32_t plateColour[2], plateFont[2], plateGlyphWidth[2], plateGlyphHeight[2], plateCellWidth[2],
      plateCellHeight[2];
  int32_t plateOutline[2];
  int32_t faceSurface[2], faceCell[2], loadedFaceFile[2], shownFaceIndex[2];
};
static_assert(sizeof(FaceLayout) == 280);

// Saved byte for byte with the page state: the layout is part of the slot-save format.
struct MsgWindow {
  int32_t id;
  int32_t defFont;
  int32_t defGlyphWidth, defGlyphHeight, defCellWidth, defCellHeight;
  int32_t defRubyFont;
  int32_t defRubyGlyphWidth, defRubyGlyphHeight, defRubyCellWidth, defRubyCellHeight;
  int32_t layoutA, layoutB;
  int32_t choiceLineHeight;
  int32_t defColours[5];
  int32_t defRingFirst, defRingLast;
  int32_t defRubyColours[5];
  int32_t defRubyRingFirst, defRubyRingLast;
  int32_t reserved0;
  int32_t msPerChar;
  uint32_t windowFlags;
  int32_t font;
  int32_t glyphWidth, glyphHeight;
  int32_t cellWidth, cellHeight;
  int32_t colours[5];
  int32_t ringFirst, ringLast;
  int32_t reserved1[2];
  int32_t rubyFont;
  int32_t rubyGlyphWidth, rubyGlyphHeight, rubyCellWidth, rubyCellHeight;
  int32_t rubyColours[5];
  int32_t rubyRingFirst, rubyRingLast;
  int32_t reserved2[2];
  int32_t textOriginX, textOriginY;
  int32_t lineStartColumn;
  int32_t lineStartX;
  int32_t column;
  int32_t line;
  int32_t cursorX, cursorY;
  int32_t nameTag;
  char emphasisSign[8];
  FaceLayout face;
  int32_t instantText;
  int32_t waitKeyState;
  int32_t waitIconShown;
  int32_t waitIconX, waitIconY;
  int32_t waitIconState;
  int32_t waitPosMode;
  int32_t waitOffsetX, waitOffsetY;
};
static_assert(sizeof(MsgWindow) == 596);
static_assert(offsetof(MsgWindow, msPerChar) == 116);
static_assert(offsetof(MsgWindow, font) == 124);
static_assert(offsetof(MsgWindow, rubyFont) == 180);
static_assert(offsetof(MsgWindow, textOriginX) == 236);
static_assert(offsetof(MsgWindow, emphasisSign) == 272);
static_assert(offsetof(MsgWindow, face) == 280);
static_assert(offsetof(MsgWindow, instantText) == 560);
static_assert(offsetof(MsgWindow, waitOffsetY) == 592);

enum : uint32_t { MSGWIN_RINGS = 0x1, MSGWIN_NO_HIDE = 0x80000000u };

struct TextPoint {
  int32_t x = 0, y = 0;
};

// Bounding box [0] and first/last positions [1] of the text drawn, unscaled.
struct TextRects {
  Rect r[2];
};

struct TextSizeRow {
  int32_t height, width;
};

struct FontNumberEntry {
  int32_t slot = -1, size = -1;
};

// Bits of TextState::PageTextFlags, kept while the page's text is followed (the word is not 0):
// a face code has shown the speaker, and the speaker's name plate is due or already drawn.
enum : uint32_t {
  PAGE_TEXT_FACE = 0x02,
  PAGE_TEXT_PLATE_DUE = 0x20,
  PAGE_TEXT_PLATE_DRAWN = 0x40,
};

struct TextState {
  MsgWindow MsgWindowTable[MSG_WINDOWS]{};
  int32_t CurMsgWindow = -1;  // index into the table, -1 = none
  int32_t CurMsgCell = 0;
  uint32_t TextColorTables[TEXT_COLOR_TABLES][TEXT_COLORS]{};
  int32_t TextColorTable = 0;  // which of the seven is in force
  FontNumberEntry FontNumberMap[FONT_NUMBERS]{};
  int32_t BaseFontNumber = 0;
  int32_t TextSpeeds[2]{};
  int32_t AutoWaits[2]{};
  int32_t ReplayWindowId = 0;
  TextPoint DrawOffsetHistory, DrawOffsetNamePlate;
  TextRects MsgTextRect{}, PageTextRect{};
  // Faces and plates.
  int32_t FaceConvTable[2][6] = {{0, 0, 0, 11, 28, 40}, {0, 0, 0, 11, 28, 40}};
  uint32_t FaceModeTable[FACE_MODES]{};
  int32_t ShownFace[2]{};
  uint32_t PageTextFlags = 0;
  int32_t PageKind = 0;
  int32_t ReplayPageKind = 0;
  int32_t MsgVoiceRecord[4]{};
  int32_t PageVoiceRecorded = 0;
  // The page codes' two line-position words, and the restore word the message output reads;
  // the page start resets the first two and the page state keeps the third.
  int32_t LinePos[2]{};
  int32_t RestoreWord = 0;
  // Filled line by line while the backlog replays history pages.
  TextRects HistoryTextRects[HISTORY_TEXT_LINES]{};
  int32_t HistoryVoiceRecords[HISTORY_TEXT_LINES][4]{};
  // The replayed page whose text is highlighted (counted from the backlog's entry; -1 none)
  // and the pages replayed so far by the running replay.
  int32_t ReplayTarget = -1;
  int32_t HistReplayCount = 0;
  void reset() { *this = TextState{}; }
};
extern TextState Text;

extern const TextSizeRow TextSizeRows[TEXT_SIZE_ROWS];

// The current window, or null after "}" (or for a bad index).
MsgWindow* TXTwindow();
// The cell that shows the current window; null when it does not exist.
Cell* TXTwindowCell();
// The text scale: 2 for a window cell drawn through the reduction and no scale lock, else 1.
int32_t TXTscale();
// A font number with the relative rule applied (negative: from BaseFontNumber).
int32_t TXTresolveFont(int32_t font);
// Size from a font number's row: a value above 0 is kept, else the row's width or height
// (0 for a font number outside the rows).
int32_t TXTrowWidth(int32_t font, int32_t value);
int32_t TXTrowHeight(int32_t font, int32_t value);
// The 0x00RRGGBB colour of an index in the table in force; 0 for an index outside it.
uint32_t TXTcolour(int32_t index);
// The window entry of an id: the first holding it, else entry 0.
int32_t TXTfindWindow(int32_t id);
// Marks the window cell for redrawing.
void TXTtouchCell();
// The single-size switch of the text engine; the halving kernel reads the same word.
int32_t& TXTscaleLock();

// The prologue of every text code: selects the running thread's window and, unless the
// replay thread runs, handles the skip and auto cancels and zeroes the drawing offsets.
void TXTbeginCode();
// The prologue without the window selection: the skip and auto cancels and the zeroed drawing
// offsets.
void TXTcancelsAndOffsets();
// A pending skip or auto cancel: the mode's bits and its cancel keys' buttons cleared.
void TXTapplyCancels();
bool TXTreplaying();

void TXTcmdTSet(ArgCursor* cursor);
