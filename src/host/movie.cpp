// The movie decoder on FFmpeg.
#include "host/movie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kRate = 44100;
constexpr int kIoBuffer = 32768;
// Packets of one stream held while the other is read ahead; a file that interleaves worse
// than this loses the oldest.
constexpr size_t kQueueLimit = 2048;
// Decode errors in a row after which a stream counts as ended: damaged data never spins.
constexpr int kErrorLimit = 64;

struct FormatFree {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
// The buffer is freed through the context because FFmpeg may have replaced the one first given to
// it, and avio_context_free does not free it.
struct IoFree {
  void operator()(AVIOContext* p) const {
    av_freep(&p->buffer);
    avio_context_free(&p);
  }
};
struct CodecFree {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFree {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
  void operator()(SwsContext* p) const { sws_freeContext(p); }
};
struct SwrFree {
  void operator()(SwrContext* p) const { swr_free(&p); }
};
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;

int readFile(void* opaque, uint8_t* buf, int size) {
  const int fd = *static_cast<int*>(opaque);
  for (;;) {
    const ssize_t n = ::read(fd, buf, static_cast<size_t>(size));
    if (n > 0) return static_cast<int>(n);
    // The end of the file must be told as AVERROR_EOF, not as 0. A read interrupted by a signal
    // goes round the loop again instead of counting as an error.
    if (n == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(errno);
  }
}

int64_t seekFile(void* opaque, int64_t offset, int whence) {
  const int fd = *static_cast<int*>(opaque);
  // AVSEEK_SIZE asks for the length of the file, not for a move, so fstat answers it and the read
  // position stays where it is.
  if (whence & AVSEEK_SIZE) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
  }
  // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek, so it is taken off first.
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// The demuxer may never open anything beside the one file.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

bool mpegVideo(AVCodecID id) { return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO; }
bool mpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3; }

std::unique_ptr<AVCodecContext, CodecFree> openDecoder(const AVStream* s) {
  const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
  if (!codec) return nullptr;
  std::unique_ptr<AVCodecContext, CodecFree> c(avcodec_alloc_context3(codec));
  if (!c || avcodec_parameters_to_context(c.get(), s->codecpar) < 0) return nullptr;
  c->thread_count = 1;  // one thread: the same pictures on every run, nothing running behind
  c->pkt_timebase = s->time_base;
  if (avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
  return c;
}

}  // namespace

struct HostMovie::Impl {
  // Members are destroyed in reverse order, and the cleanup depends on it: the demuxer goes before
  // the reader it uses, and the reader before the descriptor it points to. Keep file, io and fmt
  // in this order.
  Fd file;
  std::unique_ptr<AVIOContext, IoFree> io;
  std::unique_ptr<AVFormatContext, FormatFree> fmt;
  std::unique_ptr<AVCodecContext, CodecFree> video, audio;
  std::unique_ptr<SwsContext, SwsFree> sws;
  std::unique_ptr<SwrContext, SwrFree> swr;
  // cur is the picture being shown and next the one decoded ahead, whose time tells when cur is
  // over; advance swaps the two instead of copying.
  Frame cur, next, sound;
  Packet packet;
  int videoStream = -1, audioStream = -1;
  AVRational videoBase{1, 1}, audioBase{1, 1};
  // Each stream's own start is time 0 of the clock: the pictures and the sound of a clip
  // begin together though the multiplexer starts them a little apart.
  int64_t videoStart = 0, audioStart = 0;  // in each stream's time base
  int64_t frameMs = 40;    // one picture's duration
  bool haveCur = false, haveNext = false;
  int64_t curMs = 0, nextMs = 0;
  int64_t index = -1;
  std::deque<Packet> videoQueue, audioQueue;
  bool demuxEnd = false;
  // Set once a decoder has been told that no more packets come. It may still hand out frames it
  // held back, so the matching end flag is set only later.
  bool videoFlushed = false, audioFlushed = false;
  bool videoEnd = false, audioEnd = false;
  int videoErrors = 0, audioErrors = 0;
  int64_t produced = 0;         // sound frames since time 0, handed out or waiting
  bool soundAligned = false;    // the first sound after a seek has been placed on the clock
  std::vector<int16_t> pending;

