// Test fixtures of the sound tests: WAV bytes, Ogg files made with the encoder, in-memory files.
#include "sound/sound_fixture.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "sound/dsl.h"
#include "sound/ogg_stream.h"
#include "tools/ogg_writer.h"
#include "sound/sound_io.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<uint8_t> makeOgg(uint32_t frames, int channels, long rate) {
  return TOOLencodeOgg(frames, channels, rate, 0.3f, 1234, [rate](uint32_t i, int c) {
    return 0.4f * std::sin(2.0f * 3.14159265f * (330.0f + 110.0f * c) * i / rate);
  });
}

namespace {
struct Reader {
  const std::vector<uint8_t>* f;
  size_t pos = 0;
};
size_t rd(void* d, size_t s, size_t n, void* src) {
  Reader* r = static_cast<Reader*>(src);
  size_t k = s * n;
  if (r->pos >= r->f->size()) return 0;
  if (k > r->f->size() - r->pos) k = r->f->size() - r->pos;
  std::memcpy(d, r->f->data() + r->pos, k);
  r->pos += k;
  return k;
}
int sk(void* src, ogg_int64_t off, int whence) {
  Reader* r = static_cast<Reader*>(src);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(r->pos) : static_cast<int64_t>(r->f->size());
  r->pos = static_cast<size_t>(base + off);
  return 0;
}
long tl(void* src) { return static_cast<long>(static_cast<Reader*>(src)->pos); }
}  // namespace

std::vector<int16_t> decodeOgg(const std::vector<uint8_t>& file) {
  Reader r{&file};
  OggVorbis_File vf;
  std::vector<int16_t> pcm;
  if (ov_open_callbacks(&r, &vf, nullptr, 0, ov_callbacks{rd, sk, nullptr, tl}) != 0) return pcm;
  char buf[8192];
  int bs = 0;
  long n;
  while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &bs)) != 0) {
    if (n < 0) continue;
    const size_t at = pcm.size();
    pcm.resize(at + static_cast<size_t>(n) / 2);
    std::memcpy(pcm.data() + at, buf, static_cast<size_t>(n));
  }
  ov_clear(&vf);
  return pcm;
}

MemoryFiles* MemoryFiles::current = nullptr;

MemoryFiles::MemoryFiles() {
  current = this;
  SoundFiles.dataExists = [](const char* name) { return current->files.count(lower(name)) ? 1 : 0; };
  SoundFiles.readData = [](const char* name, uint32_t* size) -> uint8_t* {
    auto it = current->files.find(lower(name));
    if (it == current->files.end()) return nullptr;
    uint8_t* p = static_cast<uint8_t*>(std::malloc(it->second.size() + 1));
    std::memcpy(p, it->second.data(), it->second.size());
    if (size) *size = static_cast<uint32_t>(it->second.size());
    return p;
  };
  SoundFiles.freeData = [](void* p) { std::free(p); };
}

MemoryFiles::~MemoryFiles() {
  SNDresetIo();
  current = nullptr;
}

void MemoryFiles::add(const std::string& name, std::vector<uint8_t> bytes) { files[lower(name)] = std::move(bytes); }

VirtualSound::VirtualSound() {
  DSLsetVirtualDevice(true);
  static int window = 0;
  DSLcreate(&window, 0x800);
  OGSinit(&window);
}

// The decoder and mixer threads end here, before the files they read go away.
VirtualSound::~VirtualSound() {
  OGSshutdown();
  DSLresetState();
}

// The resampler as defined: output frame k lies at p = k x rate / 44100 source frames; it is
// the sum over the frames n from floor(p) - H + 1 to floor(p) + H of x[n] h(n - p), where
// h(d) = sinc(c d) I0(8 sqrt(1 - (d / H)^2)) / I0(8), c = 0.93 min(1, 44100 / rate), and H is
// 16 / min(1, 44100 / rate) rounded up to a multiple of 4; the weights of each output frame are
// divided by their sum. Frames outside the buffer are silence. p's fraction is exact when
// 44100 / gcd(rate, 44100) is at most 512, else it is rounded down to 512ths.
namespace {

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 60; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

std::vector<int> modelResample(const std::vector<double>& x, uint32_t rate, int frames) {
  const double ratio = std::min(1.0, 44100.0 / rate);
  const double c = 0.93 * ratio;
  const int h = (static_cast<int>(std::ceil(16 / ratio)) + 3) / 4 * 4;
  const bool exact = 44100 / std::gcd(rate, 44100u) <= 512;
  std::vector<int> y(static_cast<size_t>(frames));
  for (int k = 0; k < frames; ++k) {
    const uint64_t num = static_cast<uint64_t>(k) * rate;
    const long n0 = static_cast<long>(num / 44100);
    double f = static_cast<double>(num % 44100) / 44100;
    if (!exact) f = std::floor(f * 512) / 512;
    double sum = 0, wsum = 0;
    for (long n = n0 - h + 1; n <= n0 + h; ++n) {
      const double d = static_cast<double>(n - n0) - f;
      const double a = 3.14159265358979323846 * c * d;
      const double w = d / h;
      const double wt = (a == 0 ? 1.0 : std::sin(a) / a) * (std::fabs(w) >= 1 ? 0.0 : besselI0(8 * std::sqrt(1 - w * w)) / besselI0(8));
      wsum += wt;
      if (n >= 0 && n < static_cast<long>(x.size())) sum += wt * x[static_cast<size_t>(n)];
    }
    y[static_cast<size_t>(k)] = static_cast<int>(std::lround(std::clamp(sum / wsum, -32768.0, 32767.0)));
  }
  return y;
}
