// Surface table and picture loading.
#pragma once
#include <cstdint>

enum : int32_t {
  SURF_WORK = 997,
  SURF_CURSOR = 998,
  SURF_CURSOR_UNDER = 999,
  SURF_PRIMARY = 1000,
  SURF_BACK = 1001,
  SURF_BACK_OTHER = 1002,
  SURF_BRIDGE = 1003,
};

int DXGLcreateSurf(int32_t surface, int32_t width, int32_t height, int32_t kind);
int DXGLloadSurf(int32_t surface, const char* file, int32_t flags);
