// Camera and projection for chips.
#include "render/camera.h"

// Stand-ins until the camera lands: no projection is kept.
int CAMsetFocal(float) { return 1; }
void CAMset(float, float, float, float, float, float, float) {}
