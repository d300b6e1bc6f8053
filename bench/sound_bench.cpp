// The mixer's cost for 32 playing channels per second of audio; Ogg decoding through the
// stream decoder against vorbisfile alone, as multiples of real time.
#include <benchmark/benchmark.h>

#include "tools/ogg_writer.h"
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>
#include <vector>

#include "sound/mixer.h"
#include "sound/ogg_decoder.h"
#include "sound/sound_io.h"
#include "sound/stream_buffer.h"
#include "sound/wave.h"

namespace {

// Measures the mixer's throughput, compares its resampling with sox, and times Ogg decoding
// through the stream decoder and through vorbisfile. The mixer benchmarks drive global voice
// state, so they reset it before setting up voices and again when done. The two Ogg benchmarks
// decode the same cached ten-second file from memory, which makes their real-time multiples
// comparable. This constant is the number of frames in one second of mixed output.
constexpr int kSecond = 44100;

void BM_Mix32Channels(benchmark::State& state) {
  struct Fmt {
    int channels, bits;
    uint32_t rate;
  };
  // The voices cycle through these eight formats, so the mix covers mono, stereo and six channels,
  // 8 and 16 bits, and rates both below and above the output's.
  const Fmt fmts[] = {{1, 16, 44100}, {2, 16, 44100}, {2, 16, 22050}, {1, 8, 11025},
                      {2, 16, 48000}, {6, 16, 48000}, {1, 16, 32000}, {2, 8, 22050}};
  MIXreset();
  for (int v = 0; v < MIX_VOICES; ++v) {
    const Fmt& f = fmts[v % 8];
    const WaveFormat wf = WAVmakeFormat(f.channels, f.bits, f.rate);
    const uint32_t bytes = wf.blockAlign * f.rate;  // one second, looping
    std::vector<uint8_t> noise(bytes);
    // Repeatable noise: the top byte of a product that wraps at 32 bits, giving 0, 158, 60 for the
    // first three bytes.
    for (uint32_t i = 0; i < bytes; ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    MIXcreateBuffer(v, wf, bytes);
    MIXwrite(v, 0, noise.data(), bytes);
    // Levels run from -600 to -1000 and pans from -3000 to 3000, so neighbouring voices differ in
    // gain.
    MIXsetVolume(v, -600 - 100 * (v % 5));
    MIXsetPan(v, (v % 7 - 3) * 1000);
    MIXplay(v, true);
  }
  std::vector<int16_t> out(2 * kSecond);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    MIXrender(out.data(), kSecond, false, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  // Each iteration renders one second of audio, so iterations per second is the multiple of real
  // time.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The share of one core that mixing in real time takes, in percent.
  state.counters["core_pct"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
  MIXreset();
}
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond);

// Builds a mono 16-bit PCM wave file in memory, 44 header bytes followed by the samples, all
// little-endian.
std::vector<uint8_t> wavImage(const std::vector<int16_t>& s, uint32_t rate) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t x) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  const WaveFormat f = WAVmakeFormat(1, 16, rate);
  const uint32_t data = static_cast<uint32_t>(2 * s.size());
  tag("RIFF");
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the data
  // header make 36.
  put32(36 + data);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  // Rate and byte rate are written as three bytes and a zero, so both must stay below 2^24; at
  // 11025 Hz they are 11025 and 22050.
  const uint8_t fmt[16] = {1, 0, 1, 0, static_cast<uint8_t>(rate), static_cast<uint8_t>(rate >> 8),
                           static_cast<uint8_t>(rate >> 16), 0, static_cast<uint8_t>(f.avgBytesPerSec),
                           static_cast<uint8_t>(f.avgBytesPerSec >> 8), static_cast<uint8_t>(f.avgBytesPerSec >> 16),
                           0, 2, 0, 16, 0};
  out.insert(out.end(), fmt, fmt + 16);
  tag("data");
  put32(data);
  for (int16_t x : s) {
    out.push_back(static_cast<uint8_t>(x & 0xFF));
    out.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
  }
  return out;
}

// An 11025 Hz chirp from 50 Hz to 5 kHz with a little noise, resampled by the mixer and by
// `sox rate -v`: the correlation of the two, and their level difference in dB.
void BM_ResampleAgainstSox(benchmark::State& state) {
  constexpr uint32_t kRate = 11025;
  constexpr int kFrames = 3 * kRate;
  std::vector<int16_t> in(kFrames);
  uint32_t seed = 7;
  for (int i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The phase is the integral of a frequency rising by 1650 Hz each second, from 50 at t = 0 to
    // 5000 at t = 3. Using frequency times t instead would sweep too fast.
    const double phase = 2 * 3.14159265358979 * (50 * t + (4950.0 / 3.0) * t * t / 2);
    seed = seed * 1664525u + 1013904223u;
    // The sine peaks at 12000 and the noise adds at most 1000 either way, so the sum fits 16 bits.
    in[i] = static_cast<int16_t>(12000 * std::sin(phase) + 2000.0 * ((seed >> 16) / 65536.0 - 0.5));
  }
  const std::string dir = "/tmp/tarvose-resample-" + std::to_string(::getpid());
  const std::string src = dir + "-in.wav", dst = dir + "-out.wav";
  {
    const auto img = wavImage(in, kRate);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // sox opens it.
    std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
  }
  const std::string cmd = "sox " + src + " -r 44100 -b 16 " + dst + " rate -v 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    std::remove(src.c_str());
    state.SkipWithError("sox is missing");
    return;
  }
  std::ifstream fin(dst, std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(fin)), std::istreambuf_iterator<char>());
  std::remove(src.c_str());
  std::remove(dst.c_str());
  WaveImage wi;
  if (!WAVparse(image.data(), image.size(), wi)) {
    state.SkipWithError("sox wrote no wave");
    return;
  }
  // Two bytes a frame, as sox is given a mono input and told to write 16 bits.
  const size_t refFrames = wi.pcmBytes / 2;
  std::vector<double> ref(refFrames);
  for (size_t i = 0; i < refFrames; ++i)
    ref[i] = static_cast<int16_t>(image[wi.pcmOffset + 2 * i] | (image[wi.pcmOffset + 2 * i + 1] << 8));

  // 44100 / 11025 is exactly 4, so the three seconds become 132300 output frames.
  const int outFrames = kFrames * 4;
  std::vector<int16_t> out(2 * static_cast<size_t>(outFrames));
  for (auto _ : state) {
    // Starting over each time makes every iteration render the clip from its first sample; the
    // comparison below uses the last render.
    MIXreset();
    const WaveFormat f = WAVmakeFormat(1, 16, kRate);
    MIXcreateBuffer(0, f, 2 * kFrames);
    MIXwrite(0, 0, in.data(), 2 * kFrames);
    MIXplay(0, false);
    MIXrender(out.data(), outFrames, false, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  MIXreset();
  // Linear interpolation, as the mixer once did, for comparison.
  std::vector<double> linear(static_cast<size_t>(outFrames));
  // Output frame k lies at input position k / 4: k = 6 falls halfway between in[1] and in[2]. The
  // last input sample is held, having no successor.
  for (int k = 0; k < outFrames; ++k) {
    const int i = k / 4;
    const double f = (k % 4) / 4.0, a = in[i], b = i + 1 < kFrames ? in[i + 1] : a;
    linear[k] = a + (b - a) * f;
  }
  // Away from the edges, at the lag that matches best (both should be at lag 0).
  const size_t n = std::min(refFrames, static_cast<size_t>(outFrames));
  // Returns the highest normalised correlation over the lags tried, with the lag and level
  // difference found there. Dividing by both energies makes the correlation independent of
  // loudness. A positive level means the sample is louder than sox's: twice the amplitude is about
  // 6 dB.
  auto match = [&](auto sample, double& gainDb, int& bestLag) {
    double best = -1;
    for (int lag = -4; lag <= 4; ++lag) {
      double sxy = 0, sxx = 0, syy = 0;
      // The margin keeps i + lag inside ref for all nine lags. Adding 1000 to i, rather than
      // subtracting it from n, avoids unsigned wraparound on a short result.
      for (size_t i = 1000; i + 1000 < n; ++i) {
        const double x = sample(i), y = ref[static_cast<size_t>(static_cast<long>(i) + lag)];
        sxy += x * y;
        sxx += x * x;
        syy += y * y;
      }
      const double c = sxy / std::sqrt(sxx * syy);
      if (c > best) {
        best = c;
        bestLag = lag;
        gainDb = 10 * std::log10(sxx / syy);
      }
    }
    return best;
  };
  double gainDb = 0, linearDb = 0;
  int lag = 0, linearLag = 0;
  // Output is interleaved stereo, so 2 * i picks the first channel. The call must finish before
  // lag and gainDb are read below.
  state.counters["correlation"] = match([&](size_t i) { return static_cast<double>(out[2 * i]); }, gainDb, lag);
  state.counters["lag"] = lag;
  state.counters["level_dB"] = gainDb;
  state.counters["linear_correlation"] = match([&](size_t i) { return linear[i]; }, linearDb, linearLag);
  state.counters["linear_level_dB"] = linearDb;
}
BENCHMARK(BM_ResampleAgainstSox)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<uint8_t> encodeSeconds(int seconds) {
  const long rate = 44100;
  uint32_t seed = 1;
  // Channel 1 is a pure 330 Hz tone; channel 0 is 220 Hz plus noise, and only its calls advance
  // the seed.
  return TOOLencodeOgg(static_cast<uint32_t>(rate * seconds), 2, rate, 0.4f, 7, [&](uint32_t i, int c) {
    const float t = static_cast<float>(i) / rate;
    if (c == 1) return 0.3f * std::sin(6.2831853f * 330.0f * t);
    seed = seed * 1664525u + 1013904223u;
    return 0.3f * std::sin(6.2831853f * 220.0f * t) + 0.05f * ((seed >> 16) / 65536.0f - 0.5f);
  });
}

// Encoded on the first call and kept. Both decoders fetch it ahead of their timed loops, so
// encoding is not measured.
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
    // Each iteration gets its own copy of the file, and that copying counts in the measured time.
    uint8_t* image = static_cast<uint8_t*>(std::malloc(file.size()));
    std::memcpy(image, file.data(), file.size());
    d.openImage(image, static_cast<uint32_t>(file.size()));
    d.setSink(&sink);
    d.setCallback(nullCallback, 0);
    d.setLoopEnd(-1);
    d.play();
    while (d.threadRunning()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Stopped while the sink still exists: locals are destroyed in reverse order, so the sink goes
    // before the decoder.
    d.stop();
  }
  state.counters["x_realtime"] =
      benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The benchmark thread mostly sleeps while the decoder's thread works, so the rate has to come
// from wall time rather than this thread's CPU time.
BENCHMARK(BM_OggDecodeStreamDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Mem {
  const std::vector<uint8_t>* f;
  size_t pos = 0;
};
size_t memRead(void* d, size_t s, size_t n, void* src) {
  Mem* m = static_cast<Mem*>(src);
  size_t k = s * n;
  // Checked before the subtraction below, which would wrap if a seek had left pos beyond the end.
  // Returning 0 signals end of file.
  if (m->pos >= m->f->size()) return 0;
  if (k > m->f->size() - m->pos) k = m->f->size() - m->pos;
  std::memcpy(d, m->f->data() + m->pos, k);
  m->pos += k;
  return k;
}
// Offsets count from the start, the current position or the end, so an offset of 0 from the end
// puts pos at the file size, which memTell then reports.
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
    // The close callback is null because the vector owns the bytes and there is nothing to close.
    ov_open_callbacks(&m, &vf, nullptr, 0, ov_callbacks{memRead, memSeek, nullptr, memTell});
    // The arguments 0, 2, 1 below ask for little-endian, 16-bit, signed samples. The loop ends at
    // 0, the end of the stream, or at a negative error code.
    int bs = 0;
    while (ov_read(&vf, buf, sizeof buf, 0, 2, 1, &bs) > 0) benchmark::DoNotOptimize(buf);
    ov_clear(&vf);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeVorbisfileAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
