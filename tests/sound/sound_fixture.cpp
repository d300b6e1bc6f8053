// Test fixtures of the sound tests: WAV bytes, Ogg files made with the encoder, in-memory files.
#include "sound/sound_fixture.h"

#include <vorbis/vorbisfile.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
