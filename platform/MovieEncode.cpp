// Writes short movies (MPEG-4 part 2 pictures, MPEG audio layer II sound, in
// an AVI container) for the tests and the game-data tools.
#include "platform/Movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Text.h"

namespace platform {
namespace {

// Owns the libav objects that live for the whole of EncodeMovie, so an early return there releases
// whatever exists by then. Pointers start null because the libav free calls accept null. The two
// streams are not freed here, as they belong to format.
struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;

    // avformat_free_context does not close the output, and pb can only be reached through format,
    // so the file is closed first.
    ~Encoder()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&sound);
        sws_freeContext(sws);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Called after each frame sent. An encoder that wants more input and one that is fully flushed
    // both answer non-zero, which ends the loop; only a failed write gives false.
    bool Drain(AVCodecContext* ctx, AVStream* st)
    {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            // The encoder counts in its own time base, but avformat_write_header may have replaced
            // the stream's, so the stream's value is read here for each packet.
            av_packet_rescale_ts(packet, ctx->time_base, st->time_base);
            packet->stream_index = st->index;
            // The muxer takes over the packet's data and leaves the packet blank, ready for the
            // next receive without an unref.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    }
};

} // namespace

// Sets up both encoders, writes the header, then for each picture paints, converts and encodes it,
// followed by the sound that belongs to its time. Interleaving this way keeps the two streams
// close together in the file.
bool EncodeMovie(const std::u16string& path, const MovieEncodeSettings& s, MovieFramePainter paint, void* context,
                 std::string& error)
{
    // The level is global to libav, so this also silences the decoder side of the process, and
    // stays in force after the return.
    av_log_set_level(AV_LOG_QUIET);
    if (s.width <= 0 || s.height <= 0 || s.frames <= 0 || s.fps <= 0) {
        error = "bad settings";
        return false;
    }
    Encoder e;
    const std::string file = Utf8FromWide(path);
    if (avformat_alloc_output_context2(&e.format, nullptr, "avi", file.c_str()) < 0 || !e.format) {
        error = "no container";
        return false;
    }
    const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!vc || !(e.video = avcodec_alloc_context3(vc))) {
        error = "no picture encoder";
        return false;
    }
    // MPEG-4 wants even sizes; odd ones are padded by one pixel.
    e.video->width = (s.width + 1) & ~1;
    // A height of 47 gives 48, while 48 becomes 49 and drops back to 48 when the low bit is
    // cleared.
    e.video->height = (s.height + 1) & ~1;
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, which lets the loop use the frame number as its pts.
    e.video->time_base = AVRational{1, s.fps};
    e.video->framerate = AVRational{s.fps, 1};
    // Each picture is a key frame and decodes without its neighbours.
    e.video->gop_size = 1;
    e.video->bit_rate = 4000000;
    e.video->thread_count = 1;
    // Has to be set before avcodec_open2, which reads the flag when it builds the codec headers.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.video, vc, nullptr) < 0 || !(e.videoStream = avformat_new_stream(e.format, nullptr)) ||
        avcodec_parameters_from_context(e.videoStream->codecpar, e.video) < 0) {
        error = "cannot open the picture encoder";
        return false;
    }
    e.videoStream->time_base = e.video->time_base;
    if (s.withAudio) {
        const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!ac || !(e.audio = avcodec_alloc_context3(ac))) {
            error = "no sound encoder";
            return false;
        }
        e.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        e.audio->sample_rate = 44100;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&e.audio->ch_layout, &stereo);
        e.audio->bit_rate = 128000;
        e.audio->time_base = AVRational{1, 44100};
        if (avcodec_open2(e.audio, ac, nullptr) < 0 || !(e.audioStream = avformat_new_stream(e.format, nullptr)) ||
            avcodec_parameters_from_context(e.audioStream->codecpar, e.audio) < 0) {
            error = "cannot open the sound encoder";
            return false;
        }
        e.audioStream->time_base = e.audio->time_base;
    }
    // Opening truncates an existing file, so it waits until the encoders are known to work.
    if (avio_open(&e.format->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = "cannot write " + file;
        return false;
    }
    if (avformat_write_header(e.format, nullptr) < 0) {
        error = "cannot write the header";
        return false;
    }
    e.packet = av_packet_alloc();
    e.frame = av_frame_alloc();
    e.frame->format = e.video->pix_fmt;
    e.frame->width = e.video->width;
    e.frame->height = e.video->height;
    if (!e.packet || av_frame_get_buffer(e.frame, 0) < 0) {
        error = "out of memory";
        return false;
    }
    // Both sides have the same size: only the colour format changes, nothing is scaled.
    e.sws = sws_getContext(e.video->width, e.video->height, AV_PIX_FMT_BGRA, e.video->width, e.video->height,
                           AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    if (!e.sws) {
        error = "no conversion";
        return false;
    }
    std::vector<uint8_t> bgra(size_t(e.video->width) * size_t(e.video->height) * 4, 0);
    // Not cleared between pictures: pixels a painter leaves alone keep their values from the
    // previous call.
    std::vector<uint8_t> painted(size_t(s.width) * size_t(s.height) * 4, 0);
    int64_t samplesDone = 0;
    for (int32_t n = 0; n < s.frames; ++n) {
        paint(n, s.width, s.height, painted.data(), context);
        for (int32_t y = 0; y < e.video->height; ++y)
            for (int32_t x = 0; x < e.video->width; ++x) {
                // Padding repeats the last column and row. With a width of 63 the encoder has 64
                // columns, and x = 63 reads painted column 62.
                const int32_t sx = std::min(x, s.width - 1), sy = std::min(y, s.height - 1);
                std::memcpy(&bgra[(size_t(y) * size_t(e.video->width) + size_t(x)) * 4],
                            &painted[(size_t(sy) * size_t(s.width) + size_t(sx)) * 4], 4);
            }
        // The encoder may still hold a reference to the previous picture's buffer; in that case
        // this provides a fresh one instead of overwriting it.
        if (av_frame_make_writable(e.frame) < 0) return false;
        const uint8_t* src[1] = {bgra.data()};
        const int srcStride[1] = {e.video->width * 4};
        sws_scale(e.sws, src, srcStride, 0, e.video->height, e.frame->data, e.frame->linesize);
        e.frame->pts = n;
        if (avcodec_send_frame(e.video, e.frame) < 0 || !e.Drain(e.video, e.videoStream)) {
            error = "picture encoding failed";
            return false;
        }
        // Sound up to the end of this picture (after the last one: to the end of the tone).
        if (e.audio) {
            const int32_t soundFrames = s.soundFrames > 0 ? s.soundFrames : s.frames;
            // A tone shorter than the pictures stops at soundFrames; a longer one is written in
            // full after the last picture.
            const int32_t upTo = n == s.frames - 1 ? soundFrames : std::min(n + 1, soundFrames);
            const int64_t until = int64_t(upTo) * 44100 / s.fps;
            const int size = e.audio->frame_size > 0 ? e.audio->frame_size : 1152;
            // Only whole blocks are written until the last picture, whose final block may
            // overshoot. At 10 fps with blocks of 1152, picture 0 has until = 4410 and gets 3
            // blocks (3456 samples); ten pictures need 44100 and end at 39 blocks (44928).
            while (samplesDone + size <= until || (n == s.frames - 1 && samplesDone < until)) {
                AVFrame* f = av_frame_alloc();
                f->format = AV_SAMPLE_FMT_S16;
                f->nb_samples = size;
                f->sample_rate = 44100;
                av_channel_layout_copy(&f->ch_layout, &e.audio->ch_layout);
                if (av_frame_get_buffer(f, 0) < 0) {
                    av_frame_free(&f);
                    return false;
                }
                auto* pcm = reinterpret_cast<int16_t*>(f->data[0]);
                for (int i = 0; i < size; ++i) {
                    // Time comes from the running sample count, so the wave continues without a
                    // jump from block to block.
                    const double t = double(samplesDone + i) / 44100.0;
                    const auto v = int16_t(std::lround(8000.0 * std::sin(2.0 * 3.14159265358979 * s.toneHz * t)));
                    pcm[2 * i] = pcm[2 * i + 1] = v;
                }
                f->pts = samplesDone;
                samplesDone += size;
                const bool ok = avcodec_send_frame(e.audio, f) >= 0 && e.Drain(e.audio, e.audioStream);
                av_frame_free(&f);
                if (!ok) {
                    error = "sound encoding failed";
                    return false;
                }
            }
        }
    }
    // A null frame tells the encoder that no more input follows, so Drain can fetch the packets it
    // still holds.
    avcodec_send_frame(e.video, nullptr);
    e.Drain(e.video, e.videoStream);
    if (e.audio) {
        avcodec_send_frame(e.audio, nullptr);
        e.Drain(e.audio, e.audioStream);
    }
    // Finishes the container's index and sizes, so it must come after the last packet and while
    // the output is still open.
    if (av_write_trailer(e.format) < 0) {
        error = "cannot finish the file";
        return false;
    }
    return true;
}

} // namespace platform
