// Writes the sample game's sounds: a music loop (Ogg Vorbis) and two effects (WAV), all made here.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/ogg_writer.h"
#include "tools/sample_story_sounds.h"
#include "tools/wav_writer.h"

namespace {

constexpr float kTau = 6.2831853f;

// A plucked tone: a sine that falls away.
std::vector<int16_t> pluck(float hz, float seconds, float level) {
  const int n = static_cast<int>(22050 * seconds);
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = i / 22050.0f;
    s[size_t(i)] = static_cast<int16_t>(32767 * level * std::exp(-t * 18.0f) * std::sin(kTau * hz * t));
  }
  return s;
}

bool save(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  FILE* f = std::fopen(p.string().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Eight seconds of a slow arpeggio over two chords, stereo, that loops without a seam.
std::vector<uint8_t> theme() {
  const long rate = 44100;
  const float notes[2][4] = {{261.63f, 329.63f, 392.0f, 523.25f}, {220.0f, 261.63f, 329.63f, 440.0f}};
  const uint32_t frames = static_cast<uint32_t>(rate * 8);
  return TOOLencodeOgg(frames, 2, rate, 0.3f, 11, [&](uint32_t i, int c) {
    const float t = static_cast<float>(i) / rate;
    const int beat = static_cast<int>(t * 4);  // four notes a second
    const float local = t - beat / 4.0f;
    const float hz = notes[(beat / 16) % 2][(beat + (c ? 2 : 0)) % 4];
    const float env = std::exp(-local * 6.0f);
    const float pad = 0.06f * std::sin(kTau * notes[(beat / 16) % 2][0] / 2 * t);
    return 0.22f * env * std::sin(kTau * hz * t) + pad;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample-sounds GAME_DIR\n");
    return 1;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Sound";
  // The effects: mono at the plucked tone's rate.
  const bool ok = save(dir / "theme.ogg", theme()) &&
                  save(dir / "SEbeep.wav", TOOLwavFile(pluck(880.0f, 0.25f, 0.5f), 1, 22050)) &&
                  save(dir / "SEcmove.wav", TOOLwavFile(pluck(1320.0f, 0.08f, 0.3f), 1, 22050)) &&
                  TOOLwriteStorySounds(dir, save);
  if (!ok) std::fprintf(stderr, "sample-sounds: cannot write into %s\n", dir.string().c_str());
  return ok ? 0 : 1;
}
