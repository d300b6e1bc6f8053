// The mixer: 32 sound buffers, each in its own format, mixed to 44100 Hz 16-bit stereo.
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <vector>

#include "sound/sync.h"

namespace {

// The resampling filter: a Kaiser-windowed sinc, 16 taps a side at the source's rate, cut off
// at 93 % of the lower Nyquist frequency; one row of taps per phase, each row summing to 1.
constexpr int kHalfTaps = 16;
constexpr int kMaxTaps = 128;
constexpr double kCutoff = 0.93;
constexpr double kBeta = 8.0;
constexpr uint32_t kMaxPhases = 512;

struct Filter {
  std::vector<float> taps;  // phases x width
  int width = 0;             // taps a row, a multiple of 8
  uint32_t phases = 0;
  uint64_t phaseScale = 0;   // phase = fraction (in 44100ths) x phaseScale >> 32, rounded down
  uint32_t rate = 0;
};

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// Rates whose fractions take few values get one row for each; others the nearest of 512 below.
Filter makeFilter(uint32_t rate) {
  Filter f;
  const double ratio = rate > MIX_RATE ? static_cast<double>(MIX_RATE) / rate : 1.0;
  const double cut = kCutoff * ratio;
  int half = static_cast<int>(std::ceil(kHalfTaps / ratio));
  half = std::min((half + 3) / 4 * 4, kMaxTaps / 2);
  f.width = 2 * half;
  const uint32_t g = std::gcd(rate, static_cast<uint32_t>(MIX_RATE));
  f.phases = MIX_RATE / g <= kMaxPhases ? MIX_RATE / g : kMaxPhases;
  // The scale errs by less than 2^-32 a unit, too little to move any fraction to another phase.
  f.phaseScale = ((static_cast<uint64_t>(f.phases) << 32) + MIX_RATE - 1) / MIX_RATE;
  f.taps.assign(static_cast<size_t>(f.phases) * f.width, 0.0f);
  const double pi = 3.14159265358979323846;
  const double norm = besselI0(kBeta);
  for (uint32_t p = 0; p < f.phases; ++p) {
    const double frac = static_cast<double>(p) / f.phases;
    std::vector<double> row(f.width);
    double sum = 0;
    for (int j = 0; j < f.width; ++j) {
      const double d = j - (half - 1) - frac;  // tap j holds the frame cursor - half + 1 + j
      const double x = cut * d;
      const double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
      const double w = d / half;
      const double win = std::fabs(w) >= 1 ? 0.0 : besselI0(kBeta * std::sqrt(1 - w * w)) / norm;
      row[j] = sinc * win;
      sum += row[j];
    }
    for (int j = 0; j < f.width; ++j) f.taps[static_cast<size_t>(p) * f.width + j] = static_cast<float>(row[j] / sum);
  }
  return f;
}

// The filters of the last rates asked for, shared by the voices (building one takes about a
// millisecond, too long for every sound loaded).
std::shared_ptr<const Filter> filterFor(uint32_t rate) {
  static std::mutex lock;
  static std::shared_ptr<const Filter> recent[8];
  static int next = 0;
  if (rate == MIX_RATE) return nullptr;
  {
    std::lock_guard<std::mutex> g(lock);
    for (const auto& f : recent)
      if (f && f->rate == rate) return f;
  }
  auto made = std::make_shared<Filter>(makeFilter(rate));
  made->rate = rate;
  std::lock_guard<std::mutex> g(lock);
  recent[next] = made;
  next = (next + 1) % 8;
  return made;
}

struct Voice {
  std::unique_ptr<uint8_t[]> data;
  uint32_t bytes = 0;
  uint32_t frames = 0;
  WaveFormat format;
  int channels = 0;
  int bits = 0;
  uint32_t rate = 0;
  uint32_t align = 0;
  bool playing = false;
  bool looping = false;
  uint32_t cursor = 0;
  uint32_t frac = 0;  // position between cursor and cursor + 1, in 44100ths
  int32_t volume = 0;
  int32_t pan = 0;
  float gainL = 1.0f, gainR = 1.0f;
  float downL[8] = {}, downR[8] = {};  // each channel's share of the sides, above two channels
  MixNotify notify[MIX_MAX_NOTIFY];
  int notifyCount = 0;
  int32_t loopStart = 0, loopEnd = 0;
  SoundEvent* loopEvent = nullptr;
  uint32_t nextMark = 0;  // the next cursor value at which something happens
  // The resampler's window: frames cursor - half + 1 to cursor + half in play order, each
  // stored twice so that a window is always contiguous. It keeps the frames already played
  // because a stream may overwrite them at once.
  std::shared_ptr<const Filter> filter;  // none at the mix rate
  int width = 0;                          // the filter's taps a row
  std::vector<float> ringL, ringR;
  int ringPos = 0;
  uint32_t ahead = 0;     // the frame at the window's end
  bool aheadEnd = false;  // a one-shot buffer has run out there: silence follows
};

// A movie's sound: a ring of stereo frames at the mix rate.
struct MovieInput {
  std::vector<int16_t> ring;  // MIX_MOVIE_QUEUE frames once used
  int head = 0;               // the next frame to mix
  int count = 0;
  bool running = false;
  float gainL = 1.0f, gainR = 1.0f;
};

struct MixerState {
  std::mutex lock;  // held by the main thread only for constant-time changes and copies
  Voice voices[MIX_VOICES];
  MovieInput movies[MIX_MOVIE_INPUTS];
};
MixerState M;

bool valid(int v) { return v >= 0 && v < MIX_VOICES; }

bool loopActive(const Voice& v) {
  return v.loopEnd > 0 && v.loopStart >= 0 && v.loopStart < v.loopEnd &&
         static_cast<uint32_t>(v.loopEnd) <= v.frames;
}

void gainsFor(int32_t volume, int32_t pan, float& left, float& right) {
  float g = volume <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0));
  float l = g, r = g;
  if (pan > 0) l *= static_cast<float>(std::pow(10.0, -pan / 2000.0));
  if (pan < 0) r *= static_cast<float>(std::pow(10.0, pan / 2000.0));
  left = l;
  right = r;
}

