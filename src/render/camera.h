// Camera and projection for chips.
#pragma once

int CAMsetFocal(float focal);
void CAMset(float eyeX, float eyeY, float eyeZ, float distance, float yaw, float pitch, float roll);
