// Mesh tables. Point arithmetic is 32-bit and wraps; each coordinate keeps the low 16 bits of
// its result. None of the commands has the replay guard (tables are not part of the page state).
#include "render/mesh_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/diag.h"
#include "host/divide.h"
#include "render/kernels/table_slots.h"
#include "script/command_api.h"
#include "script/math.h"

namespace {

// Fills and edits grids of 16-bit displacement vectors held in table slots, with grid points 16
// pixels apart. Allocation comes first; the other operations find the mesh through meshOf and
// refuse when there is none. TBLmeshAuto walks the rows and, within each, the columns. The modes
// that work about a centre turn the grid position into an offset, an angle and a distance, then
// derive the vector from those. Angles run 65536 to the turn and trig values are scaled by 65536,
// so a product shifted right by 16 is in pixels again.
int32_t mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t shl(int32_t a, int n) { return int32_t(uint32_t(a) << n); }
// The vector of length r (whole pixels) at angle a, each coordinate (trig x r) >> 16.
MeshPoint polar(int32_t a, int32_t r) {
  // The product fits 32 bits for r from -32768 to 32767; at 32768 a cosine of 65536 wraps and the
  // vector flips. A quarter turn (16384) with r = 100 gives (0, 100).
  return MeshPoint{int16_t(mul(MTHcos16(a), r) >> 16), int16_t(mul(MTHsin16(a), r) >> 16)};
}
MeshPoint point(int32_t x, int32_t y) { return MeshPoint{int16_t(x), int16_t(y)}; }
// A corner that samples its own position turned by phi about the centre, at radius r.
MeshPoint turned(int32_t phi, int32_t r, int32_t dx, int32_t dy) {
  // A displacement is the sampled position less the point's own, so its own angle and distance
  // give a vector near zero, apart from rounding.
  return point(sub(mul(MTHcos16(phi), r) >> 16, dx), sub(mul(MTHsin16(phi), r) >> 16, dy));
}

struct Centred {
  int32_t dx, dy, theta, d;
};
Centred about(int32_t column, int32_t row, const int32_t* o) {
  Centred c{sub(shl(column, 4), o[0]), sub(shl(row, 4), o[1]), 0, 0};
  int32_t length = 0;
  MTHangleDist(&c.theta, &length, c.dx, c.dy);
  c.d = length >> 8;
  return c;
}

// o[k] is operand o(k + 3).
MeshPoint ripple(const Centred& c, const int32_t* o) {
  const int32_t phase = o[2], amplitude = o[3], wavelength = o[4], fadeFrom = o[5], fadeTo = o[6], dir = o[7];
  int32_t m = amplitude;
  // Between fadeFrom and fadeTo the amplitude falls along a quarter cosine. With 100 and 300,
  // distance 200 gives (100 << 14) / 200 = 8192, an eighth of a turn, leaving about 0.71 of it. A
  // fadeFrom of 0 or less turns the fade off.
  if (fadeFrom > 0) {
    if (c.d > fadeTo) m = 0;
    else if (fadeTo > fadeFrom && c.d > fadeFrom)
      m = mul(MTHcos16(HOSTdivide(shl(c.d - fadeFrom, 14), fadeTo - fadeFrom)), m) >> 16;
  }
  // Taking the remainder before the shift keeps large distances from overflowing it. Distance 50
  // with wavelength 40 leaves 10, which becomes 16384, a quarter turn: no displacement when phase
  // is 0.
  const int32_t w =
      mul(MTHcos16(add(HOSTdivide(shl(HOSTremainder(c.d, wavelength), 16), wavelength), phase)), m) >> 16;
  // A negative dir makes the wave radial. A negative w points the vector the opposite way.
  return polar(dir >= 0 ? dir : c.theta, w);
}

MeshPoint twirl(const Centred& c, const int32_t* o) {
  const int32_t base = o[2], radius = o[3], extra = o[4];
  int32_t phi = add(c.theta, extra);
  // Inside radius the extra turn grows from none at the centre to all of it at the rim, and it
  // stays whole beyond. With radius 200, distance 100 gives angle 8192 and about 0.71 of extra.
  if (c.d <= radius) phi = add(c.theta, mul(MTHcos16(HOSTdivide(shl(sub(radius, c.d), 14), radius)), extra) >> 16);
  return turned(add(phi, base), c.d, c.dx, c.dy);
}

// theta less (r0 - r) x turn / r0, the product in 64 bits, kept to 16 bits.
int32_t pulled(int32_t theta, int32_t r0, int32_t r, int32_t turn) {
  // The turn is whole at r = 0, gone at r = r0 and reversed beyond it. With r0 200, r 50 and turn
  // 8192 the quotient is 6144. r0 must not be zero; swirl returns before that can happen.
  const int64_t q = int64_t(sub(r0, r)) * turn / r0;
  return int32_t((uint32_t(theta) - uint32_t(uint64_t(q))) & 0xFFFFu);
}

MeshPoint swirl(const Centred& c, const int32_t* o) {
  const int32_t turn = o[2], radius = o[3], pull = o[4];
  if (radius <= 0) return MeshPoint{};
  const int32_t k = sub(shl(pull, 1), radius);
  // This precedes the distance test, so a pull of at most half the radius gives the whole mesh
  // this vector, points outside the radius included. It also leaves k above zero for the division
  // below.
  if (radius >= pull && k <= 0) return point(-4096, -4096);
  if (c.d >= radius) return MeshPoint{};
  if (radius < pull) return turned(pulled(c.theta, radius, c.d, turn), c.d, c.dx, c.dy);
  // Distances are stretched by pull / k. With radius 200 and pull 150, k is 100 and distance 100
  // samples at 150; with pull equal to radius nothing is stretched. The angle uses d2 before the
  // limit of 2048 is applied.
  const int32_t d2 = HOSTdivide(mul(std::min(c.d, shl(k, 1)), pull), k);
  return turned(pulled(c.theta, radius, d2, turn), std::min(d2, 2048), c.dx, c.dy);
}

struct Plane {
  double f, su, sv, ox, oy, oz;
  double u[3], v[3];
  explicit Plane(const int32_t* o) {
    double cs[3], sn[3];
    for (int n = 0; n < 3; ++n) {
      cs[n] = MTHcos16(o[9 + n]) / 65536.0;
      sn[n] = MTHsin16(o[9 + n]) / 65536.0;
    }
    const double c12 = cs[0], c13 = cs[1], c14 = cs[2], s12 = sn[0], s13 = sn[1], s14 = sn[2];
    f = o[3];
    ox = o[4];
    oy = o[5];
    oz = o[6];
    su = o[7] / 65536.0;
    sv = o[8] / 65536.0;
    u[0] = c13 * c14 + s13 * s12 * s14;
    u[1] = c12 * s14;
    u[2] = c13 * s12 * s14 - s13 * c14;
    v[0] = s13 * s12 * c14 - c13 * s14;
    v[1] = c12 * c14;
    v[2] = s13 * s14 + c13 * s12 * c14;
  }
  // Inverts the projection dx = f X / (Z + f), and the same for dy with Y, where (X, Y, Z) is pu
  // su u + pv sv v + (ox, oy, oz). That gives two linear equations, solved by Cramer's rule. With
  // no rotation, unit scales, ox = 0 and f = oz = 256, dx = 10 gives pu = 20, so the vector's x is
  // 10.
  MeshPoint at(const Centred& c) const {
    const double dx = c.dx, dy = c.dy;
    const double a11 = su * (f * u[0] - dx * u[2]), a12 = sv * (f * v[0] - dx * v[2]);
    const double a21 = su * (f * u[1] - dy * u[2]), a22 = sv * (f * v[1] - dy * v[2]);
    const double b1 = dx * (oz + f) - f * ox, b2 = dy * (oz + f) - f * oy;
    const double det = a11 * a22 - a12 * a21;
    double pu = 16384, pv = 16384;
    // A zero determinant has no single solution, so both coordinates keep the far value.
    if (det != 0) {
      pu = (b1 * a22 - a12 * b2) / det;
      pv = (a11 * b2 - b1 * a21) / det;
    }
    // A negative Z + f puts the solution behind the viewpoint; each coordinate then goes to the
    // limit of the opposite sign.
    if (su * pu * u[2] + sv * pv * v[2] + oz + f < 0) {
      pu = pu < 0 ? 16384 : -16384;
      pv = pv < 0 ? 16384 : -16384;
    }
    // A NaN (from infinite operands) compares false everywhere and is taken as 0.
    auto limit = [](double w) { return w >= -16384 && w <= 16384 ? int32_t(w) : (w < 0 ? -16384 : w > 0 ? 16384 : 0); };
    return point(limit(pu - dx), limit(pv - dy));
  }
};

bool meshOf(int32_t slot, MeshView& mesh, const char* what) {
  if (BLTmeshView(slot, mesh)) return true;
  DIAGreport("render", "%s refused: table slot %d holds no mesh", what, slot);
  return false;
}

}  // namespace

