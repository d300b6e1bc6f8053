// Surface table and picture loading.
#include "platform/display/surface.h"

// Stand-ins until the surface table lands: no surface is created or loaded.
int DXGLcreateSurf(int32_t, int32_t, int32_t, int32_t) { return 0; }
int DXGLloadSurf(int32_t, const char*, int32_t) { return 0; }
