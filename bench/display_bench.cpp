// Picture decoding and the present, each beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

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
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      for (size_t c = 0; c < channels; ++c)
        px[(size_t(y) * kW + x) * channels + c] = uint8_t((x + y * int32_t(c + 1)) / 3 + (rng() & 7));
  return px;
}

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
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_MemcpyPicture800x600);

int64_t noProc(uint32_t, uint64_t, int64_t) { return 0; }

// The present on SDL's dummy driver: the bridge copy, the blit and the texture upload.
void present(benchmark::State& state, const Rect* rects, int count) {
  if (!HOSTinitVideo(true) || !HOSTcreateWindow("bench", kW, kH, noProc) ||
      !DXGLopen(HOSTwindowHandle(), kW, kH, 32, 0x300)) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(DXGLpresent(0, rects, count));
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
  DXGLclose();
  HOSTdestroyWindow();
  HOSTshutdownVideo();
}

void BM_PresentFullFrame(benchmark::State& state) { present(state, nullptr, 0); }
BENCHMARK(BM_PresentFullFrame);

void BM_Present16DirtyRects(benchmark::State& state) {
  Rect rects[16];
  for (int i = 0; i < 16; ++i) rects[i] = Rect{40 * i, 30 * i, 40 * i + 32, 30 * i + 32};
  present(state, rects, 16);
}
BENCHMARK(BM_Present16DirtyRects);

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
