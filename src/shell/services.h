// The neighbouring services that start-up, the frame step and shutdown call, as one table,
// so that a test can put recording stand-ins in their place and watch the order of calls.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "host/window.h"

struct AppServices {
  // start-up
  int32_t (*FPKopen)(const char* path, int32_t firstRow);
  int32_t (*SCMsetKeyMode)(int32_t mode);
  void (*SCMderiveKey)(uint32_t value);
  int32_t (*SCMsetTrailerKeyMode)(int32_t mode);
  int (*SAVloadGlobalSave)();
  void (*APPdesktopInit)();
  int (*APPsaveDesktop)();
  int (*DSLcreate)(HostWindow window, uint32_t flags);
  int (*OGSinit)(HostWindow window);
  int (*DXGLopen)(HostWindow window, int width, int height, int bpp, uint32_t flags);
  int (*CAMsetFocal)(float focal);
  void (*CAMset)(float ex, float ey, float ez, float distance, float pitch, float yaw, float roll);
  int (*BLTinitKernels)();
  int (*INPinit)(HostWindow window);
  void (*MOVinit)();
  int (*IMEattach)(HostWindow window);
  void (*SCRinit)();
  int (*SCRstartMain)(const char* name);
  void (*MTHseedRandom)();
  void (*MTHmtSeedTime)();
  int (*DXGLloadSurf)(int32_t surface, const char* file, int32_t flags);
  int (*DXGLcreateSurf)(int32_t surface, int32_t width, int32_t height, int32_t kind);
  int (*SNDloadFile)(const char* name, int channel);
  void (*INPprimeKeyStates)();
  // shutdown
  int (*SAVrefreshThumbnail)();
  int (*SAVpushSnapshot)();
  int (*SNDplaySystemVoice)(int channel, int set, int selector);
  void (*SCRshutdown)();
  int (*IMEdetach)();
  void (*MOVshutdown)();
  int (*DXGLclose)();
  int (*SNDisSystemVoicePlaying)(int channel);
  void (*OGSshutdown)();
  void (*DSLrelease)();
  void (*INPshutdown)();
  // clean-up
  void (*FPKcloseAll)();
  int (*APPrestoreDesktop)();
  void (*APPdesktopShutdown)();
  // frame step
  int (*IMEsync)();
  void (*INPclearButtons)(int current, int raw);
  void (*INPupdate)();
  void (*APPrestoreDisplay)();
  uint32_t (*POPupdate)();
  int (*SCRrunFrame)();
  void (*GUIupdate)();
  int (*CHPupdateAll)();
  void (*DRWcollectCells)();
  void (*DRWsortCells)();
  int (*MOVpollEvents)();
  int (*DRWdrawLayer)();
  int (*DRWdrawOverlays)(uint32_t flags);
  int (*DRWdrawCursors)(uint32_t flags);
  void (*DRWclearChanged)();
  int (*DXGLpresent)(int backBufferIndex, const Rect* rects, int count);
};

extern AppServices Services;
// Puts the engine's own services back into the table.
void APPresetServices();