void updateGains(Voice& v) { gainsFor(v.volume, v.pan, v.gainL, v.gainR); }

void mixMovie(MovieInput& m, float* acc, int n) {
  const int take = n < m.count ? n : m.count;
  const int size = MIX_MOVIE_QUEUE;
  for (int i = 0; i < take; ++i) {
    const int at = 2 * ((m.head + i) % size);
    acc[2 * i] += m.ring[at] * m.gainL;
    acc[2 * i + 1] += m.ring[at + 1] * m.gainR;
  }
  m.head = (m.head + take) % size;
  m.count -= take;
}

bool validInput(int input) { return input >= 0 && input < MIX_MOVIE_INPUTS; }

// The mix-down by the speakers of the channels: left speakers to the left, right ones to the
// right, the others to both at -3 dB; scaled so that every channel at full scale makes full
// scale on the louder side, never more.
void setDownmix(Voice& v) {
  const float half = static_cast<float>(std::pow(10.0, -3.0 / 20.0));
  constexpr uint32_t kLeft = WAV_SPEAKER_FL | WAV_SPEAKER_BL | WAV_SPEAKER_SL | WAV_SPEAKER_FLC;
  constexpr uint32_t kRight = WAV_SPEAKER_FR | WAV_SPEAKER_BR | WAV_SPEAKER_SR | WAV_SPEAKER_FRC;
  uint32_t rest = WAVspeakerMask(v.format);
  float sumL = 0, sumR = 0;
  for (int c = 0; c < v.channels && c < 8; ++c) {
    const uint32_t speaker = rest & -rest;
    rest &= rest - 1;
    v.downL[c] = (speaker & kLeft) ? 1.0f : (speaker & kRight) ? 0.0f : half;
    v.downR[c] = (speaker & kRight) ? 1.0f : (speaker & kLeft) ? 0.0f : half;
    sumL += v.downL[c];
    sumR += v.downR[c];
  }
  const float scale = 1.0f / std::max(sumL, sumR);
  for (int c = 0; c < 8; ++c) {
    v.downL[c] *= scale;
    v.downR[c] *= scale;
  }
}

