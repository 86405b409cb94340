/*
 * Plays a movie from a byte source with FFmpeg: a decoder thread reads packets, converts pictures
 * to bottom-up B, G, R rows and sound to 16-bit stereo, and queues both. The owner calls Pump
 * regularly, which compares the movie clock with the picture times, gives the newest due picture
 * to the sink and reports the end as an event. The decoder thread also feeds the sound ring. One
 * mutex guards the queues, the clock and the flags, and a generation number keeps data decoded
 * before a rewind out of the queues.
 */
#include "platform/Movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Shared by all players and read at each Pump, so a change also reaches movies that are already
// open.
std::atomic<bool> g_deterministic{false};

// Frames decoded ahead at most; the sound is kept this far ahead of its play
// position in a ring of twice the length.
constexpr size_t kFramesAhead = 8;
// Hard limits of what is decoded ahead while the other stream still wants
// more: pictures, and multiples of the sound wanted ahead.
constexpr size_t kFramesLimit = 4 * kFramesAhead;
constexpr size_t kSoundLimit = 8;
// The sound wanted ahead (400 ms) must stay below the ring length (1000 ms), or writing would run
// over sound not yet played.
constexpr uint32_t kAudioAheadMs = 400;
constexpr uint32_t kAudioRingMs = 1000;
constexpr uint32_t kAudioBlock = 4;   // bytes of one output frame (16-bit stereo)
// How long a deterministic Pump waits for the decoder before it shows what it has.
constexpr int kDeterministicWaitMs = 3000;

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Shows a stretch of a file as if it were a whole one, so a movie can lie inside a larger file.
// Positions are relative to base_: with base_ 1000, Seek(20) goes to file position 1020.
class FileRangeSource : public MovieByteSource {
public:
    bool Open(const std::u16string& path, int64_t offset, int64_t size)
    {
        if (!file_.Open(path, File::Mode::Read)) return false;
        // A negative offset selects the whole file, and the size argument is then ignored.
        base_ = offset < 0 ? 0 : offset;
        size_ = offset < 0 ? file_.Size() : size;
        return size_ >= 0 && file_.Seek(base_);
    }
    size_t Read(void* buffer, size_t size) override
    {
        const int64_t left = size_ - position_;
        if (left <= 0) return 0;
        // Cuts the request at the end of the range: with size_ 500 and position_ 480, a request
        // for 100 bytes reads 20. Otherwise the demuxer would see whatever follows in the file.
        if (int64_t(size) > left) size = size_t(left);
        const size_t got = file_.Read(buffer, size);
        position_ += int64_t(got);
        return got;
    }
    bool Seek(int64_t offset) override
    {
        // The position just behind the last byte is allowed, and a failed seek leaves position_
        // unchanged.
        if (offset < 0 || offset > size_ || !file_.Seek(base_ + offset)) return false;
        position_ = offset;
        return true;
    }
    int64_t Size() override { return size_; }

private:
    File file_;
    int64_t base_ = 0;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

// FFmpeg's read callback. Zero bytes must become AVERROR_EOF, since FFmpeg does not take 0 as the
// end; a source that fails with 0 therefore also looks like the end.
int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    const size_t got = static_cast<MovieByteSource*>(opaque)->Read(buffer, size_t(size));
    return got ? int(got) : AVERROR_EOF;
}

int64_t SeekSource(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<MovieByteSource*>(opaque);
    const int64_t size = source->Size();
    // With AVSEEK_SIZE FFmpeg asks for the length only, and nothing may move.
    if (whence & AVSEEK_SIZE) return size;
    int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    // For SEEK_END the offset is normally zero or negative: size 500 and offset -20 give 480.
    case SEEK_END: target = size + offset; break;
    default: return -1;   // the demuxer tracks its own position and never asks for SEEK_CUR here
    }
    return source->Seek(target) ? target : -1;
}

struct DecodedFrame {
    int64_t ptsMs = 0;
    uint64_t generation = 0;
    std::vector<uint8_t> bits;
};

