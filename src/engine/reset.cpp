// Every engine global back to its start state, from the top layer down.
#include <utility>

#include "engine/engine.h"
#include "gamestate/app_info.h"
#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "gamestate/history.h"
#include "gamestate/saves.h"
#include "gamestate/page_index.h"
#include "render/kernels/table_slots.h"
#include "text/page_read.h"
#include "gamestate/backlog.h"
#include "gamestate/gui.h"
#include "gamestate/popup.h"
#include "gamestate/restore_lists.h"
#include "gamestate/settings.h"
#include "gamestate/cell_menu.h"
#include "gamestate/mwbt.h"
#include "gamestate/page_end.h"
#include "sound/system_voice.h"
#include "text/voice_settings.h"
#include "host/clock.h"
#include "host/diag.h"
#include "host/input.h"
#include "host/window.h"
#include "platform/display/display.h"
#include "platform/display/loader.h"
#include "platform/display/surface.h"
#include "platform/files/archive.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"
#include "render/cell_patterns.h"
#include "render/camera.h"
#include "render/chips.h"
#include "render/clip_rects.h"
#include "render/image_utils.h"
#include "render/screen_commands.h"
#include "render/compositor.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"
#include "render/soft_cursor.h"
#include "render/surface_commands.h"
#include "script/cells.h"
#include "script/compiler.h"
#include "script/engine_flags.h"
#include "script/flow_blocks.h"
#include "script/frame_state.h"
#include "script/input_state.h"
#include "script/instruction.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/math.h"
#include "script/register_file.h"
#include "script/slots.h"
#include "shell/app.h"
#include "shell/cursor.h"
#include "shell/desktop.h"
#include "host/ime.h"
#include "shell/ime.h"
#include "text/text_boxes.h"
#include "shell/input_commands.h"
#include "shell/services.h"
#include "shell/window.h"
#include "simulation/actions.h"
#include "simulation/calendar.h"
#include "simulation/event_queues.h"
#include "simulation/event_tables.h"
#include "simulation/town_map.h"
#include "sound/dsl.h"
#include "sound/mixer.h"
#include "sound/movie.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_stream.h"
#include "sound/sound.h"
#include "sound/sound_io.h"
#include "text/characters.h"
#include "text/font_ctrl.h"
#include "text/fonts.h"
#include "text/msg_commands.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"
#include "text/settings.h"

namespace {

// The box hook has no reset of its own; its value before any code ran is the start state.
const ScriptErrorBox kStartErrorBox = SCRerrorBoxHook;

// The threads first: the sound and loader threads read the file services and write the
// tables reset below.
void stopThreadsAndDevices() {
  MOVshutdown();
  OGSshutdown();
  // The streams are shut down before the decoders are destroyed, since a running stream still
  // decodes through them.
  OGSdestroyAllDecoders();
  DSLresetState();
  MIXreset();
  Loader.reset();
  // Closed here because resetDisplay later clears the Open mark; after that nothing would tell
  // that a device still needs closing.
  if (Display.Open) DXGLclose();
  // Goes before resetShell clears Cursor: the loaded Windows cursor has to be let go while it is
  // still known.
  INPdropCursor();
}

// App forgets its window handle here while the host window stays open, so a caller that goes on
// with the same window sets App.MainWindow again.
void resetShell() {
  APPresetServices();
  App.reset();
  Window.reset();
  Desktop.reset();
  Ime.reset();
  TextBoxes.reset();
  ImeControl.reset();
  HOSTimeReset();
  GuiInput.reset();
  Cursor.reset();
}

void resetSimulation() {
  Calendar.reset();
  EventTables.reset();
  EventQueue.reset();
  TownMap.reset();
  Actions.reset();
}

void resetGameState() {
  GlobalData.reset();
  SaveNames.reset();
  AppInfo.reset();
  FileRegistry.reset();
  RestoreLists.reset();
  SurfOpLog.reset();
  PageIndex.reset();
  PageWords.reset();
  // Drops the cursor reload and the event area functions; the ENGinstallHooks call at the end of
  // ENGreset restores them.
  PageHooks.reset();
  PAGEresetBlock();
  History.reset();
  Saves.reset();
  PageReadFlag = 0;
  PAGEresetScriptAccess();
  Popup.reset();
  Backlog.reset();
  Gui.reset();
  Settings.reset();
  CellMenus.reset();
  Mwbt.reset();
  VoiceSettings.reset();
}

// Relies on stopThreadsAndDevices having ended the sound threads, as the tables are overwritten
// without a lock. State that is assigned a freshly built value gets its fields' initial values
// that way.
void resetSound() {
  Sound.reset();
  SystemVoices.reset();
  StreamChannels = StreamChannelState{};
  OggHost = OggHostState{};
  MovieReleasing = 0;
  SNDresetIo();
}

void resetText() {
  Text.reset();
  Glyphs.reset();
  Characters.reset();
  MsgKeys.reset();
  MsgHide.reset();
  TextSettings.reset();
  // Fonts.reset would throw the face list away with the rest, so the list is moved out first and
  // moved back after; the moves hand over its storage without copying an entry.
  std::vector<FontFaceEntry> faces = std::move(Fonts.FaceList);
  Fonts.reset();
  Fonts.FaceList = std::move(faces);
}

// The display device is already closed when this runs, so a reset added here must not draw or
// count on an open device.
void resetRender() {
  Compositor.reset();
  ClipRects.reset();
  SurfaceNames.reset();
  SoftCursors.reset();
  PatternBuild.reset();
  ImageUtils.reset();
  Screen.reset();
  Chips.reset();
  Cameras.reset();
}

void resetScript() {
  Interp.reset();
  EvalStack.reset();
  Compiler.reset();
  ScriptSlots.reset();
  Cells.reset();
  MacroTable = MacroHash{};
  SwitchValue = 0;
  // Undoes a box function that a test or tool put in. ENGinstallHooks then sets the shell's
  // message box, so a caller that wants its own sets it after ENGreset.
  SCRerrorBoxHook = kStartErrorBox;
  Math.reset();
  Registers.reset();
  Engine.reset();
  Frame.reset();
  Input.reset();
}

void resetDisplay() {
  Display.reset();
  Surfaces.reset();
  DXGLresetPictureFiles();
}

void resetKernels() {
  Kernels.reset();
  EffectRecords.reset();
  TableSlots.reset();
}

void resetFiles() {
  FileLayer.reset();
  ArchiveTable.reset();
  Scrambler.reset();
  FILfound() = FoundState{};
}

void resetHost() {
  HOSTinputReset();
  // Messages still queued, such as a close request from the last run, would otherwise reach the
  // next one.
  HOSTclearMessages();
  HOSTuseRealClock();
  // A line printed before is printed again: what a run reports must not depend on the last.
  DIAGforget();
}

}  // namespace

// Higher layers go first, so their resets still find the lower tables in place. A new global
// belongs in the function of its layer. Commands are not registered here, so ENGsetUp must still
// run once in the process.
void ENGreset() {
  stopThreadsAndDevices();
  resetShell();
  resetSimulation();
  resetGameState();
  resetSound();
  resetText();
  resetRender();
  resetScript();
  resetDisplay();
  resetKernels();
  resetFiles();
  resetHost();
  // A reset state may hold a hook that set-up installs; put them all back.
  ENGinstallHooks();
}
