// The hooks through which a lower layer reaches a higher one, installed in one place.
#include "engine/engine.h"

#include "gamestate/file_registry.h"
#include "gamestate/restore_lists.h"
#include "gamestate/saves.h"
#include "platform/display/copy.h"
#include "platform/display/loader.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"
#include "script/cells.h"
#include "script/flow_blocks.h"
#include "script/interpreter.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/window.h"
#include "text/fonts.h"

namespace {

bool cellExists(int32_t cell) { return SCRcell(cell) != nullptr; }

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

bool processing() { return App.ProcessingEnabled != 0; }

void freeFonts() {
  FNTfreeGlyphSurface();
  FNTdeleteAll();
}

}  // namespace

void ENGinstallHooks() {
  // The kernels draw the surface table's pixels and purge records of cells that are gone.
  BLTengineSurface = DXGLkernelSurface;
  EFPengineCellExists = cellExists;
  // The surface layer notes into the page state's log, keys pictures by the file registry,
  // and puts patterns into cells.
  DXGLsurfOpLogHooks = SurfOpLogHooks{RSTsurfaceIndex, surfOpLogAt};
  DXGLpictureKeyHook = FREGfindKeyByBase;
  DXGLpatternCellHook = patternCell;
  // The script core runs while the shell processes, loads through the saves, builds and frees
  // the fonts as it starts and ends, and shows its errors in the shell's message box.
  SCRprocessingHook = processing;
  SCRpendingLoadHook = SAVrunPendingLoad;
  SCRinitHook = FNTrebuildAll;
  SCRshutdownHook = freeFonts;
  SCRerrorBoxHook = showScriptError;
  SCRrestartClockHook = APPrestartClock;
}
