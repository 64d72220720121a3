/*
 * Turns a mono Sound into a complete Ogg Vorbis file in memory. encodeOgg sets up libvorbis,
 * writes the three header packets, then feeds the samples in chunks and drains finished packets
 * after each one. Packets go into the Ogg stream, and the pages it yields are appended to the
 * output vector. Each set-up step builds on the one before, so their order matters.
 */
#include "OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace assetgen {

namespace {

// libvorbis's state, released in reverse order of making whatever happens.
struct Encoder {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  // These flags are set only after the matching init calls, so a throw on a refused quality skips
  // clearing states that were never initialised.
  bool analysing = false;
  bool streaming = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (streaming) ogg_stream_clear(&stream);
    if (analysing) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

// The page only points into the stream's buffers, which later stream calls may overwrite, so both
// parts are copied at once.
void append(std::vector<std::uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> encodeOgg(const Sound& sound, int serial, float quality) {
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, 1, kSampleRate, quality) != 0)
    throw std::runtime_error("the Vorbis encoder refused quality " + std::to_string(quality));
  // No vendor or other comments beyond libvorbis's own: the bytes depend on the samples only.
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  e.analysing = true;
  ogg_stream_init(&e.stream, serial);
  e.streaming = true;

  std::vector<std::uint8_t> out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &header);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&e.stream, &page) != 0) append(out, page);  // audio starts on a page of its own

  constexpr std::size_t kChunk = 1024;
  // A count of zero would signal the end of the stream, and the loop below never passes it: 2500
  // samples go in as 1024, 1024 and 452.
  const auto feed = [&](std::size_t from, std::size_t count) {
    float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) buffer[0][i] = std::clamp(sound.samples[from + i], -1.0f, 1.0f);
    vorbis_analysis_wrote(&e.dsp, static_cast<int>(count));
  };
  const auto drain = [&] {
    ogg_packet packet;
    // A chunk may yield no block or several, because libvorbis holds samples back until a block
    // can be formed.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ogg_stream_pageout(&e.stream, &page) != 0) append(out, page);
      }
    }
  };
  for (std::size_t from = 0; from < sound.samples.size(); from += kChunk) {
    feed(from, std::min(kChunk, sound.samples.size() - from));
    drain();
  }
  vorbis_analysis_wrote(&e.dsp, 0);  // the end: the last packet's granule position is the sample count
  drain();
  while (ogg_stream_flush(&e.stream, &page) != 0) append(out, page);
  return out;
}

}  // namespace assetgen