uint8_t* TBLallocMesh(int32_t slot, int32_t width, int32_t height) {
  // The product needs 64 bits, as 65535 x 65535 overflows 32. 65535 x 64 points pass and 65535 x
  // 65 do not. The limit also keeps the byte count below within an int.
  if (!TBLslot(slot) || width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF ||
      int64_t(width) * height > MESH_MAX_POINTS) {
    DIAGreport("render", "mesh of %dx%d points refused for table slot %d", width, height, slot);
    return nullptr;
  }
  uint8_t* block = TBLallocSlot(slot, uint32_t(MESH_HEADER_BYTES + 4 * width * height));
  if (!block) return nullptr;
  const uint16_t size[2] = {uint16_t(width), uint16_t(height)};
  std::memcpy(block, size, sizeof size);
  return block;
}

const MeshPoint* TBLsetMeshPoint(int32_t slot, int32_t column, int32_t row, int32_t mode, int32_t x, int32_t y,
                                 int32_t angle, int32_t radius) {
  MeshView mesh;
  if (!meshOf(slot, mesh, "mesh point")) return nullptr;
  if (column < 0 || column >= mesh.width || row < 0 || row >= mesh.height) {
    DIAGreport("render", "mesh point (%d, %d) lies outside the %dx%d mesh of table slot %d", column, row, mesh.width,
               mesh.height, slot);
    return nullptr;
  }
  MeshPoint& p = mesh.at(column, row);
  // Mode 32 turns (x, y) into angle and length, adds the operands and goes on as mode 16. The
  // factor is 65536 / (2 pi), radians to angle units: (30, 40) becomes angle 9672 and length 50.
  if (mode == 32) {
    angle = add(angle, int32_t(std::atan2(double(y), double(x)) * 10430.37806021874));
    radius = add(radius, int32_t(int64_t(std::sqrt(double(x) * x + double(y) * y))));
    mode = 16;
  }
  p = mode == 16 ? polar(angle, radius) : point(x, y);
  return &p;
}

