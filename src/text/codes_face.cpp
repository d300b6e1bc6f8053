// Text codes: face, name and voice.
#include <cstdio>
#include <cstring>
#include <string>

#include "text/page_read.h"
#include "script/register_file.h"
#include "text/voice_settings.h"
#include "platform/display/pattern.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "text/text_input.h"
#include "text/characters.h"
#include "text/msg_window.h"
#include "text/renderer.h"
#include "text/settings.h"
#include "text/text_codes.h"
#include "text/text_hooks.h"

namespace {

// Runs the text codes that put a face, a name or a voice into the current message window.
// TXTcodeFaceInit fills the layout of one side, and TXTcodeFace later draws the picture and name
// plate from it and sets the window's text defaults. Names, colours and voice flags come from the
// character tables. During a replay TXTcodeFace draws nothing and TXTcodeVoice plays nothing, yet
// the window defaults and the voice record are still set.
int32_t sideOf(int32_t v) { return v != 0 ? 1 : 0; }

// Fills the side's plate rectangle with the colour key, which wipes the name drawn before. Each
// edge is scaled after the sum: x 10 and width 100 at scale 2 give 20 to 220.
void fillPlate(MsgWindow& w, int32_t side, int32_t s) {
  Cell* c = TXTwindowCell();
  if (!c) return;
  const FaceLayout& f = w.face;
  const Rect r{int32_t(int64_t(f.plateX[side]) * s), int32_t(int64_t(f.plateY[side]) * s),
               int32_t((int64_t(f.plateX[side]) + f.plateWidth[side]) * s),
               int32_t((int64_t(f.plateY[side]) + f.plateHeight[side]) * s)};
  if (DXGLsurf(c->source)) DXGLfillRect(c->source, &r, c->colourKey);
  c->changed = 1;
}

// Shows face n of file f on a side; false when the rectangle falls outside the face picture.
bool showFace(MsgWindow& w, int32_t side, int32_t f, int32_t n) {
  // The cell and shownFaceIndex are set even when the result is false, so the caller must deal
  // with a cell that points outside the picture.
  FaceLayout& L = w.face;
  Cell* faceCell = SCRcell(L.faceCell[side]);
  if (!faceCell) return false;
  // The picture is loaded only when the file number changes.
  if (L.loadedFaceFile[side] != f) {
    char name[32];
    std::snprintf(name, sizeof name, "face%02d.FBX", f);
    DXGLloadSurf(L.faceSurface[side], name, 0);
    L.loadedFaceFile[side] = f;
  }
  // Must be at least 1, which the caller checks, since it divides below. Face 7 with 3 per row
  // lies in column 1, row 2; cells of 100 by 120 put it at 100, 240.
  const int32_t perRow = L.facesPerRow[side];
  const int64_t x = int64_t(n % perRow) * L.faceCellWidth[side];
  const int64_t y = int64_t(n / perRow) * L.faceCellHeight[side];
  faceCell->source = L.faceSurface[side];
  faceCell->srcX = int32_t(x);
  faceCell->srcY = int32_t(y);
  faceCell->srcW = L.faceCellWidth[side];
  faceCell->srcH = L.faceCellHeight[side];
  faceCell->originX = L.faceOriginX[side];
  faceCell->originY = L.faceOriginY[side];
  faceCell->changed = 1;
  L.shownFaceIndex[side] = n;
  const Surface* pic = DXGLsurf(L.faceSurface[side]);
  const int64_t right = x + L.faceCellWidth[side], bottom = y + L.faceCellHeight[side];
  // A negative face number gives a negative x or y and fails here too.
  return pic && x >= 0 && y >= 0 && right > 0 && bottom > 0 && right <= pic->width && bottom <= pic->height;
}

}  // namespace

// Follows the same rule as the character number in TXTcodeFace.
int32_t TXTspeaker() { return Text.ShownFace[0] != 0 ? Text.ShownFace[0] : Text.ShownFace[1]; }

