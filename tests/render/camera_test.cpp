// The camera: projection matrices from the viewport and focal length, the yaw-pitch-roll
// rotation, the view built from the pose, and the transforms, against values worked by hand.
#include "render/camera.h"
#include "render_fixture.h"

namespace {

using namespace rtest;

constexpr float kHalfPi = 1.5707964f;

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
};

void expectMatrix(const CamMatrix& m, const float (&want)[4][4], float tolerance) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], want[i][j], tolerance) << "element " << i << ", " << j;
}

TEST_F(CameraTest, StartUpFocalGivesTheStatedProjection) {
  CAMsetFocal(0.25f);  // near 1, far 2000, viewport 800 x 600 as at program start
  const CamMatrix& p = Cameras.CameraProjection;
  EXPECT_FLOAT_EQ(p.m[0][0], 4.0f);
  EXPECT_FLOAT_EQ(p.m[1][1], 5.3333335f);
  EXPECT_FLOAT_EQ(p.m[2][2], 2000.0f / 1999.0f);
  EXPECT_FLOAT_EQ(p.m[3][2], -(2000.0f / 1999.0f));
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_EQ(p.m[3][3], 0.0f);
  EXPECT_EQ(p.m[0][1], 0.0f);
}

TEST_F(CameraTest, ChipPresetViewportAndFocal) {
  solid(SURF_BACK, 800, 600, 0xFF808080);
  CAMsetViewport(0.0f, 0.0f, 1.0f, 1.0f, 5000.0f);
  CAMsetFocal(1.0f);
  const CameraRecord& c = Cameras.Camera;
  const CamMatrix& p = Cameras.CameraProjection;
  EXPECT_FLOAT_EQ(p.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(p.m[1][1], 1.3333334f);
  EXPECT_FLOAT_EQ(p.m[2][2], 5000.0f / 4999.0f);
  EXPECT_FLOAT_EQ(p.m[3][2], -(5000.0f / 4999.0f));
  EXPECT_EQ(c.viewportScaleX, 1.0f);
  EXPECT_FLOAT_EQ(c.viewportScaleY, 1.0f);
  EXPECT_EQ(px(SURF_BACK, 0, 0), 0u);  // the back buffer is cleared
  EXPECT_EQ(px(SURF_BACK, 799, 599), 0u);
}

TEST_F(CameraTest, PartialViewportNarrowsTheProjection) {
  // Focal length 0.5 (program start): fov = 2 atan 0.5, so c = 2; (1, 1) = 2 x 400 / 600.
  CAMsetViewport(0.25f, 0.0f, 0.75f, 1.0f, 2000.0f);
  const CameraRecord& c = Cameras.Camera;
  EXPECT_EQ(c.viewportLeft, 200);
  EXPECT_EQ(c.viewportTop, 0);
  EXPECT_EQ(c.viewportRight, 600);
  EXPECT_EQ(c.viewportBottom, 600);
  EXPECT_EQ(c.viewportOriginX, 200);
  EXPECT_FLOAT_EQ(Cameras.CameraProjection.m[0][0], 2.0f);
  EXPECT_FLOAT_EQ(Cameras.CameraProjection.m[1][1], 1.3333334f);
  EXPECT_FLOAT_EQ(c.viewportScaleX, 0.5f);
  EXPECT_FLOAT_EQ(c.viewportScaleY, 1.0f);
}

TEST_F(CameraTest, BuildProjectionAloneKeepsOriginScaleAndBackBuffer) {
  solid(SURF_BACK, 800, 600, 0xFF808080);
  CAMbuildProjection(0.5f, 0.5f, 1.0f, 1.0f, 3000.0f);
  const CameraRecord& c = Cameras.Camera;
  EXPECT_EQ(c.viewportLeft, 400);
  EXPECT_EQ(c.viewportTop, 300);
  EXPECT_EQ(c.farPlane, 3000.0f);
  EXPECT_EQ(c.viewportOriginX, 0);
  EXPECT_EQ(c.viewportOriginY, 0);
  EXPECT_EQ(c.viewportScaleX, 1.0f);
  EXPECT_EQ(c.viewportScaleY, 1.0f);
  EXPECT_EQ(px(SURF_BACK, 10, 10), 0xFF808080u);
}

// R = Rz(roll) x Rx(pitch) x Ry(yaw) for row vectors: a quarter turn of each sends the unit
// vectors where the three rotations, multiplied out by hand, send them.
TEST_F(CameraTest, RotationIsRollPitchYawForRowVectors) {
  struct Case {
    CamVec4 angles;  // pitch, yaw, roll
    CamVec4 in, out;
  };
  const Case cases[] = {
      {{0, kHalfPi, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}},       // yaw: x to -z
      {{0, kHalfPi, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}},        // yaw: z to x
      {{kHalfPi, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},        // pitch: y to z
      {{0, 0, kHalfPi, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},        // roll: x to y
      {{kHalfPi, kHalfPi, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}},  // pitch then yaw: y to z to x
      {{0, kHalfPi, kHalfPi, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}},  // roll to y, which yaw keeps
      {{0, 0, 0, 0}, {2, 3, 4, 5}, {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    CamMatrix r;
    CAMrotationMatrix(r, c.angles);
    CamVec4 v;
    CAMtransform(v, c.in, r);
    EXPECT_NEAR(v.x, c.out.x, 1e-6f);
    EXPECT_NEAR(v.y, c.out.y, 1e-6f);
    EXPECT_NEAR(v.z, c.out.z, 1e-6f);
    EXPECT_NEAR(v.w, c.out.w, 1e-6f);
  }
}

TEST_F(CameraTest, RotationElementsAtThirtyAndFortyFiveDegrees) {
  // pitch 30, yaw 45 degrees: Rx(30) x Ry(45) multiplied out by hand.
  CamMatrix r;
  CAMrotationMatrix(r, CamVec4{0.5235988f, 0.7853982f, 0.0f, 0.0f});
  const float s = 0.70710678f, h = 0.5f, k = 0.8660254f;
  const float want[4][4] = {
      {s, 0, -s, 0},
      {h * s, k, h * s, 0},
      {k * s, -h, k * s, 0},
      {0, 0, 0, 1},
  };
  expectMatrix(r, want, 1e-6f);
}

TEST_F(CameraTest, TransformInPlaceAndNormalise) {
  CamMatrix m;
  const float rows[4][4] = {{1, 2, 0, 0}, {0, 1, 0, 3}, {0, 0, 2, 0}, {4, 0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = rows[i][j];
  CamVec4 v{1, 1, 1, 1};
  CAMtransform(v, v, m);  // (1+4, 2+1, 2, 3+1)
  EXPECT_EQ(v.x, 5.0f);
  EXPECT_EQ(v.y, 3.0f);
  EXPECT_EQ(v.z, 2.0f);
  EXPECT_EQ(v.w, 4.0f);
  CamVec4 n;
  CAMtransformNormalize(n, CamVec4{1, 0, 0, 0}, m);  // (1, 2, 0, 0) / sqrt 5
  EXPECT_FLOAT_EQ(n.x, 0.4472136f);
  EXPECT_FLOAT_EQ(n.y, 0.8944272f);
  EXPECT_EQ(n.z, 0.0f);
  CAMtransformNormalize(n, CamVec4{0, 0, 0, 0}, m);  // zero stays zero, never NaN
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.w, 0.0f);
}

TEST_F(CameraTest, ViewTakesTheWorldIntoTheCameraBehindTheEye) {
  struct Case {
    CamVec4 eye;
    float distance;
    CamVec4 angles;
    CamVec4 world, camera;
  };
  const Case cases[] = {
      // No turn: the camera stands distance behind the eye along -z.
      {{1, 2, 3, 0}, 5, {0, 0, 0, 0}, {1, 2, 3, 1}, {0, 0, 5, 1}},
      {{1, 2, 3, 0}, 5, {0, 0, 0, 0}, {4, 0, 3, 1}, {3, -2, 5, 1}},
      // A quarter yaw: the camera at (-4, 0, 0) looks along +x; world z is camera -x.
      {{0, 0, 0, 0}, 4, {0, kHalfPi, 0, 0}, {0, 0, 0, 1}, {0, 0, 4, 1}},
      {{0, 0, 0, 0}, 4, {0, kHalfPi, 0, 0}, {2, 1, 3, 1}, {-3, 1, 6, 1}},
      // A quarter pitch: the camera at (0, 4, 0) looks along -y; world z is camera y.
      {{0, 0, 0, 0}, 4, {kHalfPi, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 4, 1}},
  };
  for (const Case& c : cases) {
    CAMbuildView(c.eye, c.distance, c.angles);
    CamVec4 q;
    CAMtransform(q, c.world, Cameras.CameraView);
    EXPECT_NEAR(q.x, c.camera.x, 1e-5f);
    EXPECT_NEAR(q.y, c.camera.y, 1e-5f);
    EXPECT_NEAR(q.z, c.camera.z, 1e-5f);
    EXPECT_EQ(q.w, 1.0f);
  }
  EXPECT_EQ(Cameras.Pose.distance, 4.0f);
  EXPECT_EQ(Cameras.Pose.angles.x, kHalfPi);
}

TEST_F(CameraTest, SetStoresThePoseInPitchYawRollOrder) {
  CAMset(1, 2, 3, 20, 0.5f, 0.25f, 0.125f);
  EXPECT_EQ(Cameras.Pose.eye.z, 3.0f);
  EXPECT_EQ(Cameras.Pose.distance, 20.0f);
  EXPECT_EQ(Cameras.Pose.angles.x, 0.5f);
  EXPECT_EQ(Cameras.Pose.angles.y, 0.25f);
  EXPECT_EQ(Cameras.Pose.angles.z, 0.125f);
}

// The display reopen does not call the camera: its matrices live outside the device, and
// rebuilding them from the kept focal length and pose gives the same bits.
TEST_F(CameraTest, RebuildFromTheKeptValuesChangesNothing) {
  CAMsetViewport(0.1f, 0.2f, 0.9f, 0.7f, 3000.0f);
  CAMsetFocal(0.75f);
  CAMset(1.5f, -2.0f, 7.0f, 11.0f, 0.3f, -1.2f, 2.5f);
  const CameraState kept = Cameras;
  CAMsetFocal(Cameras.Camera.focalLength);
  CAMbuildView(Cameras.Pose.eye, Cameras.Pose.distance, Cameras.Pose.angles);
  EXPECT_EQ(std::memcmp(&kept.CameraProjection, &Cameras.CameraProjection, sizeof(CamMatrix)), 0);
  EXPECT_EQ(std::memcmp(&kept.CameraView, &Cameras.CameraView, sizeof(CamMatrix)), 0);
}

}  // namespace
