// The font layer's costs: a full rebuild of every slot and size on the installed faces, and one
// glyph drawn into a surface, which the text renderer does for every character it types.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/fonts.h"
#include "text/fonts.h"

namespace {

void BM_RebuildAllSlots(benchmark::State& state) {
  Fonts.reset();
  for (int32_t s = 0; s < FONT_SLOTS; ++s) {
    Fonts.FontSlotEnable[s] = 1;
    std::strcpy(Fonts.FontIncludePatterns[s][0], s % 2 ? "IPAMincho" : "IPAGothic");
  }
  for (int32_t z = 0; z < FONT_SIZES; ++z) {
    Fonts.FontCreateRows[z].height = 8 + 2 * z;
    Fonts.FontCreateRows[z].width = 4 + z;
  }
  for (auto _ : state) FNTrebuildAll();
  Fonts.reset();
}
BENCHMARK(BM_RebuildAllSlots)->Unit(benchmark::kMillisecond);

void BM_DrawGlyph(benchmark::State& state) {
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  const HostFontFace* gothic = nullptr;
  for (const HostFontFace& f : faces)
    if (f.name == "IPAGothic") gothic = &f;
  if (!gothic) {
    state.SkipWithError("IPAGothic is not installed");
    return;
  }
  const int32_t h = static_cast<int32_t>(state.range(0));
  HostFontHandle font = HOSTcreateFont(*gothic, {h, h / 2, 400, false, 0});
  std::vector<uint8_t> pixels(800 * 200 * 4);
  const HostPixels target{pixels.data(), 800, 200, 800 * 4};
  const char* text =
      "\x8A\xBF\x8E\x9A\x82\xA0\x82\xA2"
      "A";  // 漢字あいA
  for (auto _ : state) {
    int32_t x = 0;
    for (const char* p = text; *p; p += (static_cast<uint8_t>(*p) >= 0x81 ? 2 : 1))
      x += HOSTdrawGlyph(font.get(), target, x, 0, p, 0x00FFFFFF, std::nullopt);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_DrawGlyph)->Arg(24)->Arg(48);

}  // namespace