// Two threads share a player: the owner calls the public methods, and thread_ runs Decode. After
// Init the FFmpeg contexts belong to the decoder thread alone; what both sides change is guarded
// by lock_. Methods with Locked in their name expect the caller to hold it.
class FfmpegMoviePlayer : public MoviePlayer {
public:
    ~FfmpegMoviePlayer() override
    {
        {
            std::lock_guard<std::mutex> l(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        // The thread must be gone before anything below is freed, because it uses all of it. After
        // a failed Init there may be no thread, hence the check.
        if (thread_.joinable()) thread_.join();
        if (sound_) sound_->Stop();
        sws_freeContext(sws_);
        swr_free(&swr_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        avformat_close_input(&format_);
        if (io_) {
            // Frees the buffer through io_ and not through the pointer allocated in Init, because
            // FFmpeg may have replaced it. The custom I/O flag makes avformat_close_input leave
            // io_ to us.
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
    }

    // Builds everything before the thread starts. Any failure simply returns: the destructor
    // releases whatever exists so far, so each pointer must be null or valid at every return.
    bool Init(std::unique_ptr<MovieByteSource> source, MovieFrameSink* sink, int32_t bits, SoundOutput* output,
              std::string& error)
    {
        source_ = std::move(source);
        sink_ = sink;
        // Any depth other than 24 is treated as 32.
        bits_ = bits == 24 ? 24 : 32;
        constexpr int kIoBuffer = 32768;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
        if (!buffer) return Fail(error, "out of memory");
        io_ = avio_alloc_context(buffer, kIoBuffer, 0, source_.get(), ReadPacket, nullptr, SeekSource);
        if (!io_) {
            av_free(buffer);
            return Fail(error, "out of memory");
        }
        format_ = avformat_alloc_context();
        if (!format_) return Fail(error, "out of memory");
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        // On failure FFmpeg frees the context itself and sets format_ to null, which the
        // destructor accepts.
        int r = avformat_open_input(&format_, nullptr, nullptr, nullptr);
        if (r < 0) return Fail(error, "not a movie the decoder knows (" + AvError(r) + ")");
        r = avformat_find_stream_info(format_, nullptr);
        if (r < 0) return Fail(error, "no stream information (" + AvError(r) + ")");
        videoIndex_ = OpenStream(AVMEDIA_TYPE_VIDEO, &video_);
        // Without an output the sound stream is not even opened, so a file with sound only is then
        // refused below.
        audioIndex_ = output ? OpenStream(AVMEDIA_TYPE_AUDIO, &audio_) : -1;
        if (videoIndex_ < 0 && audioIndex_ < 0) return Fail(error, "neither video nor sound");
        if (video_) {
            if (video_->width <= 0 || video_->height <= 0 || video_->width > 8192 || video_->height > 8192)
                return Fail(error, "unusable picture size");
            videoFormat_ = MovieVideoFormat{video_->width, video_->height, bits_};
            sws_ = sws_getContext(video_->width, video_->height, video_->pix_fmt, video_->width, video_->height,
                                  AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr, nullptr,
                                  nullptr);
            if (!sws_) return Fail(error, "no conversion for the picture format");
            if (sink_ && sink_->SetMediaType(videoFormat_) < 0) return Fail(error, "the renderer refused the format");
        }
        // Sound that cannot be set up is given up without failing the open.
        if (audio_ && !OpenSound(*output)) {
            avcodec_free_context(&audio_);
            audioIndex_ = -1;
        }
        frameDurationMs_ = 100;
        if (videoIndex_ >= 0) {
            const AVRational rate = format_->streams[videoIndex_]->avg_frame_rate;
            // 25 pictures a second give 40 ms, and 30000/1001 gives 33 after cutting. At least 1,
            // because Pump divides by it. The 100 ms above serves when the stream names no rate.
            if (rate.num > 0 && rate.den > 0) frameDurationMs_ = std::max<int64_t>(1, int64_t(1000.0 * rate.den / rate.num));
        }
        // A missing stream counts as ended from the start, so the end of the movie never waits for
        // it.
        videoEnded_ = videoIndex_ < 0;
        audioEnded_ = audioIndex_ < 0;
        // Last step: the thread reads the members set above without a lock.
        thread_ = std::thread([this] { Decode(); });
        return true;
    }

    bool Run() override
    {
        std::lock_guard<std::mutex> l(lock_);
        if (!running_) {
            // Moves the start back by the time already played: paused at 2000 with the clock at
            // 10000, the start becomes 8000 and the movie goes on at 2000.
            startMs_ = GetMilliseconds() - pausedAt_;
            running_ = true;
            if (sound_) sound_->Play(true);
        }
        wake_.notify_all();
        return true;
    }

    // A pause: the movie time is kept in pausedAt_ for the next Run, and the queues stay filled.
    bool Stop() override
    {
        std::lock_guard<std::mutex> l(lock_);
        if (running_) {
            pausedAt_ = GetMilliseconds() - startMs_;
            running_ = false;
            if (sound_) sound_->Stop();
        }
        return true;
    }

    // Only resets the shared state; the seek itself is left to the decoder thread, which owns the
    // FFmpeg contexts. A running movie keeps running, from time 0.
    bool Rewind() override
    {
        std::lock_guard<std::mutex> l(lock_);
        // Pictures and sound the decoder is converting right now carry the old number and are
        // thrown away when it tries to queue them.
        ++generation_;
        rewindAsked_ = true;
        frames_.clear();
        pcm_.clear();
        videoEnded_ = videoIndex_ < 0;
        audioEnded_ = audioIndex_ < 0;
        // Allows the end to be reported again for the new pass. Events already queued are kept.
        completeSent_ = false;
        videoEndMs_ = 0;
        pausedAt_ = 0;
        startMs_ = GetMilliseconds();
        wake_.notify_all();
        return true;
    }

    bool IsRunning() const override
    {
        std::lock_guard<std::mutex> l(lock_);
        return running_;
    }

    bool GetEvent(int32_t& code) override
    {
        std::lock_guard<std::mutex> l(lock_);
        if (events_.empty()) return false;
        code = events_.front();
        events_.pop_front();
        return true;
    }

    void SetVolume(int32_t level) override
    {
        if (sound_) sound_->SetVolume(level);
    }

    // Works while paused too: time stands at pausedAt_, so a picture at time 0 can be shown before
    // the first Run.
    void Pump() override
    {
        DecodedFrame due;
        bool have = false;
        {
            std::unique_lock<std::mutex> l(lock_);
            const int64_t t = MovieTimeLocked();
            if (g_deterministic.load() && running_ && videoIndex_ >= 0) {
                // Every frame due by now must be decoded: wait until one past
                // it is queued or the pictures have ended.
                const int64_t needed = t / frameDurationMs_;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeterministicWaitMs);
                // For t = 90 and 40 ms per picture, needed is 2, so more than 3 queued pictures
                // also end the wait. The test for kFramesAhead is needed because the decoder may
                // rest at that count, and waiting for more would last until the deadline.
                ready_.wait_until(l, deadline, [&] {
                    return videoEnded_ || quit_ || decodeFailed_ ||
                           (!frames_.empty() && frames_.back().ptsMs > t) || int64_t(frames_.size()) > needed + 1 ||
                           frames_.size() >= kFramesAhead;
                });
            }
            // Keeps only the newest due picture: with pictures at 0, 40 and 80 and t = 90, the one
            // at 80 is shown and the others are skipped.
            while (!frames_.empty() && frames_.front().ptsMs <= t) {
                due = std::move(frames_.front());
                frames_.pop_front();
                have = true;
            }
            // Room in the queue: the decoder need not sleep out its wait.
            if (have) wake_.notify_all();
            // The end comes once the last picture has had its time on screen.
            if (!completeSent_ && videoEnded_ && frames_.empty() && t >= videoEndMs_ && audioEnded_ &&
                SoundDrainedLocked()) {
                completeSent_ = true;
                events_.push_back(kMovieEventComplete);
            }
        }
        if (have && sink_) {
            // Called without the lock, which is not recursive, so the sink may call back into the
            // player and a slow sink does not hold up the decoder.
            sink_->RenderSample(due.bits.data(), due.bits.size());
            ++rendered_;
        }
    }

    const MovieVideoFormat& VideoFormat() const override { return videoFormat_; }
    uint64_t FramesRendered() const override { return rendered_; }
    size_t QueuedFrames() const override
    {
        std::lock_guard<std::mutex> l(lock_);
        return frames_.size();
    }
    size_t QueuedSoundBytes() const override
    {
        std::lock_guard<std::mutex> l(lock_);
        return pcm_.size();
    }

private:
    bool Fail(std::string& error, const std::string& why)
    {
        error = why;
        return false;
    }

    // Returns the stream's index, or -1 when there is no such stream or no decoder for it. The out
    // pointer is written only on success.
    int OpenStream(AVMediaType type, AVCodecContext** out)
    {
        const int index = av_find_best_stream(format_, type, -1, -1, nullptr, 0);
        if (index < 0) return -1;
        const AVCodecParameters* par = format_->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return -1;
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) return -1;
        ctx->thread_count = 1;
        if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
            avcodec_free_context(&ctx);
            return -1;
        }
        *out = ctx;
        return index;
    }

    bool OpenSound(SoundOutput& output)
    {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (audio_->ch_layout.nb_channels <= 0 || audio_->sample_rate <= 0) return false;
        if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, int(kOutputRate), &audio_->ch_layout,
                                audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0 ||
            swr_init(swr_) < 0)
            return false;
        // One second of output; at 44100 frames a second it would be 176400 bytes.
        ringBytes_ = kOutputRate * kAudioBlock * kAudioRingMs / 1000;
        sound_ = output.CreateBuffer(PcmFormat{2, kOutputRate, 16}, ringBytes_);
        return sound_ != nullptr;
    }