  // With a 1/90000 base, ts 97200 and start 90000, the 7200 ticks between them give 80 ms.
  static int64_t toMs(int64_t ts, int64_t start, AVRational base) {
    return av_rescale_q(ts - start, base, AVRational{1, 1000});
  }

  // Reads one packet into the queue of its stream; false at the end of the file or on an error.
  bool readPacket() {
    if (demuxEnd) return false;
    Packet p(av_packet_alloc());
    if (!p || av_read_frame(fmt.get(), p.get()) < 0) {
      // A read error ends the file just as its real end does, and the flag stays set until a seek
      // clears it.
      demuxEnd = true;
      return false;
    }
    // A packet of a stream that was not chosen, or whose decoder is gone, finds no queue and is
    // freed with p. The call still returns true, since the file moved on.
    std::deque<Packet>* q = p->stream_index == videoStream && video   ? &videoQueue
                            : p->stream_index == audioStream && audio ? &audioQueue
                                                                      : nullptr;
    if (q) {
      if (q->size() >= kQueueLimit) q->pop_front();
      q->push_back(std::move(p));
    }
    return true;
  }

  // Feeds the decoder its next packet, or the end; false when there is nothing left to feed.
  bool feed(AVCodecContext* c, std::deque<Packet>& q, bool& flushed) {
    // Reading on for one stream fills the queue of the other on the way, so both decoders can
    // share one pass through the file.
    while (q.empty() && readPacket()) {
    }
    if (!q.empty()) {
      avcodec_send_packet(c, q.front().get());  // a damaged packet is passed over
      q.pop_front();
      return true;
    }
    // The end is announced once, by the null packet below. A later call with nothing queued
    // returns false, which makes the caller set its end flag.
    if (flushed) return false;
    flushed = true;
    avcodec_send_packet(c, nullptr);
    return true;
  }

  // Asks the decoder for a picture and feeds it a packet whenever it wants more, until a picture
  // comes out or the stream ends. On false, ms is left unchanged.
  bool nextPicture(AVFrame* into, int64_t& ms) {
    while (!videoEnd) {
      const int r = avcodec_receive_frame(video.get(), into);
      if (r == 0) {
        videoErrors = 0;
        const int64_t ts = into->best_effort_timestamp;
        // A picture without a timestamp follows the current one by one duration: after 80 ms with
        // frameMs 40 it gets 120. With no current picture it gets 0.
        ms = ts == AV_NOPTS_VALUE ? (haveCur ? curMs + frameMs : 0) : toMs(ts, videoStart, videoBase);
        return true;
      }
      if (r == AVERROR(EAGAIN)) {
        if (!feed(video.get(), videoQueue, videoFlushed)) videoEnd = true;
      } else if (r == AVERROR_EOF || ++videoErrors > kErrorLimit) {
        videoEnd = true;
      }
    }
    return false;
  }

  void appendSound(const uint8_t** in, int count, int64_t firstMs) {
    // This is an upper bound that includes samples the resampler still holds; swr_convert below
    // tells how many really came out.
    const int room = swr_get_out_samples(swr.get(), count);
    if (room <= 0) return;
    std::vector<int16_t> out(static_cast<size_t>(room) * 2);
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int got = swr_convert(swr.get(), dst, room, in, count);
    if (got <= 0) return;
    size_t skip = 0;
    if (!soundAligned) {
      soundAligned = true;
      // The first sound after an open or a seek is placed at its own time: a gap before it is
      // silence and a part before the wanted time is dropped.
      if (firstMs != AV_NOPTS_VALUE) {
        const int64_t at = firstMs * kRate / 1000;
        // For example, a first sound at 100 ms belongs at frame 4410; with produced at 0, 4410
        // silent frames, that is 8820 samples, go in before it.
        if (at > produced) pending.insert(pending.end(), static_cast<size_t>(at - produced) * 2, 0);
        else if (at < produced) skip = static_cast<size_t>(std::min<int64_t>(produced - at, got));
        if (at > produced) produced = at;
      }
    }
    // out and pending hold single samples while got, skip and produced count stereo frames, hence
    // the factor 2.
    pending.insert(pending.end(), out.begin() + static_cast<ptrdiff_t>(skip) * 2, out.begin() + got * 2);
    produced += got - static_cast<int64_t>(skip);
  }

