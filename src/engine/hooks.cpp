// The hooks through which a lower layer reaches a higher one, installed in one place.
#include "engine/engine.h"

#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "render/soft_cursor.h"
#include "shell/app.h"
#include "shell/cursor.h"
#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "text/msg_keys.h"
#include "text/text_hooks.h"

namespace {

CursorHideWords cursorHideWords() { return CursorHideWords{MsgKeys.CursorHideFlag, MsgKeys.MsgHideState}; }

int32_t textOption() { return SAVgetGlobalValue(SAV_VAL_TEXT_OPTION); }

void setSmooth(int32_t value) { SAVsetGlobalValue(SAV_VAL_SMOOTH, value); }

void remakeSoundDevice() { App.SoundAvailable = SNDreinit(App.MainWindow); }

}  // namespace

void ENGinstallHooks() {
  // The software cursor leaves a loaded Windows cursor to the shell and obeys the message
  // windows' hide words.
  DRWsystemCursorHook = INPupdateCursor;
  DRWcursorHideHook = cursorHideWords;
  // Text reads and keeps global data and plays the characters' voices.
  TXTglobalDataHooks = TextGlobalDataHooks{SAVtestGlobalFlag, textOption, setSmooth};
  TXTvoiceHooks = TextVoiceHooks{SNDstopChannel, SNDplayFile};
  // The music's page-state entry carries its file-registry key; SndInit remakes the device on
  // the shell's window.
  SNDmusicKeyHook = FREGfindKeyByBase;
  SNDremakeDeviceHook = remakeSoundDevice;
}
