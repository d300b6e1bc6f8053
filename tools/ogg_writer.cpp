// Ogg Vorbis files encoded from a sample function, for fixtures and the sample game's music.
#include "tools/ogg_writer.h"

#include <vorbis/vorbisenc.h>

// Encodes audio pulled from a callback into a complete Ogg Vorbis stream held in memory. The three
// header packets go out first; then the loop feeds the analyser short runs of frames and drains
// each finished block through the bitrate manager into packets, which the stream state gathers
// into pages. The flush helper appends those pages to the result. The codec states build on one
// another, so they are set up from the info outward and cleared in reverse.
std::vector<uint8_t> TOOLencodeOgg(uint32_t frames, int channels, long rate, float quality, int serial,
                                   const std::function<float(uint32_t frame, int channel)>& sample) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, quality);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  std::vector<uint8_t> out;
  auto flush = [&](bool force) {
    ogg_page og;
    while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.insert(out.end(), og.header, og.header + og.header_len);
      out.insert(out.end(), og.body, og.body + og.body_len);
    }
  };
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  // Forced, because Vorbis audio must begin on a fresh page after the headers.
  flush(true);
  uint32_t done = 0;
  bool eos = false;
  while (!eos) {
    // With 2500 frames the passes take 1024, 1024 and 452, then 0.
    const uint32_t n = frames - done < 1024 ? frames - done : 1024;
    if (n == 0) {
      // Zero marks the end of input; the last packet then carries e_o_s, which ends the outer
      // loop.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = sample(done + i, c);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flush(false);
        if (op.e_o_s) eos = true;
      }
    }
  }
  flush(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}