void TXTcodeFaceInit(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t side = 0;
  SCRreadArgs(cursor, side);
  MsgWindow& w = *TXTwindow();
  FaceLayout& L = w.face;
  const int32_t k = sideOf(side);
  // The side's fields in operand order; a used-up operand sets its field to 0.
  int32_t* fields[] = {
      L.faceSurface,    L.faceCell,        L.faceCellWidth,  L.faceCellHeight,  L.facesPerRow,
      L.faceOriginX,    L.faceOriginY,     L.textOriginX,    L.textOriginY,     L.textColour,
      L.font,           L.glyphWidth,      L.glyphHeight,    L.cellWidth,       L.cellHeight,
      L.rubyColour,     L.rubyFont,        L.rubyGlyphWidth, L.rubyGlyphHeight, L.rubyCellWidth,
      L.rubyCellHeight, L.plateFlags,      L.plateX,         L.plateY,          L.plateWidth,
      L.plateHeight,    L.plateColour,     L.plateFont,      L.plateGlyphWidth, L.plateGlyphHeight,
      L.plateCellWidth, L.plateCellHeight, L.plateOutline};
  // Each entry is an array indexed by side, so one loop serves both sides. The order of the list
  // is the operand format and must not change.
  for (int32_t* f : fields) {
    f[k] = 0;
    SCRreadArg(cursor, f[k]);
  }
  // No face file has this number, so the next face is loaded afresh even if its file is the same.
  L.loadedFaceFile[k] = -1;
  L.shownFaceIndex[k] = -1;
}

void TXTcodeFaceConv(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t row = -1, v[6] = {};
  SCRreadArgs(cursor, row);
  for (int32_t& x : v) SCRreadArg(cursor, x);
  if (row < 0 || row > 1) return;
  std::memcpy(Text.FaceConvTable[row], v, sizeof v);
}

// Also selects the current window from the running thread's cell; a missing cell or a number
// outside the table selects window 0.
void TXTcodeFaceMode(ArgCursor* cursor) {
  const Cell* thread = SCRthreadCell();
  const int32_t index = thread ? thread->msgWindow : 0;
  Text.CurMsgWindow = index >= 0 && index < MSG_WINDOWS ? index : 0;
  Text.CurMsgCell = Text.MsgWindowTable[Text.CurMsgWindow].id;
  int32_t i = -1, v = 0;
  SCRreadArgs(cursor, i, v);
  if (i >= 0 && i < FACE_MODES) Text.FaceModeTable[i] = static_cast<uint32_t>(v);
}

