// Camera and projection: the one viewpoint through which the chips are projected onto the
// screen. Matrices are row by row and used with row vectors (v x M).
#pragma once
#include <cstdint>

struct CamVec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct CamMatrix {
  float m[4][4] = {};
};

struct CameraRecord {
  float focalLength = 0.5f;
  float nearPlane = 1.0f;
  float farPlane = 2000.0f;
  int32_t screenWidth = 800, screenHeight = 600;
  int32_t viewportLeft = 0, viewportTop = 0, viewportRight = 800, viewportBottom = 600;
  float viewportFractions[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float viewportScaleX = 1.0f, viewportScaleY = 1.0f;
  int32_t viewportOriginX = 0, viewportOriginY = 0;
};

// angles: x = pitch about X, y = yaw about Y, z = roll about Z, in radians.
struct CameraPose {
  CamVec4 eye;
  float distance = 0.0f;
  CamVec4 angles;
};

struct CameraState {
  CameraRecord Camera;
  CameraPose Pose;
  CamMatrix CameraProjection;  // all zero until the first rebuild, as at program start
  // World position (pixels) to camera space: translation by -(eye + (0, 0, -distance) R),
  // then the transpose of R.
  CamMatrix CameraView;
  void reset() { *this = CameraState{}; }
};
extern CameraState Cameras;

int CAMsetViewport(float left, float top, float right, float bottom, float farPlane);
int CAMbuildProjection(float left, float top, float right, float bottom, float farPlane);
int CAMsetFocal(float focal);
// Angles as in CameraPose: pitch, yaw, roll.
void CAMset(float eyeX, float eyeY, float eyeZ, float distance, float pitch, float yaw, float roll);
int CAMbuildView(const CamVec4& eye, float distance, const CamVec4& angles);

void CAMperspective(CamMatrix& out, float nearPlane, float farPlane, float fov);
// R = Rz(roll) x Rx(pitch) x Ry(yaw).
void CAMrotationMatrix(CamMatrix& out, const CamVec4& angles);
void CAMclearMatrix(CamMatrix& m);
// out = in x m; out may be in.
void CAMtransform(CamVec4& out, const CamVec4& in, const CamMatrix& m);
// CAMtransform, then all four components divided by the 4-vector's length (zero stays zero).
void CAMtransformNormalize(CamVec4& out, const CamVec4& in, const CamMatrix& m);
