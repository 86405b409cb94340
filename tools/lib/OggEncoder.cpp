/*
 * Encodes interleaved float samples to an Ogg Vorbis stream in one call: headers first, then
 * frames in chunks until the encoder marks its last packet. Finished pages are appended to out,
 * behind whatever it already holds.
 */
#include "tools/lib/OggEncoder.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

bool EncodeOggVorbis(const std::vector<float>& samples, const OggEncodeOptions& o, std::vector<uint8_t>& out)
{
    if (o.channels <= 0) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, o.channels, o.rate, o.quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    auto put = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, o.serial);
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    // Flushing, rather than waiting for a full page, closes the header pages so that audio begins
    // on a fresh page, as Ogg Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) put(page);

    // The division drops an incomplete last frame: 5 samples in 2 channels give 2 frames.
    const size_t channels = size_t(o.channels), frames = samples.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            // Writing 0 frames tells libvorbis the input has ended; the blocks that follow lead to
            // the end-of-stream packet, whose page ends the outer loop.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t c = 0; c < channels; ++c)
                for (size_t i = 0; i < n; ++i) buf[c][i] = std::clamp(samples[(done + i) * channels + c], -1.0f, 1.0f);
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                // Only the packet marked end of stream is changed, so earlier pages keep their
                // real positions.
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
    // vorbis_info goes last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}
