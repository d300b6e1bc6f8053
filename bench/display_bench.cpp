// Picture decoding and the present, each beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "host/display.h"
#include "host/window.h"
#include "platform/display/display.h"
#include "platform/display/picture.h"
#include "platform/display/surface.h"
#include "tests/support/pictures.h"

namespace {

constexpr int32_t kW = 800, kH = 600;

// Seeded noise in smooth bands, so that the PNG compresses like a picture, not like static.
std::vector<uint8_t> pictureBytes(size_t channels) {
  std::mt19937 rng(1234);
  std::vector<uint8_t> px(size_t(kW) * kH * channels);
  // Each channel ramps at its own slope, with 0 to 7 of noise on top, and wraps at 256. At x = 30,
  // y = 60, channel 2 gives (30 + 180) / 3 = 70, so the byte is 70 to 77.
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (size_t c = 0; c < channels; ++c)
        px[(size_t(y) * kW + x) * channels + c] = uint8_t((x + y * int32_t(c + 1)) / 3 + (rng() & 7));
  return px;
}

// Times only the decoding: the surface is made and the picture's size and kind are read once,
// before the loop. The data must be a kW x kH picture, as the surface is created at that size
// whatever the header says.
void decode(benchmark::State& state, const std::vector<uint8_t>& data) {
  Surface* s = DXGLnewSurface(kW, kH, SURF_HEAP);
  int32_t w = 0, h = 0;
  bool png = false;
  if (!s || !IMGpictureSize(data, w, h, png)) {
    state.SkipWithError("fixture did not decode");
    DXGLdeleteSurface(s);
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(IMGdecodePicture(*s, data, png));
  // Counts the decoded 32-bit pixels, 1,920,000 bytes a pass, not the length of the file, so that
  // PNG, BMP and the plain copy share one scale.
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
  DXGLdeleteSurface(s);
}

void BM_DecodePng800x600(benchmark::State& state) {
  fixtures::PngSpec shape;
  shape.width = kW, shape.height = kH, shape.colourType = PNG_COLOR_TYPE_RGB, shape.rows = pictureBytes(3);
  decode(state, fixtures::png(shape));
}
BENCHMARK(BM_DecodePng800x600);

void BM_DecodeBmp800x600(benchmark::State& state) {
  decode(state, fixtures::bmp(kW, kH, 24, {}, pictureBytes(3)));
}
BENCHMARK(BM_DecodeBmp800x600);

void BM_MemcpyPicture800x600(benchmark::State& state) {
  std::vector<uint8_t> src(size_t(kW) * kH * 4, 1), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    // The destination is never read, so without this barrier the compiler could drop the copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_MemcpyPicture800x600);

// A window procedure that answers 0 to every message; the window exists only to be presented to.
int64_t noProc(uint32_t, uint64_t, int64_t) { return 0; }

using Clock = std::chrono::steady_clock;

// The present on SDL's dummy driver, each call beside a copy of the bounding box's rows
// between two frame-sized buffers; vs_memcpy is the present's time over the copy's.
void present(benchmark::State& state, const Rect* rects, int count, bool renderer = false) {
  // Chosen before the video starts and the window is created, and put back to false at the end so
  // that the next benchmark does not inherit it.
  HOSTvirtualDisplayThroughRenderer(renderer);
  // The order matters: the window needs the video started, and DXGLopen takes the window's handle.
  // The first failure stops the chain and skips the benchmark.
  if (!HOSTinitVideo(true) || !HOSTcreateWindow("bench", kW, kH, noProc) ||
      !DXGLopen(HOSTwindowHandle(), kW, kH, 32, 0x300)) {
    state.SkipWithError("no display");
    return;
  }
  // With no rectangles the box stays the full frame. Otherwise it grows to enclose them all: the
  // 16 diagonal rectangles end at (632, 482), giving a box of 632 x 482 although they cover only
  // 16,384 pixels.
  Rect box{0, 0, kW, kH};
  if (rects && count > 0) {
    box = rects[0];
    for (int i = 1; i < count; ++i)
      box = Rect{std::min(box.left, rects[i].left), std::min(box.top, rects[i].top),
                 std::max(box.right, rects[i].right), std::max(box.bottom, rects[i].bottom)};
  }
  std::vector<uint8_t> src(size_t(kW) * kH * 4, 1), dst(src.size());
  const size_t rowBytes = size_t(box.right - box.left) * 4;
  Clock::duration presenting{}, copying{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(DXGLpresent(0, rects, count));
    // One reading ends the present and starts the copy, so the two spans neither overlap nor leave
    // a gap.
    const Clock::time_point t1 = Clock::now();
    for (int32_t y = box.top; y < box.bottom; ++y) {
      // Both buffers are laid out as whole frames, so the copy skips from row to row as a partial
      // present would, instead of running through one packed block.
      const size_t at = (size_t(y) * kW + size_t(box.left)) * 4;
      std::memcpy(dst.data() + at, src.data() + at, rowBytes);
    }
    benchmark::ClobberMemory();
    const Clock::time_point t2 = Clock::now();
    presenting += t1 - t0;
    copying += t2 - t1;
    // Only the present is reported as the iteration's time, which is why the benchmarks calling
    // this are registered with UseManualTime; the copy shows only in vs_memcpy.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  if (copying.count() > 0) state.counters["vs_memcpy"] = double(presenting.count()) / double(copying.count());
  // Bytes are those of the bounding box, not the sum of the rectangles.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rowBytes) * (box.bottom - box.top));
  DXGLclose();
  HOSTvirtualDisplayThroughRenderer(false);
  HOSTdestroyWindow();
  HOSTshutdownVideo();
}

void BM_PresentFullFrame(benchmark::State& state) { present(state, nullptr, 0); }
BENCHMARK(BM_PresentFullFrame)->UseManualTime();

void BM_Present16DirtyRects(benchmark::State& state) {
  Rect rects[16];
  for (int i = 0; i < 16; ++i) rects[i] = Rect{40 * i, 30 * i, 40 * i + 32, 30 * i + 32};
  present(state, rects, 16);
}
BENCHMARK(BM_Present16DirtyRects)->UseManualTime();

// Two small rectangles: the box of 110 x 50 pixels is all that should be copied.
void BM_PresentSmallBox(benchmark::State& state) {
  const Rect rects[] = {{10, 10, 20, 20}, {100, 50, 120, 60}};
  present(state, rects, 2);
}
BENCHMARK(BM_PresentSmallBox)->UseManualTime();

// The streaming-texture path a real display takes, on SDL's software renderer: the upload
// and the renderer's own copy to the window are both in the figure.
void BM_PresentFullFrameThroughRenderer(benchmark::State& state) { present(state, nullptr, 0, true); }
BENCHMARK(BM_PresentFullFrameThroughRenderer)->UseManualTime();

void BM_PresentSmallBoxThroughRenderer(benchmark::State& state) {
  // The same rectangles as BM_PresentSmallBox, so the two results differ only by the path to the
  // window.
  const Rect rects[] = {{10, 10, 20, 20}, {100, 50, 120, 60}};
  present(state, rects, 2, true);
}
BENCHMARK(BM_PresentSmallBoxThroughRenderer)->UseManualTime();

void BM_MemcpyFrame800x600(benchmark::State& state) {
  std::vector<uint8_t> src(size_t(kW) * kH * 4, 1), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_MemcpyFrame800x600);

}  // namespace
