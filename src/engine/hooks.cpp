// The hooks through which a lower layer reaches a higher one, installed in one place.
#include "engine/engine.h"

#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "gamestate/page_state.h"
#include "gamestate/restore_lists.h"
#include "gamestate/cell_menu.h"
#include "gamestate/gui.h"
#include "gamestate/saves.h"
#include "gamestate/settings.h"
#include "gamestate/system_commands.h"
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
#include "shell/ime.h"
#include "shell/cursor.h"
#include "shell/desktop.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "shell/window.h"
#include "simulation/event_queues.h"
#include "simulation/town_map.h"
#include "render/cell_draw.h"
#include "sound/movie.h"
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

void showScriptError(const char* text) { APPmessageBox(text, CFGboxCaption()); }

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

void setDisplayMode(int32_t value) {
  if (value == 0 && App.FullScreen) APPsetWindowed();
  else if (value == 1 && !App.FullScreen) APPsetFullScreen();
  App.FullScreen = value;
}

void remakeSoundDevice() { App.SoundAvailable = SNDreinit(App.MainWindow); }

int32_t lockMovie(int32_t source) {
  const int slot = MOVfindById(source);
  return slot >= 0 && MOVlockSlot(slot) ? slot : -1;
}

// ---- the page state's areas

// The event area: the queues, then the town map's items.
static_assert(sizeof(EventQueues) + sizeof(MapItems) == PAGE_EVENT_BYTES);
void saveEvents(uint8_t* area) {
  EVTqueuesToBytes(area);
  EVTmapItemsToBytes(area + sizeof(EventQueues));
}
bool checkEvents(const uint8_t* area) {
  return EVTqueuesCheckBytes(area, sizeof(EventQueues)) &&
         EVTmapItemsCheckBytes(area + sizeof(EventQueues), sizeof(MapItems));
}
void restoreEvents(const uint8_t* area) {
  EVTqueuesFromBytes(area, sizeof(EventQueues));
  EVTmapItemsFromBytes(area + sizeof(EventQueues), sizeof(MapItems));
}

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
  // The text boxes edit only while the input-method control finds the input method open.
  TXTsetImeOpenHook(IMEisOpen);
  GUIimeOpenHook = IMEisOpen;
  // The music's page-state entry carries its file-registry key; SndInit remakes the device on
  // the shell's window.
  SNDmusicKeyHook = FREGfindKeyByBase;
  // The text codes ask the page layer for the current page's flags; a restore loads the
  // shell's cursor again by name.
  TXTcurrentPageFlagsHook = PAGEcurrentFlags;
  PageHooks.ReloadCursor = reloadCursor;
  // The page state keeps the simulation's event queues and town map.
  PageHooks.Events = PageAreaHooks{saveEvents, checkEvents, restoreEvents};
  SNDremakeDeviceHook = remakeSoundDevice;
  // A cell draw holds the lock of the movie slot its source number names.
  DRWmovieLockHook = lockMovie;
  DRWmovieUnlockHook = MOVunlockSlot;
  // The settings switch the shell's display and cursor; the system boxes are the shell's.
  CFGshellHooks = SettingsShellHooks{setDisplayMode, INPloadCursor};
  SYSmessageBoxHook = APPmessageBoxStyled;
  // The menus' keyboard moves the shell's pointer.
  MENUsetMousePosHook = INPsetMousePos;
  // The GUI windows read the pointer again from the system.
  GUIrereadMouseHook = [] {
    MouseState m;
    INPgetMouseState(m);
    Input.MousePos[0] = App.FullScreen ? m.screenX : m.clientX;
    Input.MousePos[1] = App.FullScreen ? m.screenY : m.clientY;
  };
}
