#pragma once
// Tiny Ogg Vorbis streams made at test time with libvorbis's encoder, and the
// decoded PCM they should give.
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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
    std::vector<uint8_t> out;
    auto put = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, o.channels, o.rate, 0.3f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) put(page);

    int64_t done = 0;
    bool eos = false;
    while (!eos) {
        const int64_t n = std::min<int64_t>(1024, o.frames - done);
        if (n <= 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (int c = 0; c < o.channels; ++c)
                for (int64_t i = 0; i < n; ++i)
                    buf[c][i] = o.amplitude * float(std::sin(double(done + i) * 0.03 * (c + 1)));
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                if (op.e_o_s && o.lastGranule >= 0) op.granulepos = o.lastGranule;
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    put(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    while (ogg_stream_flush(&os, &page)) put(page);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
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