void updateMark(Voice& v) {
  uint32_t mark = v.frames;
  if (loopActive(v) && static_cast<uint32_t>(v.loopEnd) > v.cursor) mark = static_cast<uint32_t>(v.loopEnd);
  for (int i = 0; i < v.notifyCount; ++i) {
    const uint32_t at = v.notify[i].frame + 1;
    if (at > v.cursor && at < mark) mark = at;
  }
  v.nextMark = mark;
}

// The sample pair of one frame, in 16-bit scale.
inline void fetch(const Voice& v, uint32_t frame, float& l, float& r) {
  const uint8_t* p = v.data.get() + static_cast<size_t>(frame) * v.align;
  if (v.bits == 16) {
    if (v.channels == 1) {
      l = r = static_cast<int16_t>(p[0] | (p[1] << 8));
      return;
    }
    if (v.channels == 2) {
      l = static_cast<int16_t>(p[0] | (p[1] << 8));
      r = static_cast<int16_t>(p[2] | (p[3] << 8));
      return;
    }
  } else {
    if (v.channels == 1) {
      l = r = (static_cast<int>(p[0]) - 128) * 256.0f;
      return;
    }
    if (v.channels == 2) {
      l = (static_cast<int>(p[0]) - 128) * 256.0f;
      r = (static_cast<int>(p[1]) - 128) * 256.0f;
      return;
    }
  }
  float sl = 0, sr = 0;
  for (int c = 0; c < v.channels; ++c) {
    const float s = v.bits == 16 ? static_cast<float>(static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8)))
                                 : (static_cast<int>(p[c]) - 128) * 256.0f;
    sl += s * v.downL[c];
    sr += s * v.downR[c];
  }
  l = sl;
  r = sr;
}

// The frame after n as play will reach it; false past the end of a one-shot buffer.
inline bool followFrame(const Voice& v, uint32_t n, uint32_t& next) {
  ++n;
  if (loopActive(v) && n == static_cast<uint32_t>(v.loopEnd)) n = static_cast<uint32_t>(v.loopStart);
  if (n >= v.frames) {
    if (!v.looping) return false;
    n = 0;
  }
  next = n;
  return true;
}

inline void ringPut(Voice& v, int at, float l, float r) {
  const int w = v.width;
  v.ringL[at] = v.ringL[at + w] = l;
  v.ringR[at] = v.ringR[at + w] = r;
}

// Appends the next frame ahead of the window, dropping the oldest.
inline void ringAdvance(Voice& v) {
  float l = 0, r = 0;
  if (!v.aheadEnd) {
    v.aheadEnd = !followFrame(v, v.ahead, v.ahead);
    if (!v.aheadEnd) fetch(v, v.ahead, l, r);
  }
  ringPut(v, v.ringPos, l, r);
  if (++v.ringPos == v.width) v.ringPos = 0;
}

// Reads the frames from the cursor on again, as the loop and end rules now say; the frames
// before the cursor stay.
void refillAhead(Voice& v) {
  if (!v.width || !v.data) return;
  const int half = v.width / 2;
  v.ahead = v.cursor;
  v.aheadEnd = v.cursor >= v.frames;
  for (int j = half - 1; j < v.width; ++j) {
    float l = 0, r = 0;
    if (j > half - 1 && !v.aheadEnd) v.aheadEnd = !followFrame(v, v.ahead, v.ahead);
    if (!v.aheadEnd) fetch(v, v.ahead, l, r);
    ringPut(v, (v.ringPos + j) % v.width, l, r);
  }
}

// A fresh start at the cursor: silence before it.
void resetFilter(Voice& v) {
  if (!v.width) return;
  std::fill(v.ringL.begin(), v.ringL.end(), 0.0f);
  std::fill(v.ringR.begin(), v.ringR.end(), 0.0f);
  v.ringPos = 0;
  refillAhead(v);
}

typedef float Vec4 __attribute__((vector_size(16)));