bool TBLmeshAuto(int32_t slot, int32_t mode, const int32_t o[MESH_AUTO_OPERANDS]) {
  MeshView mesh;
  if (!meshOf(slot, mesh, "PDiv16Auto")) return false;
  const Plane plane(o);
  // o[k] is operand o(k + 3); each mode names its own.
  const int32_t wobbleA = o[2], wobbleR = o[3], wobbleStep = o[4], wobbleRowStep = o[5], wobbleB = o[6],
                wobbleBStep = o[7];
  // Keeps 8 fraction bits, which the shift by 24 in mode 20 removes together with the cosine's 16.
  // With o[2] a quarter turn and o[4] = 10 this is -2560, so the wave's crest at angle 0 gives x =
  // -10.
  const int32_t waveA = -(mul(MTHsin16(o[2]), o[4]) >> 8);
  for (int32_t r = 0; r < mesh.height; ++r) {
    int32_t h = add(wobbleA, mul(r, wobbleRowStep));
    const int32_t b = add(wobbleB, mul(r, wobbleBStep));
    // The cosine is raised to 0..131072, so the radius swings between 0 and wobbleR: for 100 it is
    // 100 at b = 0 and 50 at a quarter turn.
    const int32_t ringR = mul(MTHcos16(b) + 65536, wobbleR) / 131072;
    for (int32_t c = 0; c < mesh.width; ++c) {
      MeshPoint& p = mesh.at(c, r);
      switch (mode) {
        case 0:
          p = polar(h, ringR);
          h = add(h, wobbleStep);
          break;
        case 1: {
          const int32_t t = int32_t(MTHrandom(65536));
          // The cosine of a random quarter-turn angle favours radii near o[3] over small ones. The
          // angle is drawn first, and swapping the draws would change the result for a given
          // random sequence.
          p = polar(t, mul(MTHcos16(int32_t(MTHrandom(16384))), o[3]) >> 16);
          break;
        }
        case 16: p = ripple(about(c, r, o), o); break;
        case 17:
        case 18: p = twirl(about(c, r, o), o); break;
        case 19: p = swirl(about(c, r, o), o); break;
        case 20: {
          const Centred at = about(c, r, o);
          const int32_t s = mul(MTHsin16(HOSTdivide(shl(at.d, 15), o[3])), waveA) >> 16;
          p = point(mul(MTHcos16(at.theta), s) >> 24, mul(MTHsin16(at.theta), s) >> 24);
          break;
        }
        case 128: p = plane.at(about(c, r, o)); break;
        default: return true;
      }
    }
  }
  return true;
}

