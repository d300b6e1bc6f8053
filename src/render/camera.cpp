// Camera and projection: viewport, focal length, pose, and the float math that stands in for
// the platform's rotation, 4-vector transform and normalisation.
#include "render/camera.h"

#include <cmath>

#include "platform/display/pattern.h"
#include "platform/display/surface.h"

// Keeps the one camera and turns its settings into a projection matrix and a view matrix. Viewport
// and focal length changes store their inputs in Cameras.Camera and rebuild CameraProjection; pose
// changes go through CAMbuildView, which stores the pose and rebuilds CameraView. The two matrices
// are independent, so changing one side leaves the other as it was.
CameraState Cameras;

namespace {

float& at(CamVec4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }

// The projection from the focal length and the pixel viewport as they stand.
void rebuildProjection() {
  const CameraRecord& c = Cameras.Camera;
  // CAMperspective takes the cotangent of half this angle, which comes back to nearPlane /
  // focalLength: the defaults 0.5 and 1 give 2.
  const float fov = 2.0f * std::atan(c.focalLength / c.nearPlane);
  CAMperspective(Cameras.CameraProjection, c.nearPlane, c.farPlane, fov);
}

}  // namespace

int CAMsetViewport(float left, float top, float right, float bottom, float farPlane) {
  // Must come first: it computes the pixel viewport that the origin and scales below are read
  // from.
  CAMbuildProjection(left, top, right, bottom, farPlane);
  DXGLfillRect(SURF_BACK, nullptr, 0);
  CameraRecord& c = Cameras.Camera;
  c.viewportOriginX = c.viewportLeft;
  c.viewportOriginY = c.viewportTop;
  // The factors are 1/800 and 1/600, so the scales are relative to an 800x600 screen: a viewport
  // 400 pixels wide gives 0.5.
  c.viewportScaleX = float(c.viewportRight - c.viewportLeft) * 0.00125f;
  c.viewportScaleY = float(c.viewportBottom - c.viewportTop) * 0.0016666667f;
  return 1;
}

int CAMbuildProjection(float left, float top, float right, float bottom, float farPlane) {
  CameraRecord& c = Cameras.Camera;
  c.viewportFractions[0] = left;
  c.viewportFractions[1] = top;
  c.viewportFractions[2] = right;
  c.viewportFractions[3] = bottom;
  c.farPlane = farPlane;
  // Fractions come from code, not scripts: they stay well inside the int range.
  c.viewportLeft = int32_t(float(c.screenWidth) * left);
  c.viewportTop = int32_t(float(c.screenHeight) * top);
  c.viewportRight = int32_t(float(c.screenWidth) * right);
  c.viewportBottom = int32_t(float(c.screenHeight) * bottom);
  rebuildProjection();
  return 1;
}

int CAMsetFocal(float focal) {
  Cameras.Camera.focalLength = focal;
  rebuildProjection();
  return 1;
}

void CAMset(float eyeX, float eyeY, float eyeZ, float distance, float pitch, float yaw, float roll) {
  CameraPose& p = Cameras.Pose;
  p.eye.x = eyeX;
  p.eye.y = eyeY;
  p.eye.z = eyeZ;
  p.distance = distance;
  p.angles.x = pitch;
  p.angles.y = yaw;
  p.angles.z = roll;
  CAMbuildView(p.eye, p.distance, p.angles);
}

int CAMbuildView(const CamVec4& eye, float distance, const CamVec4& angles) {
  CameraPose& p = Cameras.Pose;
  p.eye = eye;
  p.distance = distance;
  p.angles = angles;

  CamMatrix r;
  CAMrotationMatrix(r, p.angles);
  // The camera sits distance behind the eye point along its own z axis. With zero angles, eye
  // (400, 300, 0) and distance 1000, from is (400, 300, -1000) and the eye point lands at (0, 0,
  // 1000) in camera space.
  CamVec4 back{0.0f, 0.0f, -p.distance, 0.0f};
  CAMtransform(back, back, r);
  const float from[3] = {p.eye.x + back.x, p.eye.y + back.y, p.eye.z + back.z};

  // The inverse of a rotation is its transpose; the translation row is -from x R^T.
  CamMatrix& v = Cameras.CameraView;
  CAMclearMatrix(v);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v.m[i][j] = r.m[j][i];
  // Reads the transposed rotation just written to v, so it has to follow that loop.
  for (int j = 0; j < 3; ++j) v.m[3][j] = -(from[0] * v.m[0][j] + from[1] * v.m[1][j] + from[2] * v.m[2][j]);
  v.m[3][3] = 1.0f;
  return 1;
}

void CAMperspective(CamMatrix& out, float nearPlane, float farPlane, float fov) {
  const CameraRecord& c = Cameras.Camera;
  const float w = float(c.viewportRight - c.viewportLeft);
  const float h = float(c.viewportBottom - c.viewportTop);
  const float half = fov / 2.0f;
  const float cot = std::cos(half) / std::sin(half);
  CAMclearMatrix(out);
  out.m[0][0] = cot;
  // The w / h factor keeps pixels square: with cot 2 and 800x600, x is scaled by 2 and y by about
  // 2.67. The height must not be 0.
  out.m[1][1] = cot * w / h;
  // Together with m[3][2] this maps depth to 0 at nearPlane and 1 at farPlane after division by w,
  // which m[2][3] sets to the camera-space z. The two planes must differ.
  out.m[2][2] = farPlane / (farPlane - nearPlane);
  out.m[2][3] = 1.0f;
  out.m[3][2] = -nearPlane * farPlane / (farPlane - nearPlane);
}

void CAMrotationMatrix(CamMatrix& out, const CamVec4& angles) {
  const float sp = std::sin(angles.x), cp = std::cos(angles.x);
  const float sy = std::sin(angles.y), cy = std::cos(angles.y);
  const float sr = std::sin(angles.z), cr = std::cos(angles.z);
  CAMclearMatrix(out);
  // The rows are the images of the x, y and z axes: a yaw of a quarter turn alone sends (0, 0, 1)
  // to (1, 0, 0). They stay orthonormal, which CAMbuildView needs to use the transpose as the
  // inverse.
  out.m[0][0] = cr * cy + sr * sp * sy;
  out.m[0][1] = sr * cp;
  out.m[0][2] = sr * sp * cy - cr * sy;
  out.m[1][0] = cr * sp * sy - sr * cy;
  out.m[1][1] = cr * cp;
  out.m[1][2] = sr * sy + cr * sp * cy;
  out.m[2][0] = cp * sy;
  out.m[2][1] = -sp;
  out.m[2][2] = cp * cy;
  out.m[3][3] = 1.0f;
}

void CAMclearMatrix(CamMatrix& m) { m = CamMatrix{}; }

void CAMtransform(CamVec4& out, const CamVec4& in, const CamMatrix& m) {
  // The copy is what allows out and in to be the same vector; without it the later components
  // would read results already overwritten.
  const CamVec4 v = in;
  for (int j = 0; j < 4; ++j)
    at(out, j) = m.m[0][j] * v.x + m.m[1][j] * v.y + m.m[2][j] * v.z + m.m[3][j] * v.w;
}

void CAMtransformNormalize(CamVec4& out, const CamVec4& in, const CamMatrix& m) {
  CAMtransform(out, in, m);
  // w counts towards the length, so this is no perspective divide: (3, 4, 0, 12) is divided by 13.
  const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w);
  if (length == 0.0f) {
    out = CamVec4{};
    return;
  }
  for (int j = 0; j < 4; ++j) at(out, j) /= length;
}