// A nonzero f is both the face file and the character, on side 1; with f 0, n is the character and
// the face in file 0, on side 0. So 5, 2 shows face 2 of face05.FBX for character 5, and 0, 12
// shows face 12 of face00.FBX for character 12.
void TXTcodeFace(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t f = 0, n = 0;
  SCRreadArgs(cursor, f, n);
  MsgWindow& w = *TXTwindow();
  FaceLayout& L = w.face;
  const int32_t s = TXTscale();
  int32_t c = f != 0 ? f : n;
  if (!TXTreplaying()) {
    const int32_t side = sideOf(f);
    if (Text.PageTextFlags != 0) fillPlate(w, side, s);
    // The page kind picks the mode word; bit 0x80 in it keeps the picture from being shown, but
    // not the plate.
    const uint32_t mode = Text.PageKind >= 0 && Text.PageKind < FACE_MODES ? Text.FaceModeTable[Text.PageKind] : 0;
    const bool usable = L.faceSurface[side] >= 0 && L.faceCell[side] >= 0 && SCRcell(L.faceCell[side]) &&
                        L.facesPerRow[side] >= 1 && !(mode & 0x80);
    if (usable) {
      if (!showFace(w, side, f, n) && f != 0) {
        // A face past the end of side 1's picture is looked for on side 0 in face file 0.
        n = f;
        f = 0;
        c = n;
        const bool side0 = L.faceSurface[0] >= 0 && SCRcell(L.faceCell[0]) && L.facesPerRow[0] >= 1;
        if (!side0 || !showFace(w, 0, 0, n)) {
          // Takes back the changed mark from the cell tried last, as showFace sets it even on
          // failure.
          if (Cell* fc = SCRcell(L.faceCell[side0 ? 0 : side])) fc->changed = 0;
        }
      }
    }
    // Worked out again, since the fallback above may have moved the face to side 0.
    const int32_t plateSide = sideOf(f);
    if ((L.plateFlags[plateSide] & FACE_PLATE_ON) && (TXTcharacterPlate(c) & CHARACTER_PLATE_ON)) {
      uint32_t flags = uint32_t(plateSide) | NAME_AT_PLATE;
      // Centred wins when both bits are set.
      if (L.plateFlags[plateSide] & FACE_PLATE_CENTRED)
        flags |= NAME_CENTRED;
      else if (L.plateFlags[plateSide] & FACE_PLATE_SPREAD)
        flags |= NAME_SPREAD;
      uint32_t pageFlags = 0;
      if (TXTcurrentPageFlags(&pageFlags) && !(pageFlags & 1)) TXTscaleLock() = TextSettings.SmoothTextOff;
      // A plate word of 0x82 turns the plate on and picks string 2.
      const int32_t plateString = int32_t(TXTcharacterPlate(c) & CHARACTER_PLATE_STRING);
      TXTdrawNameRuby(NAME_TAG_FACE_PLATE, plateString, c, flags, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  // From here on the code also runs in a replay, so replayed text gets the same origin, colours
  // and sizes.
  const int32_t k = sideOf(f);
  w.textOriginX = L.textOriginX[k];
  w.textOriginY = L.textOriginY[k];
  const int32_t nameColour = TXTcharacterColour(c, CHRCOL_NAME);
  const int32_t outline = TXTcharacterColour(c, CHRCOL_NAME_OUTLINE);
  // The layout's own colour goes first, then the character's; if both are negative the window
  // keeps its default.
  if (L.textColour[k] >= 0)
    w.defColours[0] = L.textColour[k];
  else if (nameColour >= 0)
    w.defColours[0] = nameColour;
  // The outline changes the current colour as well as the default, unlike the text colour above.
  if (outline >= 0) w.defColours[2] = w.colours[2] = outline;
  // Font numbers may be negative, so only -100 and below mean no change; for the sizes any
  // negative value does.
  if (L.font[k] > -100) w.defFont = L.font[k];
  if (L.glyphWidth[k] >= 0) w.defGlyphWidth = L.glyphWidth[k];
  if (L.glyphHeight[k] >= 0) w.defGlyphHeight = L.glyphHeight[k];
  if (L.cellWidth[k] >= 0) w.defCellWidth = L.cellWidth[k];
  if (L.cellHeight[k] >= 0) w.defCellHeight = L.cellHeight[k];
  if (L.rubyColour[k] >= 0)
    w.defRubyColours[0] = L.rubyColour[k];
  else if (nameColour >= 0)
    w.defRubyColours[0] = nameColour;
  if (outline >= 0) w.defRubyColours[2] = w.rubyColours[2] = outline;
  if (L.rubyFont[k] > -100) w.defRubyFont = L.rubyFont[k];
  if (L.rubyGlyphWidth[k] >= 0) w.defRubyGlyphWidth = L.rubyGlyphWidth[k];
  if (L.rubyGlyphHeight[k] >= 0) w.defRubyGlyphHeight = L.rubyGlyphHeight[k];
  if (L.rubyCellWidth[k] >= 0) w.defRubyCellWidth = L.rubyCellWidth[k];
  if (L.rubyCellHeight[k] >= 0) w.defRubyCellHeight = L.rubyCellHeight[k];
  if (Text.PageTextFlags != 0) {
    // Stores the pair after any fallback, so TXTspeaker names the same character as c.
    Text.ShownFace[0] = f;
    Text.ShownFace[1] = n;
    Text.PageTextFlags |= PAGE_TEXT_FACE | PAGE_TEXT_PLATE_DUE;
  }
}

void TXTcodeName(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t k = 0, c = 0;
  SCRreadArgs(cursor, k, c);
  MsgWindow& w = *TXTwindow();
  const char* name = TXTcharacterString(c, k);
  const int32_t start = w.cursorX;
  const TextMeasure m = TXTmeasure(name, w.cellWidth, TXTscale());
  std::string escaped;
  IMEescapeAnsi(escaped, false, name);
  TXTdrawText(escaped.c_str());
  // Sets the cursor from the start and the measured width, whatever TXTdrawText left there. The
  // width is that of the plain name, not of the escaped one.
  w.cursorX = int32_t(int64_t(start) + m.width);
  TXTtouchCell();
}

void TXTcodeNameR(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t k = 0, c = 0;
  SCRreadArgs(cursor, k, c);
  std::string base, ruby;
  IMEescapeAnsi(base, false, TXTcharacterString(c, k));
  // The reading is the string after the name; for the last string, 7, there is none and the
  // reading is empty.
  IMEescapeAnsi(ruby, false, TXTcharacterString(c, k + 1));
  TXTdrawRuby(base.c_str(), ruby.c_str());
}

void TXTcodeNameGet(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t k = 0, c = 0, reg = -1, len = 0;
  SCRreadArgs(cursor, k, c, reg, len);
  const char* t = TXTcharacterString(c, k);
  const size_t n = strlen(t);
  if (len <= 0) return;
  const int64_t room = int64_t(len) * 4;
  // Strictly less, to leave a byte for the terminator: 2 registers hold 8 bytes, so a name of 7
  // bytes fits and one of 8 goes to REGstoreText.
  if (int64_t(n) < room) {
    REGwriteText(reg, t);
    return;
  }
  // REGstoreText keeps len registers, ending at byte len x 4 - 1 or before a cut lead byte.
  REGstoreText(reg, len, t, n);
}

void TXTcodeVoice(ArgCursor* cursor) {
  TXTbeginCode();
  int32_t slot = 0, c = 0, line = 0, volume = 0;
  SCRreadArgs(cursor, slot, c, line, volume);
  const auto record = [&]() {
    // The first voice of a page is kept; later ones do not replace it while the flag is set.
    if (Text.PageVoiceRecorded) return;
    Text.MsgVoiceRecord[0] = slot, Text.MsgVoiceRecord[1] = c, Text.MsgVoiceRecord[2] = line,
    Text.MsgVoiceRecord[3] = volume;
    Text.PageVoiceRecorded = 1;
  };
  // Comes before the slot check, so a replay records the operands as they are.
  if (TXTreplaying()) {
    record();
    return;
  }
  if (slot < 0 || slot >= VOICE_SLOT_COUNT) return;
  const int32_t channel = VoiceSettings.VoiceChannels[slot];
  const int32_t voiceCell = Characters.VoiceSlotCells[slot];
  // Stops the slot's running voice even when the new one is then skipped.
  if (SCRthreadRunning(voiceCell)) {
    SCRstopThread(voiceCell);
    TXTstopVoice(channel);
  }
  const uint32_t f = Engine.EngineFlags;
  if (f & ENG_SKIP_ACTIVE) return;
  const int32_t read = PageReadFlag ? 1 : 0;
  // Auto mode with no text time and no wait plays no voice, unless VoiceWaitWord has the bit for
  // this state: bit 0 for unread pages, bit 1 for read ones.
  if ((f & ENG_AUTO_ACTIVE) && Text.TextSpeeds[read] <= 0 && Text.AutoWaits[read] <= 0 &&
      !(VoiceSettings.VoiceWaitWord & (1u << read)))
    return;
  const int32_t flag = c >= 0 && c < CHARACTERS ? Characters.CharacterVoiceFlags[c] : -1;
  // A character whose flag is off also silences what the channel was playing.
  if (!TXTglobalFlag(flag)) {
    TXTstopVoice(channel);
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%02d_%05d", c, line);
  TXTplayVoice(name, channel, volume);
  // Skipped or silenced voices returned earlier and leave no record.
  record();
}