inline Vec4 load4(const float* p) {
  Vec4 x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

inline float sum4(Vec4 s) { return (s[0] + s[2]) + (s[1] + s[3]); }

inline float dot(const float* a, const float* b, int n) {
  Vec4 s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
  for (int j = 0; j < n; j += 8) {
    s0 += load4(a + j) * load4(b + j);
    s1 += load4(a + j + 4) * load4(b + j + 4);
  }
  return sum4(s0 + s1);
}

// Both sides at once, each summed in the same order as dot.
inline void dot2(const float* a, const float* b, const float* c, int n, float& x, float& y) {
  Vec4 s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0}, t0 = {0, 0, 0, 0}, t1 = {0, 0, 0, 0};
  for (int j = 0; j < n; j += 8) {
    const Vec4 c0 = load4(c + j), c1 = load4(c + j + 4);
    s0 += load4(a + j) * c0;
    s1 += load4(a + j + 4) * c1;
    t0 += load4(b + j) * c0;
    t1 += load4(b + j + 4) * c1;
  }
  x = sum4(s0 + s1);
  y = sum4(t0 + t1);
}

// The cursor has reached nextMark: notifications, the loop jump, the end of the buffer.
// Returns true when an event was set.
bool crossMark(Voice& v) {
  bool fired = false;
  for (int i = 0; i < v.notifyCount; ++i) {
    if (v.notify[i].frame + 1 == v.cursor && v.notify[i].target) {
      v.notify[i].target->signal(v.notify[i].tag);
      fired = true;
    }
  }
  if (loopActive(v) && v.cursor == static_cast<uint32_t>(v.loopEnd)) {
    v.cursor = static_cast<uint32_t>(v.loopStart);
    if (v.loopEvent) {
      v.loopEvent->set();
      fired = true;
    }
  } else if (v.cursor >= v.frames) {
    v.cursor = 0;
    if (!v.looping) {
      v.playing = false;
      v.frac = 0;
    }
  }
  updateMark(v);
  return fired;
}

// Output frames until the voice's cursor reaches its next mark (at least 1).
uint64_t framesToMark(const Voice& v) {
  const uint64_t need = static_cast<uint64_t>(v.nextMark - v.cursor) * MIX_RATE - v.frac;
  const uint64_t k = (need + v.rate - 1) / v.rate;
  return k ? k : 1;
}

// Mixes n frames of one voice into acc; the chunk never runs past the voice's next mark.
bool mixVoice(Voice& v, float* acc, int n) {
  const uint32_t rate = v.rate;
  const float gl = v.gainL, gr = v.gainR;
  bool fired = false;
  if (!v.width) {  // the mix rate itself: the samples as they are
    for (int i = 0; i < n && v.playing; ++i) {
      float l, r;
      fetch(v, v.cursor, l, r);
      acc[2 * i] += l * gl;
      acc[2 * i + 1] += r * gr;
      ++v.cursor;
      if (v.cursor == v.nextMark) fired |= crossMark(v);
    }
    return fired;
  }
  const Filter& f = *v.filter;
  const bool mono = v.channels == 1;
  for (int i = 0; i < n && v.playing; ++i) {
    const uint32_t phase = static_cast<uint32_t>((v.frac * f.phaseScale) >> 32);
    const float* row = f.taps.data() + static_cast<size_t>(phase) * f.width;
    float l, r;
    if (mono)
      l = r = dot(v.ringL.data() + v.ringPos, row, f.width);
    else
      dot2(v.ringL.data() + v.ringPos, v.ringR.data() + v.ringPos, row, f.width, l, r);
    acc[2 * i] += l * gl;
    acc[2 * i + 1] += r * gr;
    v.frac += rate;
    while (v.frac >= MIX_RATE && v.playing) {
      v.frac -= MIX_RATE;
      ++v.cursor;
      ringAdvance(v);
      if (v.cursor == v.nextMark) fired |= crossMark(v);
    }
  }
  return fired;
}

}  // namespace

int MIXcreateBuffer(int voice, const WaveFormat& format, uint32_t bytes) {
  if (!valid(voice) || !WAVformatPlayable(format)) return 0;
  const uint32_t align = format.blockAlign;
  if (bytes < align) return 0;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]());
  if (!data) return 0;
  std::shared_ptr<const Filter> filter;
  std::vector<float> ringL, ringR;
  try {
    filter = filterFor(format.samplesPerSec);
    const size_t ring = filter ? 2 * static_cast<size_t>(filter->width) : 0;
    ringL.assign(ring, 0.0f);
    ringR.assign(ring, 0.0f);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  {
    std::lock_guard<std::mutex> g(M.lock);
    Voice& v = M.voices[voice];
    v.data.swap(data);
    v.bytes = bytes;
    v.frames = bytes / align;
    v.format = format;
    v.channels = format.channels;
    v.bits = format.bitsPerSample;
    v.rate = format.samplesPerSec;
    v.align = align;
    setDownmix(v);
    v.playing = v.looping = false;
    v.cursor = v.frac = 0;
    v.volume = v.pan = 0;
    updateGains(v);
    v.notifyCount = 0;
    v.loopStart = v.loopEnd = 0;
    v.loopEvent = nullptr;
    updateMark(v);
    std::swap(v.filter, filter);
    v.width = v.filter ? v.filter->width : 0;
    v.ringL.swap(ringL);
    v.ringR.swap(ringR);
    resetFilter(v);
  }
  return 1;  // the old samples are freed here, outside the lock
}

