// The mixer's cost for 32 playing channels per second of audio; Ogg decoding through the
// stream decoder against vorbisfile alone, as multiples of real time.
#include <benchmark/benchmark.h>

#include "tools/ogg_writer.h"
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "sound/mixer.h"
#include "sound/ogg_decoder.h"
#include "sound/sound_io.h"
#include "sound/stream_buffer.h"

namespace {

constexpr int kSecond = 44100;

void BM_Mix32Channels(benchmark::State& state) {
  struct Fmt {
    int channels, bits;
    uint32_t rate;
  };
  const Fmt fmts[] = {{1, 16, 44100}, {2, 16, 44100}, {2, 16, 22050}, {1, 8, 11025},
                      {2, 16, 48000}, {6, 16, 48000}, {1, 16, 32000}, {2, 8, 22050}};
  MIXreset();
  for (int v = 0; v < MIX_VOICES; ++v) {
    const Fmt& f = fmts[v % 8];
    const WaveFormat wf = WAVmakeFormat(f.channels, f.bits, f.rate);
    const uint32_t bytes = wf.blockAlign * f.rate;  // one second, looping
    std::vector<uint8_t> noise(bytes);
    for (uint32_t i = 0; i < bytes; ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    MIXcreateBuffer(v, wf, bytes);
    MIXwrite(v, 0, noise.data(), bytes);
    MIXsetVolume(v, -600 - 100 * (v % 5));
    MIXsetPan(v, (v % 7 - 3) * 1000);
    MIXplay(v, true);
  }
  std::vector<int16_t> out(2 * kSecond);
  for (auto _ : state) {
    MIXrender(out.data(), kSecond, false, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  MIXreset();
}
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> encodeSeconds(int seconds) {
  const long rate = 44100;
  uint32_t seed = 1;
  return TOOLencodeOgg(static_cast<uint32_t>(rate * seconds), 2, rate, 0.4f, 7, [&](uint32_t i, int c) {
    const float t = static_cast<float>(i) / rate;
    if (c == 1) return 0.3f * std::sin(6.2831853f * 330.0f * t);
    seed = seed * 1664525u + 1013904223u;
    return 0.3f * std::sin(6.2831853f * 220.0f * t) + 0.05f * ((seed >> 16) / 65536.0f - 0.5f);
  });
}

const std::vector<uint8_t>& tenSeconds() {
  static const std::vector<uint8_t> file = encodeSeconds(10);
  return file;
}

// Takes every block at once.
class NullSink : public StreamBufferBase {
 public:
  int open(int, const StreamFormat&) override { return 1; }
  int close() override { return 1; }
  int write(const void* d, uint32_t n) override {
    benchmark::DoNotOptimize(d);
    bytes += n;
    return 1;
  }
  int stop() override { return 1; }
  int pause() override { return 0; }
  int resume() override { return 0; }
  int setVolume(int32_t, int32_t) override { return 0; }
  int blockCount() override { return 8; }
  int32_t playPosition(int32_t) override { return 0; }
  int setTotalLength(int32_t) override { return 1; }
  int setLoopFold(int32_t, int32_t) override { return 1; }
  int setLoopRegion(int32_t, int32_t) override { return 1; }
  uint64_t bytes = 0;
};

int nullCallback(int32_t, int32_t, int32_t) { return 0; }

void BM_OggDecodeStreamDecoder(benchmark::State& state) {
  const auto& file = tenSeconds();
  for (auto _ : state) {
    OggDecoder d;
    NullSink sink;
    uint8_t* image = static_cast<uint8_t*>(std::malloc(file.size()));
    std::memcpy(image, file.data(), file.size());
    d.openImage(image, static_cast<uint32_t>(file.size()));
    d.setSink(&sink);
    d.setCallback(nullCallback, 0);
    d.setLoopEnd(-1);
    d.play();
    while (d.threadRunning()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    d.stop();
  }
  state.counters["x_realtime"] =
      benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeStreamDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Mem {
  const std::vector<uint8_t>* f;
  size_t pos = 0;
};
size_t memRead(void* d, size_t s, size_t n, void* src) {
  Mem* m = static_cast<Mem*>(src);
  size_t k = s * n;
  if (m->pos >= m->f->size()) return 0;
  if (k > m->f->size() - m->pos) k = m->f->size() - m->pos;
  std::memcpy(d, m->f->data() + m->pos, k);
  m->pos += k;
  return k;
}
int memSeek(void* src, ogg_int64_t off, int whence) {
  Mem* m = static_cast<Mem*>(src);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos)
                                                                    : static_cast<int64_t>(m->f->size());
  m->pos = static_cast<size_t>(base + off);
  return 0;
}
long memTell(void* src) { return static_cast<long>(static_cast<Mem*>(src)->pos); }

void BM_OggDecodeVorbisfileAlone(benchmark::State& state) {
  const auto& file = tenSeconds();
  char buf[8192];
  for (auto _ : state) {
    Mem m{&file};
    OggVorbis_File vf;
    ov_open_callbacks(&m, &vf, nullptr, 0, ov_callbacks{memRead, memSeek, nullptr, memTell});
    int bs = 0;
    while (ov_read(&vf, buf, sizeof buf, 0, 2, 1, &bs) > 0) benchmark::DoNotOptimize(buf);
    ov_clear(&vf);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeVorbisfileAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
