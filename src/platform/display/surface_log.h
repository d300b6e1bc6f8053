// The surface log's record, and the way the surface layer reaches the log: the page state
// that keeps it lies above, and installs the hooks at start-up.
#pragma once
#include <cstdint>

enum : int32_t { SURF_OP_RECORDS = 4 };

// One recorded surface operation: six words whose meaning the surface layer gives.
struct SurfOpRecord {
  uint32_t Words[6];
};
static_assert(sizeof(SurfOpRecord) == 24, "SurfOpRecord keeps its stored layout");

// One registered surface's notes in the page state's surface log.
struct SurfOpLogView {
  int32_t& count;
  uint32_t (&keys)[SURF_OP_RECORDS];
  SurfOpRecord (&records)[SURF_OP_RECORDS];
};

// Unset, no surface counts as registered and nothing is noted.
struct SurfOpLogHooks {
  int32_t (*position)(int32_t surface) = nullptr;  // registered-surface position, or -1
  SurfOpLogView (*at)(int32_t position) = nullptr;
};
extern SurfOpLogHooks DXGLsurfOpLogHooks;
