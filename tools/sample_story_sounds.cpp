// The sounds of the sample's story: the characters' voice lines and the menu's decide sound.
#include "tools/sample_story_sounds.h"

#include <cmath>
#include <string>

#include "tools/wav_writer.h"

namespace {

// A voice line stands in as a murmur: a low tone whose pitch wanders like speech, in syllables.
std::vector<int16_t> murmur(float hz, float seconds) {
  const int n = static_cast<int>(22050 * seconds);
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = i / 22050.0f;
    const float syllable = 0.5f - 0.5f * std::cos(6.2831853f * 5.0f * t);
    const float pitch = hz * (1.0f + 0.08f * std::sin(6.2831853f * 1.5f * t));
    s[size_t(i)] = static_cast<int16_t>(9000 * syllable * std::sin(6.2831853f * pitch * t));
  }
  return s;
}

}  // namespace

bool TOOLwriteStorySounds(const std::filesystem::path& soundDir, SampleSave save) {
  // Character 1 speaks higher than character 2; lines run "CC_LLLLL".
  const struct {
    const char* name;
    float hz, seconds;
  } lines[] = {{"01_00001", 240.0f, 0.8f}, {"01_00002", 250.0f, 0.6f}, {"02_00001", 150.0f, 0.7f},
               {"02_00002", 140.0f, 0.9f}, {"SEok", 990.0f, 0.1f}};
  for (const auto& l : lines)
    if (!save(soundDir / (std::string(l.name) + ".wav"), TOOLwavFile(murmur(l.hz, l.seconds), 1, 22050))) return false;
  return true;
}
