// The neighbouring services that start-up, the frame step and shutdown call.
#include "shell/services.h"

#include "gamestate/global_data.h"
#include "gamestate/gui.h"
#include "gamestate/popup.h"
#include "gamestate/saves.h"
#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "platform/files/archive.h"
#include "platform/files/scrambler.h"
#include "render/camera.h"
#include "render/chips.h"
#include "render/compositor.h"
#include "render/kernels/kernels.h"
#include "script/interpreter.h"
#include "script/math.h"
#include "shell/desktop.h"
#include "shell/ime.h"
#include "shell/input.h"
#include "sound/dsl.h"
#include "sound/movie.h"
#include "sound/ogg_stream.h"
#include "sound/sound.h"
#include "sound/system_voice.h"

namespace {
// Designated initialisers must follow the order in which AppServices declares its members, so a
// service added or moved there has to take the same place here. A member left out still compiles
// but holds a null pointer, and the first call through it would crash. Each function must match
// its pointer's signature exactly, so a changed parameter or return type stops the build at this
// table.
constexpr AppServices kEngineServices{
    // start-up
    .FPKopen = FPKopen,
    .SCMsetKeyMode = SCMsetKeyMode,
    .SCMderiveKey = SCMderiveKey,
    .SCMsetTrailerKeyMode = SCMsetTrailerKeyMode,
    .SAVloadGlobalSave = SAVloadGlobalSave,
    .APPdesktopInit = APPdesktopInit,
    .APPsaveDesktop = APPsaveDesktop,
    .DSLcreate = DSLcreate,
    .OGSinit = OGSinit,
    .DXGLopen = DXGLopen,
    .CAMsetFocal = CAMsetFocal,
    .CAMset = CAMset,
    .BLTinitKernels = BLTinitKernels,
    .INPinit = INPinit,
    .MOVinit = MOVinit,
    .IMEattach = IMEattach,
    .SCRinit = SCRinit,
    .SCRstartMain = SCRstartMain,
    .MTHseedRandom = MTHseedRandom,
    .MTHmtSeedTime = MTHmtSeedTime,
    .DXGLloadSurf = DXGLloadSurf,
    .DXGLcreateSurf = DXGLcreateSurf,
    .SNDloadFile = SNDloadFile,
    .INPprimeKeyStates = INPprimeKeyStates,
    // shutdown
    .SAVrefreshThumbnail = SAVrefreshThumbnail,
    .SAVpushSnapshot = SAVpushSnapshot,
    .SNDplaySystemVoice = SNDplaySystemVoice,
    .SCRshutdown = SCRshutdown,
    .IMEdetach = IMEdetach,
    .MOVshutdown = MOVshutdown,
    .DXGLclose = DXGLclose,
    .SNDisSystemVoicePlaying = SNDisSystemVoicePlaying,
    .OGSshutdown = OGSshutdown,
    .DSLrelease = DSLrelease,
    .INPshutdown = INPshutdown,
    // clean-up
    .FPKcloseAll = FPKcloseAll,
    .APPrestoreDesktop = APPrestoreDesktop,
    .APPdesktopShutdown = APPdesktopShutdown,
    // frame step
    .IMEsync = IMEsync,
    .INPclearButtons = INPclearButtons,
    .INPupdate = INPupdate,
    .APPrestoreDisplay = APPrestoreDisplay,
    .POPupdate = POPupdate,
    .SCRrunFrame = SCRrunFrame,
    .GUIupdate = GUIupdate,
    .CHPupdateAll = CHPupdateAll,
    .DRWcollectCells = DRWcollectCells,
    .DRWsortCells = DRWsortCells,
    .MOVpollEvents = MOVpollEvents,
    .DRWdrawLayer = DRWdrawLayer,
    .DRWdrawOverlays = DRWdrawOverlays,
    .DRWdrawCursors = DRWdrawCursors,
    .DRWclearChanged = DRWclearChanged,
    .DXGLpresent = DXGLpresent,
};
}  // namespace

// A writable copy, so replacing an entry leaves the constants above intact. Its initialiser is a
// constant expression, so the pointers are in place before dynamic initialisation of other globals
// begins.
AppServices Services = kEngineServices;

void APPresetServices() { Services = kEngineServices; }
