/*
 * Turns file bytes into Ogg pages, pages into packets, and packets into 16-bit samples in one
 * buffer owned by the decoder. Open attaches the file and runs ReadHeaders, whose success sets
 * synthesisReady; until then Decode fails and the format getters give 0. Playback alternates
 * Decode, which shows the frames waiting in the synthesis, and Consume, which removes them. Rewind
 * and TotalSamples move the same stream position that Decode reads from.
 */
#include "media/OggVorbisDecoder.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>

#include "base/Log.h"

// The ready flags record which library structures are set up, so that Clear releases those and no
// others. needPacket is false while the synthesis may still hold frames that Decode has not handed
// out.
struct OggVorbisDecoder::State {
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    bool streamReady = false;
    ogg_page page{};
    ogg_packet packet{};
    bool endOfFile = false;
    bool endOfStreamPage = false;   // the last page taken closed the logical stream
    int64_t lastGranule = 0;        // of the last page of the stream that carried one
    StreamFile file;
    vorbis_info info{};
    vorbis_comment comment{};
    bool infoReady = false;
    bool commentReady = false;
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool synthesisReady = false;
    uint8_t pcm[kChunkBytes] = {};
    bool needPacket = true;
    int32_t pendingFrames = 0;
};

int16_t OggVorbisDecoder::ToSample(float value)
{
    // 0.5 gives 16383.5 and so 16383; -1.0 gives -32767; 1.5 gives 49150.5 and is held to 32767.
    float v = value * 32767.0f;
    // NaN must leave here: it fails both comparisons of the clamp, and converting it to an integer
    // is undefined.
    if (v != v) return 0;
    // Held to the range before the truncating conversion.
    return int16_t(std::clamp(v, -32768.0f, 32767.0f));
}

OggVorbisDecoder::OggVorbisDecoder() : s_(std::make_unique<State>())
{
    ogg_sync_init(&s_->sync);
}

OggVorbisDecoder::~OggVorbisDecoder()
{
    // Clear still resets the sync state, so the sync buffer is freed after it.
    Clear();
    ogg_sync_clear(&s_->sync);
}

bool OggVorbisDecoder::IsReady() const { return s_->synthesisReady; }
int32_t OggVorbisDecoder::Channels() const { return s_->synthesisReady ? s_->info.channels : 0; }
int32_t OggVorbisDecoder::Rate() const { return s_->synthesisReady ? int32_t(s_->info.rate) : 0; }

bool OggVorbisDecoder::Open(ResourceHandle* handle)
{
    Clear();
    if (!s_->file.AttachBorrowed(handle)) return false;
    if (ReadHeaders()) return true;
    Clear();
    return false;
}