    // The 32-bit subtraction stays right when the millisecond counter wraps: start 0xFFFFFFF0 and
    // now 0x10 give 32.
    int64_t MovieTimeLocked() const { return running_ ? int64_t(uint32_t(GetMilliseconds() - startMs_)) : pausedAt_; }

    // The sound has played everything that was written.
    bool SoundDrainedLocked() const { return !sound_ || (pcm_.empty() && soundPlayed_ >= soundEnd_); }

    // Keeps the ring filled ahead of its play position: decoded sound while
    // there is some, silence when there is none (so no old sound plays again).
    void ServiceSound()
    {
        if (!sound_) return;
        const uint32_t position = sound_->Position();
        std::lock_guard<std::mutex> l(lock_);
        if (rewindSound_) {
            rewindSound_ = false;
            // After a rewind writing restarts at the current play position, and the counters start
            // again from zero so that the drained test fits the new pass.
            writeCursor_ = lastPosition_ = position;
            soundPlayed_ = soundWritten_ = soundEnd_ = 0;
        }
        // Adding the ring length handles the wrap: in a ring of 1000 bytes, from 900 to 100 is 200
        // bytes. A whole lap between two calls would go unnoticed, so this must run more often
        // than once per ring length.
        const uint32_t advanced = (position + ringBytes_ - lastPosition_) % ringBytes_;
        lastPosition_ = position;
        // Capped so that the played count never passes the written one; the unsigned difference in
        // the loop below relies on that.
        soundPlayed_ = std::min(soundPlayed_ + advanced, soundWritten_);
        const uint64_t wanted = uint64_t(kOutputRate) * kAudioBlock * kAudioAheadMs / 1000;
        while (soundWritten_ - soundPlayed_ < wanted) {
            uint32_t chunk = uint32_t(std::min<uint64_t>(wanted - (soundWritten_ - soundPlayed_), 4096));
            if (!pcm_.empty()) {
                chunk = uint32_t(std::min<size_t>(chunk, pcm_.size()));
                std::vector<uint8_t> bytes(pcm_.begin(), pcm_.begin() + chunk);
                pcm_.erase(pcm_.begin(), pcm_.begin() + chunk);
                sound_->Write(writeCursor_, bytes.data(), chunk);
                // Only real sound moves soundEnd_. Silence counts as written but not as sound
                // still to be heard, otherwise the movie would never be drained.
                soundEnd_ = soundWritten_ + chunk;
            } else {
                sound_->Fill(writeCursor_, chunk, 0);
            }
            soundWritten_ += chunk;
            writeCursor_ = uint32_t((writeCursor_ + chunk) % ringBytes_);
        }
    }