  // Does one step per call: it appends one decoded frame, feeds one packet or ends the stream.
  // advance repeats it until enough sound is there.
  void decodeSound() {
    const int r = avcodec_receive_frame(audio.get(), sound.get());
    if (r == 0) {
      audioErrors = 0;
      const int64_t ts = sound->best_effort_timestamp;
      appendSound(const_cast<const uint8_t**>(sound->extended_data), sound->nb_samples,
                  ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : toMs(ts, audioStart, audioBase));
      av_frame_unref(sound.get());
    } else if (r == AVERROR(EAGAIN)) {
      if (!feed(audio.get(), audioQueue, audioFlushed)) audioEnd = true;
    } else if (r == AVERROR_EOF || ++audioErrors > kErrorLimit) {
      audioEnd = true;
      appendSound(nullptr, 0, AV_NOPTS_VALUE);  // what the resampler still holds
    }
  }
};

HostMovie::HostMovie(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying impl_ needs the complete Impl, which the header only declares.
HostMovie::~HostMovie() = default;

std::unique_ptr<HostMovie> HostMovie::open(const std::string& path, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<HostMovie>();
  };
  // A damaged file is reported once by the caller, not line by line by the decoders.
  av_log_set_level(AV_LOG_QUIET);
  // The reader keeps a pointer to file.fd inside this object, so the Impl must stay at its heap
  // address; only the pointer to it is moved into the HostMovie.
  auto m = std::make_unique<Impl>();
  m->file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m->file.fd < 0) return fail("cannot be opened");
  struct stat st;
  // Checked on the open descriptor rather than on the path, so the file tested is the file that is
  // read.
  if (::fstat(m->file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("is not a plain file");

  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
  if (!buffer) return fail("out of memory");
  // On success the context takes over the buffer; on failure it is still ours, which is why only
  // that branch frees it. The null is the write callback, as the file is only read.
  m->io.reset(avio_alloc_context(buffer, kIoBuffer, 0, &m->file.fd, readFile, nullptr, seekFile));
  if (!m->io) {
    av_free(buffer);
    return fail("out of memory");
  }
  AVFormatContext* fmt = avformat_alloc_context();
  if (!fmt) return fail("out of memory");
  fmt->pb = m->io.get();
  // Tells FFmpeg that pb belongs to the caller, so closing the demuxer leaves the reader for
  // IoFree to release.
  fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
  fmt->io_open = refuseOpen;
  // The context frees its option strings itself, so they must be av_strdup copies and not
  // literals.
  fmt->format_whitelist = av_strdup("mpeg");
  fmt->protocol_whitelist = av_strdup("file");
  const AVInputFormat* mpeg = av_find_input_format("mpeg");
  if (!mpeg) {
    // m->fmt does not own the context until the open has succeeded, so this exit has to free it by
    // hand.
    avformat_free_context(fmt);
    return fail("has no MPEG reader in this build");
  }
  if (avformat_open_input(&fmt, nullptr, mpeg, nullptr) < 0) return fail("is not an MPEG file");  // fmt freed
  m->fmt.reset(fmt);
  if (avformat_find_stream_info(fmt, nullptr) < 0) return fail("is not an MPEG file");
  // Falls back to the start of the whole file, converted from FFmpeg's microseconds to the
  // stream's time base, and to 0 when that is unknown too.
  auto startOf = [fmt](const AVStream* s) {
    if (s->start_time != AV_NOPTS_VALUE) return s->start_time;
    return fmt->start_time != AV_NOPTS_VALUE ? av_rescale_q(fmt->start_time, AV_TIME_BASE_Q, s->time_base) : int64_t(0);
  };

  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* s = fmt->streams[i];
    const AVCodecParameters* p = s->codecpar;
    if (m->videoStream < 0 && p->codec_type == AVMEDIA_TYPE_VIDEO && mpegVideo(p->codec_id) && p->width > 0 &&
        p->height > 0) {
      // If the decoder cannot be opened, videoStream stays -1 and a later video stream still gets
      // its chance.
      if ((m->video = openDecoder(s))) {
        m->videoStream = static_cast<int>(i);
        m->videoBase = s->time_base;
        m->videoStart = startOf(s);
        const AVRational fr = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        // 25 pictures a second give 1000 * 1 / 25 = 40 ms, and 30000/1001 gives 33. The lower
        // bound of 1 keeps a very high rate from rounding to 0.
        if (fr.num > 0 && fr.den > 0) m->frameMs = std::max<int64_t>(1, av_rescale(1000, fr.den, fr.num));
      }
    } else if (m->audioStream < 0 && p->codec_type == AVMEDIA_TYPE_AUDIO && mpegAudio(p->codec_id)) {
      auto dec = openDecoder(s);
      if (!dec || dec->sample_rate <= 0) continue;
      AVChannelLayout in{};
      // The resampler needs a definite channel layout, so an unspecified one is replaced by the
      // default for its channel count, or by stereo when the count is missing too.
      if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels <= 0 ||
          av_channel_layout_copy(&in, &dec->ch_layout) < 0)
        av_channel_layout_default(&in, dec->ch_layout.nb_channels > 0 ? dec->ch_layout.nb_channels : 2);
      AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
      SwrContext* swr = nullptr;
      const int made = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, kRate, &in, dec->sample_fmt,
                                           dec->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&in);
      std::unique_ptr<SwrContext, SwrFree> owned(swr);
      // Sound that cannot be converted is no reason to refuse the file: the stream is passed over,
      // and a later one may be taken instead.
      if (made < 0 || !owned || swr_init(owned.get()) < 0) continue;
      m->audio = std::move(dec);
      m->swr = std::move(owned);
      m->audioStream = static_cast<int>(i);
      m->audioBase = s->time_base;
      m->audioStart = startOf(s);
    }
  }
  if (!m->video && !m->audio) return fail("holds no MPEG video or sound");
  m->cur.reset(av_frame_alloc());
  m->next.reset(av_frame_alloc());
  m->sound.reset(av_frame_alloc());
  if (!m->cur || !m->next || !m->sound) return fail("out of memory");
  return std::unique_ptr<HostMovie>(new HostMovie(std::move(m)));
}

