// Test and sample movies made by the ffmpeg command.
#include "tools/movie_writer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

// Makes test movies by writing raw frames and a raw tone to scratch files for ffmpeg to encode,
// and reads a frame's number back from its picture. TOOLwriteMovieClip gathers the arguments in
// the order ffmpeg needs, inputs first, then codec options, then the output path. It and
// TOOLreadMovieBars must agree on the bars: eight columns in the top half, highest bit at the
// left.
extern char** environ;

namespace {

bool writeBytes(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  // Closes the file even after a short write, and counts a failed close, since buffered bytes may
  // reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

// Runs a program with its arguments, no shell between; true when it exits with 0.
bool run(std::vector<std::string> args) {
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the program has
  // started.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool TOOLwriteMovieClip(const std::string& path, const MovieClipParams& params) {
  const std::string rawVideo = path + ".frames.rgb", rawSound = path + ".tone.s16";
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  if (params.video) {
    const int w = params.width, h = params.height;
    std::vector<uint8_t> frames(size_t(w) * size_t(h) * 3 * size_t(params.frames));
    for (int f = 0; f < params.frames; ++f)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint8_t* p = frames.data() + ((size_t(f) * h + y) * w + x) * 3;
          if (y < h / 2) {
            // At width 160 a column is 20 pixels wide: x = 45 lies in column 2 and shows bit 5.
            // Eight bits are drawn, so frame 256 looks like frame 0.
            const int bit = 7 - x * 8 / w;
            const uint8_t v = ((f >> bit) & 1) ? 255 : 0;
            p[0] = p[1] = p[2] = v;
          } else {
            p[0] = (MOVIE_CLIP_LOWER_RGB >> 16) & 0xFF;
            p[1] = (MOVIE_CLIP_LOWER_RGB >> 8) & 0xFF;
            p[2] = MOVIE_CLIP_LOWER_RGB & 0xFF;
          }
        }
    if (!writeBytes(rawVideo, frames.data(), frames.size())) return false;
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", std::to_string(w) + "x" + std::to_string(h),
                             "-r", std::to_string(params.fps), "-i", rawVideo});
  }
  if (params.toneHz > 0) {
    // The tone lasts as long as the frames: 25 frames at 25 a second give 44100 samples.
    const int n = static_cast<int>(44100.0 * params.frames / params.fps);
    std::vector<int16_t> tone(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) tone[size_t(i)] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * params.toneHz * i / 44100.0)));
    if (!writeBytes(rawSound, tone.data(), tone.size() * 2)) return false;
    args.insert(args.end(), {"-f", "s16le", "-ar", "44100", "-ac", "1", "-i", rawSound});
  }
  if (params.video) args.insert(args.end(), {"-c:v", "mpeg1video", "-q:v", "2", "-g", "5", "-bf", "0"});
  if (params.toneHz > 0) args.insert(args.end(), {"-c:a", "mp2", "-b:a", "128k"});
  args.insert(args.end(), {"-f", "mpeg", path});
  const bool ok = run(args);
  std::error_code ec;
  std::filesystem::remove(rawVideo, ec);
  std::filesystem::remove(rawSound, ec);
  return ok;
}

int TOOLreadMovieBars(const uint8_t* pixels, int pitch, int w, int h) {
  int n = 0;
  for (int b = 0; b < 8; ++b) {
    // Samples the middle of each column, away from edges that coding and scaling blur: x is 10,
    // 30, 50 and so on at width 160.
    const int x = (2 * b + 1) * w / 16, y = h / 4;
    const uint8_t* p = pixels + size_t(y) * size_t(pitch) + size_t(x) * 4;
    const int luma = (p[0] + p[1] + p[2]) / 3;
    n = n * 2 + (luma >= 128 ? 1 : 0);
  }
  return n;
}
