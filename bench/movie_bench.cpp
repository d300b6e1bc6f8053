// Movie decoding and colour conversion per 800 x 600 picture, beside FFmpeg's decoder alone
// on the same file (no conversion), in the same process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "host/movie.h"
#include "tools/movie_writer.h"

namespace {

constexpr int kFrames = 50;

// The clip lives for the process and goes with it.
struct Clip {
  std::string path;
  ~Clip() { std::remove(path.c_str()); }
};

const std::string& clipPath() {
  static const Clip clip{[] {
    const std::string p = "/tmp/movies-bench-" + std::to_string(getpid()) + ".mpg";
    MovieClipParams params;
    params.width = 800;
    params.height = 600;
    params.frames = kFrames;
    params.toneHz = 0;
    if (!TOOLwriteMovieClip(p, params)) std::fprintf(stderr, "movie bench: ffmpeg could not make the clip\n");
    return p;
  }()};
  return clip.path;
}

// Seconds per picture of the whole clip through the movie layer: decode and BGRA at 800 x 600.
// Both passes are timed from the opened file on: opening and probing are once a movie.
double movieLayerPass(std::vector<uint8_t>& out) {
  auto m = HostMovie::open(clipPath(), nullptr);
  if (!m) return 0;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < kFrames; ++k) {
    m->advance(k * 40, 0);
    m->picture(out.data(), 800 * 4, 800, 600);
  }
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

// The yardstick: libavformat and libavcodec alone, pictures decoded and dropped.
double decoderAlonePass() {
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, clipPath().c_str(), av_find_input_format("mpeg"), nullptr) < 0) return 0;
  avformat_find_stream_info(fmt, nullptr);
  const int vs = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec = avcodec_find_decoder(fmt->streams[vs]->codecpar->codec_id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(c, fmt->streams[vs]->codecpar);
  c->thread_count = 1;
  avcodec_open2(c, codec, nullptr);
  AVPacket* p = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  int pictures = 0;
  const auto start = std::chrono::steady_clock::now();
  auto drain = [&] {
    while (avcodec_receive_frame(c, f) == 0) ++pictures;
  };
  while (av_read_frame(fmt, p) >= 0) {
    if (p->stream_index == vs && avcodec_send_packet(c, p) >= 0) drain();
    av_packet_unref(p);
  }
  avcodec_send_packet(c, nullptr);
  drain();
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  av_frame_free(&f);
  av_packet_free(&p);
  avcodec_free_context(&c);
  avformat_close_input(&fmt);
  return spent / (pictures ? pictures : 1);
}

void BM_MoviePicture800x600(benchmark::State& state) {
  std::vector<uint8_t> out(800 * 600 * 4);
  double ours = 0, alone = 0;
  int passes = 0;
  for (auto _ : state) {
    ours += movieLayerPass(out);
    alone += decoderAlonePass();
    ++passes;
  }
  state.counters["ms_per_picture"] = ours / passes * 1000;
  state.counters["decoder_alone_ms"] = alone / passes * 1000;
  // How many times the decoder's own time the layer takes with its conversion.
  state.counters["ratio"] = alone > 0 ? ours / alone : 0;
}
BENCHMARK(BM_MoviePicture800x600)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