bool HostMovie::hasVideo() const { return impl_->video != nullptr; }
bool HostMovie::hasAudio() const { return impl_->audio != nullptr; }
int HostMovie::width() const { return impl_->video ? impl_->video->width : 0; }
int HostMovie::height() const { return impl_->video ? impl_->video->height : 0; }
int64_t HostMovie::pictureIndex() const { return impl_->index; }

void HostMovie::advance(int64_t ms, int64_t audioFrames) {
  Impl& m = *impl_;
  if (m.video) {
    // The first picture is taken whatever its time, so there is something to show even when ms
    // lies before it.
    if (!m.haveCur && m.nextPicture(m.cur.get(), m.curMs)) {
      m.haveCur = true;
      ++m.index;
    }
    while (m.haveCur) {
      if (!m.haveNext) m.haveNext = m.nextPicture(m.next.get(), m.nextMs);
      // next is kept when it is not due yet, and a later call tests it again without decoding.
      // With pictures at 0, 40 and 80 ms, ms 50 stops with 40 current and 80 waiting.
      if (!m.haveNext || m.nextMs > ms) break;
      std::swap(m.cur, m.next);
      m.curMs = m.nextMs;
      m.haveNext = false;
      ++m.index;
    }
  }
  if (m.audio)
    while (!m.audioEnd && m.produced < audioFrames) m.decodeSound();
}