void TBLcmdPDiv16Alloc(ArgCursor* cursor) {
  int32_t slot = -1, width = 0, height = 0;
  SCRreadArgs(cursor, slot, width, height);
  TBLallocMesh(slot, width, height);
}

void TBLcmdPDiv16Get(ArgCursor* cursor) {
  int32_t slot = -1, column = 0, row = 0, xReg = -1, yReg = -1;
  SCRreadArgs(cursor, slot, column, row, xReg, yReg);
  MeshView mesh;
  if (!meshOf(slot, mesh, "PDiv16Get")) return;
  // Both registers are checked before either is written, so a refusal leaves both alone. A
  // negative register skips its coordinate.
  if (column < 0 || column >= mesh.width || row < 0 || row >= mesh.height || xReg >= REG_COUNT || yReg >= REG_COUNT) {
    DIAGreport("render", "PDiv16Get of point (%d, %d) of the %dx%d mesh of table slot %d into registers %d, %d refused",
               column, row, mesh.width, mesh.height, slot, xReg, yReg);
    return;
  }
  const MeshPoint p = mesh.at(column, row);
  if (xReg >= 0) REGset(xReg, p.x);
  if (yReg >= 0) REGset(yReg, p.y);
}

void TBLcmdPDiv16Set(ArgCursor* cursor) {
  int32_t slot = -1, column = 0, row = 0, mode = 0, x = 0, y = 0, angle = 0, radius = 0;
  SCRreadArgs(cursor, slot, column, row, mode, x, y, angle, radius);
  TBLsetMeshPoint(slot, column, row, mode, x, y, angle, radius);
}

void TBLcmdPDiv16Auto(ArgCursor* cursor) {
  int32_t slot = -1, mode = -1;
  int32_t o[MESH_AUTO_OPERANDS] = {};
  SCRreadArgs(cursor, slot, mode, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10], o[11]);
  TBLmeshAuto(slot, mode, o);
}
