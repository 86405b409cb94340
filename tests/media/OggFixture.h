#pragma once
// Tiny Ogg Vorbis streams made at test time with libvorbis's encoder, and the
// decoded PCM they should give.
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/lib/OggEncoder.h"

struct OggOptions {
    int channels = 1;
    int rate = 44100;
    int64_t frames = 4410;
    float amplitude = 0.5f;
    int64_t lastGranule = -1;   // >= 0: written into the last page instead of the true one
};

// A tone (a different pitch per channel) encoded as one logical stream.
inline std::vector<uint8_t> EncodeOgg(const OggOptions& o)
{
    std::vector<float> samples(size_t(o.frames) * size_t(o.channels));
    for (int64_t i = 0; i < o.frames; ++i)
        for (int c = 0; c < o.channels; ++c)
            samples[size_t(i) * size_t(o.channels) + size_t(c)] = o.amplitude * float(std::sin(double(i) * 0.03 * (c + 1)));
    OggEncodeOptions e;
    e.channels = o.channels;
    e.rate = o.rate;
    e.lastGranule = o.lastGranule;
    std::vector<uint8_t> out;
    EncodeOggVorbis(samples, e, out);
    return out;
}

// One Ogg page (with a valid checksum) holding the given packet bytes.
inline std::vector<uint8_t> OggPageWith(const std::vector<uint8_t>& packet, bool bos, bool eos, int serial = 77)
{
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet op{};
    std::vector<uint8_t> copy = packet;
    op.packet = copy.data();
    op.bytes = long(copy.size());
    op.b_o_s = bos;
    op.e_o_s = eos;
    op.granulepos = 0;
    ogg_stream_packetin(&os, &op);
    std::vector<uint8_t> out;
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&os);
    return out;
}