bool OggVorbisDecoder::ReadHeaders()
{
    State& s = *s_;
    // Rewind already takes in the first page, which sets up the logical stream, so the NextPacket
    // below finds the first header there.
    Rewind();
    if (!NextPacket()) {
        LogWrite(1, u"OggVorbisDecoder::ReadHeaders : no Ogg page in the stream\n");
        return false;
    }
    vorbis_info_init(&s.info);
    vorbis_comment_init(&s.comment);
    // Set before the first header is parsed, so that Clear releases both structures when parsing
    // fails.
    s.infoReady = s.commentReady = true;
    if (vorbis_synthesis_headerin(&s.info, &s.comment, &s.packet) < 0) {
        LogWrite(1, u"OggVorbisDecoder::ReadHeaders : the stream is not Vorbis\n");
        Clear();
        return false;
    }
    // The comment and setup headers must follow; without the setup header
    // there is nothing to decode with.
    for (int i = 0; i < 2; ++i) {
        if (!NextPacket() || vorbis_synthesis_headerin(&s.info, &s.comment, &s.packet) < 0) {
            // i + 2 is the header's place in the stream: 2 for the comments, 3 for the setup.
            LogWrite(1, u"OggVorbisDecoder::ReadHeaders : Vorbis header %d is missing or damaged\n", i + 2);
            Clear();
            return false;
        }
    }
    vorbis_comment_clear(&s.comment);
    s.commentReady = false;
    // Formats the mixer plays, and ring blocks larger than a chunk.
    if (s.info.channels < 1 || s.info.channels > 8 || s.info.rate < 8000 || s.info.rate > 192000) {
        LogWrite(1, u"OggVorbisDecoder::ReadHeaders : unsupported format[%d channels, %d Hz]\n", s.info.channels,
                 int32_t(std::clamp<long>(s.info.rate, -1, 0x7FFFFFFF)));
        Clear();
        return false;
    }
    if (vorbis_synthesis_init(&s.dsp, &s.info) != 0) {
        LogWrite(1, u"OggVorbisDecoder::ReadHeaders : Vorbis synthesis could not start\n");
        Clear();
        return false;
    }
    if (vorbis_block_init(&s.dsp, &s.block) != 0) {
        // synthesisReady is still false here, so Clear would pass over the synthesis state; it has
        // to be released by hand.
        vorbis_dsp_clear(&s.dsp);
        Clear();
        return false;
    }
    s.synthesisReady = true;
    s.needPacket = true;
    s.pendingFrames = 0;
    return true;
}

bool OggVorbisDecoder::Rewind()
{
    State& s = *s_;
    // Bytes buffered from the old position must go before the seek, or they would be joined to
    // those read from the start.
    ogg_sync_reset(&s.sync);
    s.endOfFile = false;
    s.endOfStreamPage = false;
    if (s.streamReady) ogg_stream_clear(&s.stream);
    s.streamReady = false;
    if (s.synthesisReady) vorbis_synthesis_restart(&s.dsp);
    s.needPacket = true;
    // The restart threw away the waiting frames, so a later Consume must not try to remove them.
    s.pendingFrames = 0;
    if (!s.file.IsValid() || !s.file.Handle()->Seek(s.file.StartOffset())) {
        // Marks the end so that ReadPage refuses to read from an unknown position.
        s.endOfFile = true;
        return false;
    }
    ReadPage();
    return true;
}

bool OggVorbisDecoder::ReadPage()
{
    State& s = *s_;
    if (s.endOfFile || !s.file.IsValid()) return false;
    for (;;) {
        // 1 is a complete page, a negative result means bytes were skipped, and 0 asks for more
        // data, which is fetched below in blocks of up to 4096 bytes.
        const int got = ogg_sync_pageout(&s.sync, &s.page);
        if (got == 1) break;
        if (got < 0) continue;   // bytes that are no page were skipped
        char* buffer = ogg_sync_buffer(&s.sync, 4096);
        const size_t read = buffer ? s.file.Handle()->Read(buffer, 4096) : 0;
        if (read == 0) {
            s.endOfFile = true;
            return false;
        }
        ogg_sync_wrote(&s.sync, long(read));
    }
    if (!s.streamReady) {
        // The first page after a reset decides which logical stream is followed, by its serial
        // number.
        ogg_stream_init(&s.stream, ogg_page_serialno(&s.page));
        s.streamReady = true;
    }
    // Pages of another logical stream are refused here and skipped.
    if (ogg_stream_pagein(&s.stream, &s.page) == 0) {
        // A page on which no packet ends carries -1; the last real position is kept then.
        if (ogg_page_granulepos(&s.page) >= 0) s.lastGranule = ogg_page_granulepos(&s.page);
        if (ogg_page_eos(&s.page)) s.endOfStreamPage = true;
    }
    return true;
}

bool OggVorbisDecoder::NextPacket()
{
    State& s = *s_;
    for (;;) {
        if (s.streamReady) {
            const int got = ogg_stream_packetout(&s.stream, &s.packet);
            if (got == 1) return true;
            if (got < 0) continue;   // a gap in the data; the next packet follows
            // Tested only once the stream has no more packets to give, so those on the closing
            // page are still delivered.
            if (s.endOfStreamPage) return false;
        }
        if (!ReadPage()) return false;
    }
}