void HostMovie::takeAudio(std::vector<int16_t>& out) {
  // The caller's old contents come back through the swap and are cleared, so out is replaced, not
  // added to.
  out.swap(impl_->pending);
  impl_->pending.clear();
}

bool HostMovie::ended(int64_t ms) const {
  const Impl& m = *impl_;
  // The last picture keeps its full duration: one at 960 ms with frameMs 40 is over at 1000.
  // videoEnd is set only by decoding, so advance must have reached the end first.
  const bool pictures = !m.video || (m.videoEnd && !m.haveNext && (!m.haveCur || ms >= m.curMs + m.frameMs));
  // Compares times without dividing: 44100 frames are over at 1000 ms, where both sides are
  // 44100000.
  const bool sound = !m.audio || (m.audioEnd && ms * kRate >= m.produced * 1000);
  return pictures && sound;
}

bool HostMovie::seek(int64_t ms) {
  Impl& m = *impl_;
  if (ms < 0) ms = 0;
  bool sought = false;
  if (ms > 0)
  {
    // The pictures lead the seek when there are any; a file with sound only is sought by its sound
    // stream.
    const int stream = m.video ? m.videoStream : m.audioStream;
    const AVRational base = m.video ? m.videoBase : m.audioBase;
    const int64_t start = m.video ? m.videoStart : m.audioStart;
    // ms counts from the stream's own start, which is added back to get a file timestamp. The
    // backward flag asks for a point at or before it, and advance decodes forward from there.
    sought = av_seek_frame(m.fmt.get(), stream, start + av_rescale_q(ms, AVRational{1, 1000}, base),
                           AVSEEK_FLAG_BACKWARD) >= 0;
  }
  // From the first byte when the time cannot be found: the pictures before ms are passed over.
  if (!sought && av_seek_frame(m.fmt.get(), -1, 0, AVSEEK_FLAG_BYTE) < 0) return false;
  // Packets and decoder state from before the jump would mix old pictures and sound into the new
  // position, so queues, decoders and resampler are all emptied.
  m.videoQueue.clear();
  m.audioQueue.clear();
  if (m.video) avcodec_flush_buffers(m.video.get());
  if (m.audio) {
    avcodec_flush_buffers(m.audio.get());
    swr_close(m.swr.get());
    // If the resampler cannot be restarted, the sound is given up and the seek still succeeds;
    // hasAudio answers false from then on.
    if (swr_init(m.swr.get()) < 0) m.audio.reset();
  }
  m.demuxEnd = m.videoFlushed = m.audioFlushed = m.videoEnd = m.audioEnd = false;
  m.videoErrors = m.audioErrors = 0;
  m.haveCur = m.haveNext = false;
  m.index = -1;
  m.pending.clear();
  // The count goes on from time 0 of the movie, not from the seek: at 2500 ms it starts at 110250,
  // and the audioFrames given to advance must be counted the same way.
  m.produced = ms * kRate / 1000;
  m.soundAligned = false;
  return true;
}

bool HostMovie::picture(uint8_t* out, int pitch, int w, int h) {
  Impl& m = *impl_;
  if (!m.haveCur || w <= 0 || h <= 0 || !out) return false;
  const AVFrame* f = m.cur.get();
  // The old context is released because this call either returns it again or frees it and makes a
  // new one for the changed size or format. Keeping it in m.sws would free it twice.
  SwsContext* s = sws_getCachedContext(m.sws.release(), f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                       w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  m.sws.reset(s);
  if (!s) return false;
  // BGRA is a packed format, so only the first plane and its pitch are used. out must have room
  // for h rows of pitch bytes.
  uint8_t* dst[4] = {out, nullptr, nullptr, nullptr};
  int lines[4] = {pitch, 0, 0, 0};
  return sws_scale(s, f->data, f->linesize, 0, f->height, dst, lines) > 0;
}
