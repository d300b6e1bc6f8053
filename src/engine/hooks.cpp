// The hooks through which a lower layer reaches a higher one, installed in one place.
#include "engine/engine.h"

#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "gamestate/page_state.h"
#include "gamestate/restore_lists.h"
#include "gamestate/saves.h"
#include "platform/display/copy.h"
#include "platform/display/loader.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernel_trig.h"
#include "render/kernels/kernels.h"
#include "render/kernels/mosaic.h"
#include "render/soft_cursor.h"
#include "script/cells.h"
#include "script/flow_blocks.h"
#include "script/interpreter.h"
#include "script/math.h"
#include "shell/app.h"
#include "shell/cursor.h"
#include "shell/frame.h"
#include "shell/window.h"
#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "text/characters.h"
#include "text/fonts.h"
#include "text/msg_window.h"
#include "text/text_hooks.h"

namespace {

bool cellExists(int32_t cell) { return SCRcell(cell) != nullptr; }

void reloadCursor(const char* file) {
  INPloadCursor(file);
  INPupdateCursor(1);
}

bool patternCell(int32_t cell, PatternCellView& out) {
  Cell* c = SCRcell(cell);
  if (!c) return false;
  out = PatternCellView{
      c->source, c->visible, {&c->srcX, &c->srcY, &c->srcW, &c->srcH, &c->originX, &c->originY}, &c->changed};
  return true;
}

SurfOpLogView surfOpLogAt(int32_t position) {
  return SurfOpLogView{SurfOpLog.Counts[position], SurfOpLog.FileKeys[position], SurfOpLog.Records[position]};
}

void showScriptError(const char* text) { APPmessageBox(text, GameTitle); }

void freeFonts() {
  FNTfreeGlyphSurface();
  FNTdeleteAll();
}

// Only the first window whose icon is shown counts, even when its icon is hidden.
CursorMsgWords cursorMsgWords() {
  CursorMsgWords words;
  for (const MsgWindow& w : Text.MsgWindowTable)
    if (w.waitIconShown) {
      words.waitIconShown = 1;
      words.waitIconX = w.waitIconX;
      words.waitIconY = w.waitIconY;
      words.waitIconState = w.waitIconState;
      break;
    }
  return words;
}

int32_t textOption() { return SAVgetGlobalValue(SAV_VAL_TEXT_OPTION); }

void setSmooth(int32_t value) { SAVsetGlobalValue(SAV_VAL_SMOOTH, value); }

void remakeSoundDevice() { App.SoundAvailable = SNDreinit(App.MainWindow); }

}  // namespace

void ENGinstallHooks() {
  // The kernels draw the surface table's pixels and purge records of cells that are gone.
  BLTengineSurface = DXGLkernelSurface;
  EFPengineCellExists = cellExists;
  // The turning, waving and polyline kernels take the math layer's sine and cosine.
  BLTengineCos16 = MTHcos16;
  BLTengineSin16 = MTHsin16;
  // The mosaic picks its samples with the script layer's random generator.
  BLTengineRandom = MTHrandom;
  // The surface layer notes into the page state's log, keys pictures by the file registry,
  // and puts patterns into cells.
  DXGLsurfOpLogHooks = SurfOpLogHooks{RSTsurfaceIndex, surfOpLogAt};
  DXGLpictureKeyHook = FREGfindKeyByBase;
  DXGLpatternCellHook = patternCell;
  // The script core loads through the saves, builds and frees the fonts as it starts and ends,
  // and shows its errors in the shell's message box.
  SCRpendingLoadHook = [] { SAVrunPendingLoad(); };
  SCRinitHook = FNTrebuildAll;
  SCRshutdownHook = freeFonts;
  SCRerrorBoxHook = showScriptError;
  SCRrestartClockHook = APPrestartClock;
  // The software cursor leaves a loaded Windows cursor to the shell, obeys the message
  // windows' hide words and draws the wait icon of the window that waits.
  DRWsystemCursorHook = INPupdateCursor;
  DRWcursorMsgHook = cursorMsgWords;
  // Text reads and keeps global data and plays the characters' voices.
  TXTglobalDataHooks = TextGlobalDataHooks{SAVtestGlobalFlag, textOption, setSmooth};
  TXTvoiceHooks = TextVoiceHooks{SNDstopChannel, SNDplayFile};
  // The music's page-state entry carries its file-registry key; SndInit remakes the device on
  // the shell's window.
  SNDmusicKeyHook = FREGfindKeyByBase;
  // The text codes ask the page layer for the current page's flags; a restore loads the
  // shell's cursor again by name.
  TXTcurrentPageFlagsHook = PAGEcurrentFlags;
  PageHooks.ReloadCursor = reloadCursor;
  SNDremakeDeviceHook = remakeSoundDevice;
}