// Walks every packet without decoding it. The playing position is lost: the next Decode starts
// from the beginning.
int64_t OggVorbisDecoder::TotalSamples()
{
    State& s = *s_;
    Rewind();
    s.lastGranule = 0;
    while (NextPacket()) {
    }
    // Taken before the second Rewind, which reads the first page again and may overwrite
    // lastGranule.
    const int64_t samples = std::max<int64_t>(s.lastGranule, 0);
    Rewind();
    return samples;
}

bool OggVorbisDecoder::Decode(const uint8_t*& pcm, uint32_t& bytes)
{
    State& s = *s_;
    // Points into the decoder's own buffer, so the chunk is valid only until the next Decode or
    // the decoder's destruction.
    pcm = s.pcm;
    bytes = 0;
    if (!s.synthesisReady) return false;
    float** channels = nullptr;
    int frames = 0;
    for (;;) {
        if (s.needPacket) {
            if (!NextPacket()) return false;
            // After a Rewind the three header packets come by again; vorbis_synthesis refuses them
            // as non-audio, and they are passed over like damaged packets.
            if (vorbis_synthesis(&s.block, &s.packet) == 0) vorbis_synthesis_blockin(&s.dsp, &s.block);
        }
        s.needPacket = false;
        frames = vorbis_synthesis_pcmout(&s.dsp, &channels);
        if (frames > 0) break;
        // A packet may yield no frames, as the first audio packet does because blocks overlap, so
        // the loop fetches another.
        s.needPacket = true;
    }
    const int32_t count = s.info.channels;
    // Whole frames only: 2 channels allow 2048 frames (8192 bytes), 6 channels 682 frames (8184
    // bytes). Frames beyond that stay in the synthesis for the next call.
    frames = std::min<int>(frames, int(kChunkSamples) / count);
    for (int f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < count; ++c) {
            const int16_t sample = ToSample(channels[c][f]);
            uint8_t* at = s.pcm + size_t(f * count + c) * 2;
            // Low byte first whatever the machine's byte order: -2 is 0xFFFE and is stored as FE
            // FF.
            at[0] = uint8_t(uint16_t(sample) & 0xFF);
            at[1] = uint8_t(uint16_t(sample) >> 8);
        }
    }
    s.pendingFrames = frames;
    bytes = uint32_t(frames * count * 2);
    return true;
}

void OggVorbisDecoder::Consume()
{
    State& s = *s_;
    // Removes just the frames the last Decode handed out. Without this call Decode would give the
    // same chunk again; a second call does nothing.
    if (s.synthesisReady && s.pendingFrames > 0) vorbis_synthesis_read(&s.dsp, s.pendingFrames);
    s.pendingFrames = 0;
}

void OggVorbisDecoder::Clear()
{
    State& s = *s_;
    if (s.synthesisReady) {
        // The block refers to the synthesis state and that to the stream info, so they are
        // released in this order.
        vorbis_block_clear(&s.block);
        vorbis_dsp_clear(&s.dsp);
        s.synthesisReady = false;
    }
    if (s.commentReady) vorbis_comment_clear(&s.comment);
    if (s.infoReady) vorbis_info_clear(&s.info);
    s.commentReady = s.infoReady = false;
    s.needPacket = true;
    s.pendingFrames = 0;
    ClearStream();
}

void OggVorbisDecoder::ClearStream()
{
    State& s = *s_;
    if (s.streamReady) ogg_stream_clear(&s.stream);
    s.streamReady = false;
    // Reset rather than cleared, so the decoder can be opened again.
    ogg_sync_reset(&s.sync);
    s.endOfFile = false;
    s.endOfStreamPage = false;
    s.file.Close();
}
