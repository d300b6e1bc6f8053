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

namespace {
constexpr AppServices kEngineServices{
    FPKopen, SCMsetKeyMode, SCMderiveKey, SCMsetTrailerKeyMode, SAVloadGlobalSave, APPdesktopInit,
    APPsaveDesktop, DSLcreate, OGSinit, DXGLopen, CAMsetFocal, CAMset, BLTinitKernels, INPinit, MOVinit,
    IMEattach, SCRinit, SCRstartMain, MTHseedRandom, MTHmtSeedTime, DXGLloadSurf, DXGLcreateSurf,
    SNDloadFile, INPprimeKeyStates,
    SAVrefreshThumbnail, SAVpushSnapshot, SNDplaySystemVoice, SCRshutdown, IMEdetach, MOVshutdown,
    DXGLclose, SNDisSystemVoicePlaying, OGSshutdown, DSLrelease, INPshutdown,
    FPKcloseAll, APPrestoreDesktop, APPdesktopShutdown,
    IMEsync, INPclearButtons, INPupdate, APPrestoreDisplay, POPupdate, SCRrunFrame, GUIupdate,
    CHPupdateAll, DRWcollectCells, DRWsortCells, MOVpollEvents, DRWdrawLayer, DRWdrawOverlays,
    DRWdrawCursors, DRWclearChanged, DXGLpresent,
};
}  // namespace

AppServices Services = kEngineServices;

void APPresetServices() { Services = kEngineServices; }