void MIXreleaseBuffer(int voice) {
  if (!valid(voice)) return;
  Voice old;
  std::lock_guard<std::mutex> g(M.lock);
  std::swap(old, M.voices[voice]);
}

int MIXhasBuffer(int voice) {
  if (!valid(voice)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  return M.voices[voice].data ? 1 : 0;
}

uint32_t MIXwrite(int voice, uint32_t offset, const void* data, uint32_t len) {
  if (!valid(voice) || !data) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  Voice& v = M.voices[voice];
  if (!v.data || v.bytes == 0) return 0;
  if (len > v.bytes) len = v.bytes;
  offset %= v.bytes;
  const uint32_t first = len < v.bytes - offset ? len : v.bytes - offset;
  std::memcpy(v.data.get() + offset, data, first);
  if (len > first) std::memcpy(v.data.get(), static_cast<const uint8_t*>(data) + first, len - first);
  if (v.playing) refillAhead(v);
  return len;
}

int MIXplay(int voice, bool looping) {
  if (!valid(voice)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  Voice& v = M.voices[voice];
  if (!v.data) return 0;
  v.looping = looping;
  if (v.playing) {
    refillAhead(v);
  } else {
    v.playing = true;
    resetFilter(v);
  }
  updateMark(v);
  return 1;
}

int MIXstop(int voice) {
  if (!valid(voice)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  Voice& v = M.voices[voice];
  if (!v.data) return 0;
  v.playing = false;
  return 1;
}

int MIXstatus(int voice, int* playing) {
  if (!valid(voice)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  const Voice& v = M.voices[voice];
  if (!v.data) return 0;
  if (playing) *playing = v.playing ? 1 : 0;
  return 1;
}

int MIXgetCursor(int voice, uint32_t* play, uint32_t* write) {
  if (!valid(voice)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  const Voice& v = M.voices[voice];
  if (!v.data) return 0;
  if (play) *play = v.cursor;
  // The write cursor runs 10 ms ahead, as far as a device would have taken the data.
  if (write) *write = static_cast<uint32_t>((v.cursor + static_cast<uint64_t>(v.rate) / 100) % v.frames);
  return 1;
}

int MIXsetCursor(int voice, uint32_t frame) {
  if (!valid(voice)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  Voice& v = M.voices[voice];
  if (!v.data) return 0;
  v.cursor = frame < v.frames ? frame : 0;
  v.frac = 0;
  updateMark(v);
  resetFilter(v);
  return 1;
}

int MIXsetVolume(int voice, int32_t volume) {
  if (!valid(voice) || volume < -10000 || volume > 0) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  Voice& v = M.voices[voice];
  if (!v.data) return 0;
  v.volume = volume;
  updateGains(v);
  return 1;
}

int MIXsetPan(int voice, int32_t pan) {
  if (!valid(voice) || pan < -10000 || pan > 10000) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  Voice& v = M.voices[voice];
  if (!v.data) return 0;
  v.pan = pan;
  updateGains(v);
  return 1;
}

int MIXsetNotifications(int voice, const MixNotify* list, int count) {
  if (!valid(voice) || count < 0 || count > MIX_MAX_NOTIFY || (count > 0 && !list)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  Voice& v = M.voices[voice];
  if (!v.data) return 0;
  for (int i = 0; i < count; ++i)
    if (list[i].frame >= v.frames) return 0;
  for (int i = 0; i < count; ++i) v.notify[i] = list[i];
  v.notifyCount = count;
  updateMark(v);
  return 1;
}

int MIXsetLoopRegion(int voice, int32_t start, int32_t end, SoundEvent* event) {
  if (!valid(voice)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  Voice& v = M.voices[voice];
  if (!v.data) return 0;
  v.loopStart = start < 0 ? 0 : start;
  v.loopEnd = end;
  v.loopEvent = event;
  updateMark(v);
  refillAhead(v);
  return 1;
}

int MIXrender(int16_t* out, int frames, bool stopAtEvent, bool* fired) {
  constexpr int kChunk = 256;
  float acc[2 * kChunk];
  bool anyFired = false;
  int done = 0;
  std::lock_guard<std::mutex> g(M.lock);
  while (done < frames) {
    int n = frames - done < kChunk ? frames - done : kChunk;
    // Every voice crosses its marks on the chunk's last frame at the latest, so a stop at an
    // event leaves all voices at the same output time.
    for (const Voice& v : M.voices) {
      if (!v.playing || !v.data) continue;
      const uint64_t k = framesToMark(v);
      if (k < static_cast<uint64_t>(n)) n = static_cast<int>(k);
    }
    std::memset(acc, 0, sizeof(float) * 2 * static_cast<size_t>(n));
    bool chunkFired = false;
    for (Voice& v : M.voices) {
      if (!v.playing || !v.data) continue;
      chunkFired |= mixVoice(v, acc, n);
    }
    for (MovieInput& m : M.movies)
      if (m.running && m.count > 0) mixMovie(m, acc, n);
    for (int i = 0; i < 2 * n; ++i) {
      const float s = std::nearbyint(acc[i]);
      out[2 * done + i] = static_cast<int16_t>(s > 32767.0f ? 32767 : s < -32768.0f ? -32768 : s);
    }
    done += n;
    if (chunkFired) {
      anyFired = true;
      if (stopAtEvent) break;
    }
  }
  if (fired) *fired = anyFired;
  return done;
}

void MIXreset() {
  std::lock_guard<std::mutex> g(M.lock);
  for (Voice& v : M.voices) v = Voice{};
  for (MovieInput& m : M.movies) m = MovieInput{};
}

int MIXqueueMovie(int input, const int16_t* frames, int count) {
  if (!validInput(input) || !frames || count <= 0) return 0;
  // The ring is made outside the lock: the device's thread never waits for an allocation.
  std::vector<int16_t> ring;
  bool needRing;
  {
    std::lock_guard<std::mutex> g(M.lock);
    needRing = M.movies[input].ring.empty();
  }
  if (needRing) {
    try {
      ring.assign(static_cast<size_t>(MIX_MOVIE_QUEUE) * 2, 0);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  std::lock_guard<std::mutex> g(M.lock);
  MovieInput& m = M.movies[input];
  if (m.ring.empty()) m.ring.swap(ring);
  const int size = MIX_MOVIE_QUEUE;
  const int take = count < size - m.count ? count : size - m.count;
  for (int i = 0; i < take; ++i) {
    const int at = 2 * ((m.head + m.count + i) % size);
    m.ring[at] = frames[2 * i];
    m.ring[at + 1] = frames[2 * i + 1];
  }
  m.count += take;
  return take;
}

int MIXmovieQueued(int input) {
  if (!validInput(input)) return 0;
  std::lock_guard<std::mutex> g(M.lock);
  return M.movies[input].count;
}

void MIXsetMovieGain(int input, int32_t volume, int32_t balance) {
  if (!validInput(input)) return;
  volume = std::clamp(volume, -10000, 0);
  balance = std::clamp(balance, -10000, 10000);
  float l, r;
  gainsFor(volume, balance, l, r);
  std::lock_guard<std::mutex> g(M.lock);
  M.movies[input].gainL = l;
  M.movies[input].gainR = r;
}

void MIXsetMovieRunning(int input, bool running) {
  if (!validInput(input)) return;
  std::lock_guard<std::mutex> g(M.lock);
  M.movies[input].running = running;
}

void MIXclearMovie(int input) {
  if (!validInput(input)) return;
  std::vector<int16_t> old;
  std::lock_guard<std::mutex> g(M.lock);
  old.swap(M.movies[input].ring);
  M.movies[input] = MovieInput{};
}
