// Kernel table and blit interface: the request every drawing kernel takes, the table the
// compositor calls through, the blend state a kernel reads from the cell being drawn.
#pragma once
#include <cstdint>

#include "host/invariant.h"
#include "host/rect.h"
#include "render/kernels/colour_key.h"

enum : int32_t {
  BLEND_OPAQUE = 0,
  BLEND_ALPHA = 1,
  BLEND_ADD = 2,
  BLEND_SUB = 3,
};

enum : uint32_t {
  DRAWFLAG_NO_SRC_ALPHA = 2,
};

// Plain index bits; an effect draw uses KERNEL_EFFECT_BASE + effect mode.
enum : int32_t {
  KERNEL_KEYED = 1,
  KERNEL_BLENDED = 2,
  KERNEL_MODULATED = 4,
  KERNEL_SCALED = 8,
  KERNEL_EFFECT_BASE = 32,
  KERNEL_TABLE_SIZE = 80,
};

enum : int32_t {
  EFFECT_FILL = 0,
  EFFECT_WAVE = 1,
  EFFECT_MASK = 2,
  EFFECT_ROTATE = 3,
  EFFECT_LINE = 6,
  EFFECT_POLYLINE = 7,
  EFFECT_INSTANCES = 15,
  EFFECT_HALVE = 17,
  EFFECT_DISPLACE = 18,
  EFFECT_PALETTE = 19,
  EFFECT_MOSAIC = 20,
  EFFECT_MESHWARP = 21,
  EFFECT_LINESHIFT = 22,
  EFFECT_BLUR = 23,
  EFFECT_NUMBER = 29,
  EFFECT_MASKWINDOW = 34,
  EFFECT_MASKOFFSET = 35,
};

// 1: drawn, or nothing left after clipping; 0: a surface slot the kernel needs is empty.
using BlitResult = int32_t;

// The twelve arguments of every kernel call, in call order. Kernels read it only during the
// call and keep no pointer into it.
struct BlitRequest {
  int32_t dstSurface = 0;
  Rect dstRect{};
  const Rect* dstClip = nullptr;      // null: the destination is not clipped
  const int32_t* dstFactors = nullptr;  // int32[4] B, G, R, A, or null
  int32_t srcSurface = 0;
  Rect srcRect{};                     // right < left (bottom < top): mirrored
  const Rect* srcBounds = nullptr;    // null: the source is not clipped
  const int32_t* srcFactors = nullptr;
  int32_t effectParam0 = 0;
  const int32_t* effectParams = nullptr;  // parameters 1 to 18, or null
  int32_t toneOffset[4] = {0, 0, 0, 0};
  uint32_t colourKey = COLORKEY_NONE;
};

using BlitKernel = BlitResult (*)(const BlitRequest& request);

// The fields of the cell being drawn that the kernels read. The compositor fills one from
// its cell (or points at a cell laid out with these first) for the length of a call.
// The kernels sit below the cell table: what they read of the cell being drawn is copied here
// by the cell draw (the polyline, instance and mosaic effects read the placement fields).
struct DrawCellView {
  uint32_t drawFlags = 0x10003;
  int32_t tone = 255;
  int32_t alpha = 255;
  int32_t blend = BLEND_OPAQUE;
  int32_t x = 0, y = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  int32_t originX = 0, originY = 0;
  int32_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
};

// What a kernel sees of a surface: 4 bytes per pixel, rows pitch bytes apart.
struct BlitSurface {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Answers the pixels of a slot (locked for writing); false for an empty slot.
using BlitSurfaceResolver = bool (*)(int32_t slot, BlitSurface& out);
// The engine's resolver over the surface table, which lies above the kernels: installed from
// there at start-up; until then every slot is empty.
extern BlitSurfaceResolver BLTengineSurface;

// Which loops the kernels run: the plain per-pixel loops, or the packed ones.
enum : int32_t {
  BLT_PATH_SCALAR = 0,
  BLT_PATH_SSE2 = 1,
  BLT_PATH_AVX2 = 2,
};

extern const BlitKernel KernelTable[KERNEL_TABLE_SIZE];

// The fastest loops this processor can run.
int32_t BLTbestPath();

struct KernelState {
  const BlitKernel* ActiveKernelTable = KernelTable;
  DrawCellView* CurrentDrawCell = nullptr;
  BlitSurfaceResolver SurfaceResolver = nullptr;  // null: BLTengineSurface; tests put their own buffers here
  int32_t Path = BLTbestPath();                   // tests pin a path to compare them
  int32_t TextScaleLock = 0;                      // nonzero: the halving kernel draws single size
  void reset() { *this = KernelState{}; }
};
extern KernelState Kernels;

// Makes cell the one the kernels draw for, for the scope's length: CurrentDrawCell is null
// between kernel calls, so no call reads the cell a finished draw left behind.
class DrawCellScope {
 public:
  explicit DrawCellScope(DrawCellView& cell) {
    TARVOSE_ASSERT(Kernels.CurrentDrawCell == nullptr);
    Kernels.CurrentDrawCell = &cell;
  }
  ~DrawCellScope() { Kernels.CurrentDrawCell = nullptr; }
  DrawCellScope(const DrawCellScope&) = delete;
  DrawCellScope& operator=(const DrawCellScope&) = delete;
};

// Per-call blend state derived from the current cell.
struct BlitState {
  int32_t blend = BLEND_OPAQUE;  // effective blend
  int32_t alpha = 255;
  int32_t tone = 255;
  int32_t t7 = 128;              // tone multiplier of B, G, R; A always uses 128
  int16_t offset[4] = {0, 0, 0, 0};
  bool srcAlpha = false;         // the source pixel's alpha byte weights the draw
  bool keyed = false;
  uint32_t colourKey = COLORKEY_NONE;
};

// Factors and tone offsets the compositor passes for a cell.
struct BlitCellFactors {
  int32_t srcFactors[4];
  int32_t dstFactors[4];
  int32_t toneOffset[4];
};

bool BLTsurfaceView(int32_t slot, BlitSurface& out);
void BLTsetSurfaceResolver(BlitSurfaceResolver resolver);

BlitState BLTderiveState(const DrawCellView* cell, const int32_t toneOffset[4], uint32_t colourKey);

uint32_t BLTscaleByFactor(uint32_t v, int32_t f);
uint32_t BLTapplyTone(uint32_t s, const BlitState& st);
int32_t BLTcombineAlpha(int32_t a, int32_t alpha);
uint32_t BLTblendPixel(uint32_t s, uint32_t d, const BlitState& st);

void BLTfixedStep(int32_t out[4], int32_t a, int32_t b);

// The table entry for a cell draw. An effect value with no entry draws by the plain index.
int32_t BLTkernelIndex(int32_t effect, float scaleX, float scaleY, int32_t blend, int32_t alpha, int32_t tone,
                       uint32_t colourKey);
BlitCellFactors BLTcellFactors(int32_t blend, int32_t alpha, int32_t tone, uint32_t toneColour, bool scaled);

int BLThasMmx();
int BLTinitKernels();

BlitResult BLTdrawPlain(const BlitRequest& rq);
BlitResult BLTdrawScaled(const BlitRequest& rq);
BlitResult BLTfillColour(const BlitRequest& rq);
BlitResult BLTdrawHalved(const BlitRequest& rq);
