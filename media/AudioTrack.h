#pragma once
// A streamed track: a buffer of four one-second blocks that a decoder thread
// keeps filling while it plays, and a fade thread that ramps its volume.
//
// Threads: the GUI thread calls every public operation. The decoder thread
// owns the decoder state, the write offset and the played counter while it
// runs; the GUI thread touches them only after StopDecoderThread succeeded.
// Target volume, fade time, loop count and the master volume are single
// atomics. The buffer is made and released by the GUI thread only while no
// worker thread runs. Events are the only signals between the threads.
//
// Lifetime: a track made by std::make_shared is kept alive by each of its
// running threads, so one whose thread did not stop in time keeps its buffer,
// events, file and decoder until that thread ends (its last owner may then be
// the thread itself). Dropping a shared track does not stop it: its owner
// calls ReleaseAll first (TrackRef does). A track that is not shared is
// waited for without a limit when it is destroyed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "media/SoundDevice.h"
#include "media/StreamFile.h"
#include "platform/Audio.h"
#include "platform/Sync.h"

// One worker thread slot: the thread and an event set when its body ended.
class AudioThread {
public:
    AudioThread() = default;
    ~AudioThread() { Join(); }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    bool Exists() const { return thread_.joinable(); }
    bool IsRunning() { return thread_.joinable() && !ended_.IsSet(); }
    // False while the previous thread still runs; else joins it and starts
    // body. The thread holds keep until its body has ended.
    bool Start(std::function<void()> body, std::shared_ptr<void> keep = nullptr);
    // Sets stop, waits up to ms on the clock for the end and joins; true when
    // it ended or none ran. A thread that did not end is kept (and stop stays
    // set, so it ends at its next check).
    bool Stop(platform::Event& stop, uint32_t ms);
    // Waits for the thread without a limit (destruction); the thread itself
    // (the last owner of its track) lets go of its handle instead.
    void Join();

private:
    bool DetachIfSelf();
    std::thread thread_;
    platform::Event ended_{true, true};
};

class CAudioTrack : public std::enable_shared_from_this<CAudioTrack> {
public:
    static constexpr int32_t kBlocks = 4;
    static constexpr uint32_t kReadyWaitMs = 5000;
    static constexpr uint32_t kThreadStopWaitMs = 10000;

    CAudioTrack();
    virtual ~CAudioTrack();
    CAudioTrack(const CAudioTrack&) = delete;
    CAudioTrack& operator=(const CAudioTrack&) = delete;

    // Stops playback and releases the decoder state (here: nothing, true).
    virtual bool Close();
    // Opens the decoder on the handle at its position; the PCM format and
    // the stream's byte length.
    virtual bool OpenStream(ResourceHandle* handle, platform::PcmFormat& format, uint64_t& byteLength) = 0;
    // The decoder thread's body.
    virtual void StreamProc() = 0;

    bool CreateEvents();
    // Opens the resource, (re)makes the buffer when the format changed,
    // clears it and starts the decoder thread; the track owns the handle.
    SoundStatus Load(ResourceHandle handle);
    SoundStatus Start(float fadeSeconds);
    SoundStatus FadeOut(float fadeSeconds);
    SoundStatus Restart(float fadeSeconds);
    void SetVolume(float v);
    float GetVolume() const { return targetVolume_.load(std::memory_order_relaxed); }
    void SetPan(float x);
    bool IsPlaying() const;
    // 0 plays once, n > 0 plays n more times, negative loops for ever. Set
    // while the decoder thread is not running (before Load).
    void SetLoopCount(int32_t count) { loopCount_.store(count, std::memory_order_relaxed); }
    int32_t GetLoopCount() const { return loopCount_.load(std::memory_order_relaxed); }
    float Duration() const { return duration_; }
    const platform::PcmFormat& Format() const { return format_; }

    bool StopFadeThread();
    bool StopDecoderThread();
    void ReleaseAll();

    // For diagnostics and tests: the buffer, the PCM bytes written into it
    // over all passes, whether the decoder thread has reached the play-out of
    // the last pass, and whether it runs.
    platform::SoundBuffer* Buffer() const { return buffer_.get(); }
    uint64_t StreamedBytes() const { return streamedBytes_.load(std::memory_order_acquire); }
    bool InPlayOut() const { return inPlayOut_.load(std::memory_order_acquire); }
    bool IsDecoderRunning() { return decoderThread_.IsRunning(); }
    bool IsFadeRunning() { return fadeThread_.IsRunning(); }
    // Tracks that exist in the process.
    static int32_t LiveCount() { return live_.load(std::memory_order_relaxed); }

protected:
    // The ring algorithm over a PCM source (the body of a decoder's StreamProc).
    void StreamRing(PcmChunkSource& source);
    // Writes pending bytes at the offset (wrapping at the buffer's end);
    // returns the bytes written and lowers pending.
    uint32_t WriteBlock(uint32_t offset, const uint8_t* pcm, uint32_t& pending);
    void WriteSilence(uint32_t offset, uint32_t length);
    void ClearBuffer();
    void ResetNotifications();
    bool StartDecoder();
    // Stops both threads, waiting without a limit (destruction: no thread
    // may outlive what it reads).
    void JoinThreads();

    bool created_ = false;
    platform::PcmFormat format_{};
    std::shared_ptr<platform::SoundBuffer> buffer_;
    platform::Event notify_[kBlocks] = {platform::Event(true), platform::Event(true), platform::Event(true),
                                        platform::Event(true)};
    AudioThread decoderThread_;
    platform::Event decoderStop_{true};
    AudioThread fadeThread_;
    platform::Event fadeStop_{true};
    platform::Event ready_{true};
    StreamFile file_;
    float duration_ = 0.0f;
    std::atomic<float> targetVolume_{1.0f};
    std::atomic<float> fadeTime_{0.0f};
    std::atomic<uint32_t> fadeStart_{0};   // clock time the fade was asked for
    std::atomic<int32_t> loopCount_{0};
    uint64_t playedBytes_ = 0;   // decoder thread: bytes the play cursor moved over all passes
    std::atomic<uint64_t> streamedBytes_{0};
    std::atomic<bool> inPlayOut_{false};

private:
    static inline std::atomic<int32_t> live_{0};
    // What a starting thread holds: this track when it is shared, else nothing.
    std::shared_ptr<void> KeepAlive() { return weak_from_this().lock(); }
    void DecoderThreadProc();
    void FadeInProc();
    void FadeOutProc();
    void ApplyLevel(float linear);
};