    void ConvertVideo(AVFrame* frame, uint64_t generation)
    {
        DecodedFrame out;
        out.generation = generation;
        const AVStream* st = format_->streams[videoIndex_];
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            // Without a time stamp the picture follows its predecessor by one picture duration.
            out.ptsMs = nextPtsMs_;
        } else {
            // Makes the stream start at 0, as the movie clock does. With a time base of 1/90000, a
            // remaining 3600 becomes 40 ms.
            if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
            out.ptsMs = av_rescale_q(pts, st->time_base, AVRational{1, 1000});
        }
        nextPtsMs_ = out.ptsMs + frameDurationMs_;
        if (frame->width != videoFormat_.width || frame->height != videoFormat_.height) {
            // A stream that changes its size mid-way is scaled back to the first size.
            sws_freeContext(sws_);
            sws_ = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), videoFormat_.width,
                                  videoFormat_.height, AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP,
                                  nullptr, nullptr, nullptr);
            if (!sws_) return;
        }
        // Converted to top-down B, G, R, A first (every size converts exactly
        // this way), then stored bottom-up in the sink's depth.
        const int32_t w = videoFormat_.width, h = videoFormat_.height;
        rgba_.resize(size_t(w) * size_t(h) * 4);
        uint8_t* dst[4] = {rgba_.data(), nullptr, nullptr, nullptr};
        int stride[4] = {w * 4, 0, 0, 0};
        sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, stride);
        const size_t row = videoFormat_.RowBytes();
        // Zeroed first, so that any bytes of a row beyond its pixels have a fixed value.
        out.bits.assign(videoFormat_.ImageBytes(), 0);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* from = rgba_.data() + size_t(y) * size_t(w) * 4;
            // Turns the picture over: the top row, y = 0, is stored as the last one.
            uint8_t* to = out.bits.data() + row * size_t(h - 1 - y);
            if (bits_ == 32) {
                std::memcpy(to, from, size_t(w) * 4);
            } else {
                for (int32_t x = 0; x < w; ++x, from += 4, to += 3) {
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                }
            }
        }
        std::unique_lock<std::mutex> l(lock_);
        // The test and the push share one lock, so a Rewind cannot slip in between and let an old
        // picture into the emptied queue.
        if (generation != generation_) return;
        videoEndMs_ = std::max(videoEndMs_, out.ptsMs + frameDurationMs_);
        frames_.push_back(std::move(out));
        ready_.notify_all();
    }

    void ConvertAudio(AVFrame* frame, uint64_t generation)
    {
        // An upper bound that includes samples the resampler still holds; the real count comes
        // from swr_convert. Counts are per channel, so 1024 of them make 4096 bytes.
        const int maxOut = swr_get_out_samples(swr_, frame->nb_samples);
        if (maxOut <= 0) return;
        std::vector<uint8_t> bytes(size_t(maxOut) * kAudioBlock);
        uint8_t* out[1] = {bytes.data()};
        const int got = swr_convert(swr_, out, maxOut, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (got <= 0) return;
        std::lock_guard<std::mutex> l(lock_);
        if (generation != generation_) return;
        pcm_.insert(pcm_.end(), bytes.begin(), bytes.begin() + size_t(got) * kAudioBlock);
    }

    void Receive(AVCodecContext* ctx, AVFrame* frame, uint64_t generation)
    {
        // One packet can yield no frame or several. Emptying the decoder each time leaves it ready
        // for the next packet.
        while (avcodec_receive_frame(ctx, frame) == 0) {
            if (ctx == video_)
                ConvertVideo(frame, generation);
            else
                ConvertAudio(frame, generation);
            av_frame_unref(frame);
        }
    }

    // Whether the decoder should rest: enough pictures and sound queued, or
    // either far ahead (one stream ended long before the other, and reading
    // on for the other would hold the rest of the file in memory).
    bool SatisfiedLocked() const
    {
        // Half a second of sound. The hard limit below is eight times that, four seconds.
        const size_t soundAhead = size_t(kOutputRate) * kAudioBlock / 2;
        const bool pictures = videoIndex_ < 0 || frames_.size() >= kFramesAhead || videoEnded_;
        const bool sound = audioIndex_ < 0 || pcm_.size() >= soundAhead || audioEnded_;
        return (pictures && sound) || frames_.size() >= kFramesLimit || pcm_.size() >= soundAhead * kSoundLimit;
    }

    void Decode()
    {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool draining = false;
        uint64_t generation = 0;
        for (;;) {
            // Called on each pass, including the resting ones, because the ring must be fed even
            // when nothing is decoded. It takes the lock itself, so it stands outside the block.
            ServiceSound();
            {
                std::unique_lock<std::mutex> l(lock_);
                if (quit_) break;
                if (rewindAsked_) {
                    rewindAsked_ = false;
                    generation = generation_;
                    // Seeking may read the file, and Pump should not have to wait for that.
                    l.unlock();
                    av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD);
                    // Drops pictures held from before the seek and also ends the draining state,
                    // in which a decoder accepts no packets.
                    if (video_) avcodec_flush_buffers(video_);
                    if (audio_) avcodec_flush_buffers(audio_);
                    // Initialising again discards samples left in the resampler.
                    if (swr_) swr_init(swr_);
                    nextPtsMs_ = 0;
                    draining = false;
                    l.lock();
                    rewindSound_ = true;
                    // Starts over so that ServiceSound resets its counters before new sound is
                    // queued, and a second Rewind made during the seek is noticed.
                    continue;
                }
                generation = generation_;
                if (draining || SatisfiedLocked()) {
                    // Rest until Pump takes a frame, a rewind, or the sound needs feeding.
                    wake_.wait_for(l, std::chrono::milliseconds(5));
                    continue;
                }
            }
            const int r = av_read_frame(format_, packet);
            if (r < 0) {
                // The end (or a damaged stream): drain both decoders, then rest.
                if (video_) {
                    // A null packet makes the decoder give out the pictures it still holds back
                    // for reordering.
                    avcodec_send_packet(video_, nullptr);
                    Receive(video_, frame, generation);
                }
                if (audio_) {
                    avcodec_send_packet(audio_, nullptr);
                    Receive(audio_, frame, generation);
                }
                std::lock_guard<std::mutex> l(lock_);
                // If a Rewind came during the draining, the ended flags it reset must stay reset;
                // the next pass does the seek.
                if (generation == generation_) {
                    videoEnded_ = audioEnded_ = true;
                    if (r != AVERROR_EOF) decodeFailed_ = true;
                }
                // Stays set until a rewind, so the thread only feeds the sound from here on.
                draining = true;
                ready_.notify_all();
                continue;
            }
            AVCodecContext* ctx = packet->stream_index == videoIndex_ ? video_
                                  : packet->stream_index == audioIndex_ ? audio_
                                                                        : nullptr;
            // Packets of other streams are ignored, and one the decoder rejects is skipped without
            // ending the movie.
            if (ctx && avcodec_send_packet(ctx, packet) >= 0) Receive(ctx, frame, generation);
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    std::unique_ptr<MovieByteSource> source_;
    // Not owned; it must stay valid for as long as Pump can be called.
    MovieFrameSink* sink_ = nullptr;
    int32_t bits_ = 32;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwsContext* sws_ = nullptr;
    SwrContext* swr_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    MovieVideoFormat videoFormat_;
    int64_t frameDurationMs_ = 100;
    int64_t nextPtsMs_ = 0;   // decoder thread
    std::vector<uint8_t> rgba_;   // decoder thread

    // Null when there is no sound. It is set only in Init, which is why SetVolume can use it
    // without the lock.
    std::shared_ptr<SoundBuffer> sound_;
    uint32_t ringBytes_ = 0;
    uint32_t lastPosition_ = 0;   // under lock_
    uint32_t writeCursor_ = 0;

    mutable std::mutex lock_;
    std::condition_variable wake_;    // the decoder: room for more, a rewind, quit
    std::condition_variable ready_;   // Pump: a frame arrived or the end
    std::thread thread_;
    // Pictures in decoding order, bounded by SatisfiedLocked; Pump takes them from the front.
    std::deque<DecodedFrame> frames_;
    std::deque<uint8_t> pcm_;
    std::deque<int32_t> events_;
    // Raised by each Rewind; decoded data is queued only if its number still matches.
    uint64_t generation_ = 0;
    // Neither soundPlayed_ nor soundEnd_ is ever above soundWritten_.
    uint64_t soundWritten_ = 0, soundPlayed_ = 0, soundEnd_ = 0;   // bytes since the start
    int64_t pausedAt_ = 0;
    int64_t videoEndMs_ = 0;   // where the last queued picture's time ends
    // The millisecond clock's value at movie time 0; meaningful only while running.
    uint32_t startMs_ = 0;
    bool running_ = false;
    bool quit_ = false;
    bool rewindAsked_ = false;
    bool rewindSound_ = false;
    bool videoEnded_ = false;
    bool audioEnded_ = false;
    bool decodeFailed_ = false;
    bool completeSent_ = false;
    std::atomic<uint64_t> rendered_{0};
};

} // namespace

void SetDeterministicMoviePacing(bool on) { g_deterministic.store(on); }

std::unique_ptr<MovieByteSource> OpenMovieFileRange(const std::u16string& path, int64_t offset, int64_t size)
{
    auto source = std::make_unique<FileRangeSource>();
    if (!source->Open(path, offset, size)) return nullptr;
    return source;
}

std::unique_ptr<MoviePlayer> MoviePlayer::Open(std::unique_ptr<MovieByteSource> source, MovieFrameSink* sink,
                                               int32_t bitsPerPixel, SoundOutput* output, std::string& error)
{
    if (!source) {
        error = "no source";
        return nullptr;
    }
    // This setting belongs to the whole process, so it also silences other users of FFmpeg in it.
    av_log_set_level(AV_LOG_QUIET);
    auto player = std::make_unique<FfmpegMoviePlayer>();
    // Init has filled in the error text by then, and dropping the player frees what was built.
    if (!player->Init(std::move(source), sink, bitsPerPixel, output, error)) return nullptr;
    return player;
}

} // namespace platform
