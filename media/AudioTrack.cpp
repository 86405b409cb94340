/*
 * Streams decoded sound into a ring-shaped sound buffer that a decoder thread refills while it
 * plays, with a second thread for fades. Load opens the stream, makes or reuses the buffer and
 * starts the decoder; Start waits until enough is buffered, then plays. The threads are steered by
 * events: one for readiness, one per block and a stop event for each thread. File and buffer may
 * be released only after both threads have ended, so the result of stopping them is checked.
 */
#include "media/AudioTrack.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Log.h"
#include "platform/Clock.h"
#include "platform/TimedWait.h"

// Runs one body at a time and returns false while the last one is still running. A finished thread
// is joined first, since assigning to a joinable std::thread terminates the program. keep holds a
// reference for as long as the body runs.
bool AudioThread::Start(std::function<void()> body, std::shared_ptr<void> keep)
{
    if (thread_.joinable()) {
        if (!ended_.IsSet()) return false;
        thread_.join();
    }
    ended_.Reset();
    thread_ = std::thread([this, body = std::move(body), keep = std::move(keep)]() mutable {
        body();
        body = nullptr;
        std::shared_ptr<void> last = std::move(keep);
        // Set before the last reference is dropped: if that destroys the track, its destructor
        // runs on this very thread, and a Stop in it would otherwise wait for its own end.
        ended_.Set();
        // Releasing may destroy the track and this slot: nothing of them is touched after.
        last.reset();
    });
    return true;
}

// A thread cannot join itself, so when the track is destroyed from its own worker, that thread is
// detached instead.
bool AudioThread::DetachIfSelf()
{
    if (!thread_.joinable() || thread_.get_id() != std::this_thread::get_id()) return false;
    thread_.detach();
    return true;
}

bool AudioThread::Stop(platform::Event& stop, uint32_t ms)
{
    if (!thread_.joinable()) {
        stop.Reset();
        return true;
    }
    stop.Set();
    // On a timeout the stop event stays set, so the body can still end later. It is cleared only
    // once the thread has ended, so that the next body does not quit at once.
    if (!platform::WaitEventFor(ended_, ms)) return false;
    if (!DetachIfSelf()) thread_.join();
    stop.Reset();
    return true;
}

void AudioThread::Join()
{
    if (DetachIfSelf()) return;
    if (thread_.joinable()) thread_.join();
}

CAudioTrack::CAudioTrack() { live_.fetch_add(1, std::memory_order_relaxed); }

CAudioTrack::~CAudioTrack()
{
    live_.fetch_sub(1, std::memory_order_relaxed);
    // A derived track has released its own state; what is left is ours. No
    // thread may outlive the track, so one that did not stop in time is
    // waited for without a limit.
    ReleaseAll();
    JoinThreads();
}

void CAudioTrack::JoinThreads()
{
    decoderStop_.Set();
    fadeStop_.Set();
    decoderThread_.Join();
    fadeThread_.Join();
}

bool CAudioTrack::Close() { return true; }

// Load fails until this has run. ReleaseAll clears created_, so it is needed again after a
// release.
bool CAudioTrack::CreateEvents()
{
    if (created_) return true;
    for (auto& e : notify_) e.Reset();
    decoderStop_.Reset();
    fadeStop_.Reset();
    ready_.Reset();
    created_ = true;
    return true;
}

void CAudioTrack::ResetNotifications()
{
    for (auto& e : notify_) e.Reset();
}

bool CAudioTrack::StartDecoder()
{
    decoderStop_.Reset();
    streamedBytes_.store(0, std::memory_order_release);
    inPlayOut_.store(false, std::memory_order_release);
    return decoderThread_.Start([this] { DecoderThreadProc(); }, KeepAlive());
}

SoundStatus CAudioTrack::Load(ResourceHandle handle)
{
    if (!Close() || !handle.IsValid() || !created_) return kSoundFail;
    if (!file_.Attach(std::move(handle))) return kSoundFail;
    platform::PcmFormat format{};
    uint64_t length = 0;
    if (!OpenStream(file_.Handle(), format, length)) {
        file_.Close();
        return kSoundFail;
    }
    SoundDevice& device = GetSoundDevice();
    // A buffer of the same format is reused unless the device forces a new one. A new one has
    // kBlocks blocks of one second, with notification i at the start of block i: at 176400 bytes
    // per second, block 1 starts at byte 176400.
    if (!buffer_ || device.forceCreateBuffer || format.channels != format_.channels ||
        format.bitsPerSample != format_.bitsPerSample || format.samplesPerSecond != format_.samplesPerSecond) {
        buffer_.reset();
        const uint32_t block = format.BytesPerSecond();
        std::shared_ptr<platform::SoundBuffer> made;
        if (device.CreateSoundBuffer8(format, block * kBlocks, kStreamBufferFlags, made) != kSoundOk) {
            LogWrite(1, u"CAudioTrack::Load : no sound buffer for the stream\n");
            ReleaseAll();
            return kSoundFail;
        }
        std::vector<platform::SoundBuffer::Notification> list;
        for (int32_t i = 0; i < kBlocks; ++i) list.push_back({uint32_t(i) * block, &notify_[i]});
        made->SetNotifications(std::move(list));
        buffer_ = std::move(made);
        format_ = format;
    }
    // A reused buffer still holds old sound, which could be heard behind a stream shorter than the
    // pre-fill.
    ClearBuffer();
    if (!StartDecoder()) {
        ReleaseAll();
        return kSoundFail;
    }
    return kSoundOk;
}

SoundStatus CAudioTrack::Start(float fadeSeconds)
{
    if (!buffer_) return kSoundOk;
    if (!platform::WaitEventFor(ready_, kReadyWaitMs)) {
        LogWrite(1, u"CAudioTrack::Start : the stream did not become ready\n");
        return kSoundFail;
    }
    if (!StopFadeThread()) return kSoundFail;
    bool fading = false;
    if (fadeSeconds > 0.1f) {
        buffer_->SetVolume(platform::kVolumeMin);
        fadeTime_.store(fadeSeconds, std::memory_order_relaxed);
        fadeStart_.store(platform::GetMilliseconds(), std::memory_order_relaxed);
        fading = fadeThread_.Start([this] { FadeInProc(); }, KeepAlive());
    }
    if (!fading) ApplyLevel(GetVolume() * GetSoundDevice().GetMasterVolume());
    // A sound that fitted entirely into the buffer (decoder ended) plays once.
    buffer_->Play(decoderThread_.IsRunning());
    return kSoundOk;
}

SoundStatus CAudioTrack::FadeOut(float fadeSeconds)
{
    if (!buffer_) return kSoundOk;
    if (!StopFadeThread()) return kSoundFail;
    if (fadeSeconds > 0.1f) {
        fadeTime_.store(fadeSeconds, std::memory_order_relaxed);
        fadeStart_.store(platform::GetMilliseconds(), std::memory_order_relaxed);
        if (fadeThread_.Start([this] { FadeOutProc(); }, KeepAlive())) return kSoundOk;
    }
    buffer_->Stop();
    return kSoundOk;
}

// Both threads must have ended before the refill, because an old decoder would still write to the
// buffer and stop it on its way out. ready_ is cleared so that Start waits for the new pre-fill.
SoundStatus CAudioTrack::Restart(float fadeSeconds)
{
    if (!buffer_) return kSoundOk;
    buffer_->Stop();
    ready_.Reset();
    if (!StopFadeThread() || !StopDecoderThread()) {
        Close();
        return kSoundFail;
    }
    ResetNotifications();
    ClearBuffer();
    if (!StartDecoder() || Start(fadeSeconds) != kSoundOk) {
        Close();
        return kSoundFail;
    }
    return kSoundOk;
}

void CAudioTrack::SetVolume(float v)
{
    targetVolume_.store(v, std::memory_order_relaxed);
    if (!buffer_ || fadeThread_.IsRunning()) return;   // a running fade ends on the new target
    ApplyLevel(v * GetSoundDevice().GetMasterVolume());
}

void CAudioTrack::SetPan(float x)
{
    if (buffer_) buffer_->SetPan(PanToLevel(x));
}

bool CAudioTrack::IsPlaying() const
{
    return buffer_ && buffer_->IsPlaying();
}

bool CAudioTrack::StopFadeThread()
{
    return fadeThread_.Stop(fadeStop_, kThreadStopWaitMs);
}

bool CAudioTrack::StopDecoderThread()
{
    return decoderThread_.Stop(decoderStop_, kThreadStopWaitMs);
}

void CAudioTrack::ReleaseAll()
{
    if (!created_) return;
    Close();
    if (buffer_) buffer_->Stop();
    ready_.Reset();
    const bool fadeStopped = StopFadeThread();
    // StopDecoderThread stands first in the condition so that the decoder is told to stop even
    // when the fade thread did not end in time.
    const bool stopped = StopDecoderThread() && fadeStopped;
    // The file and the buffer go only when no worker thread can still touch them.
    if (stopped) {
        file_.Close();
        buffer_.reset();
    }
    created_ = false;
    format_ = {};
}

uint32_t CAudioTrack::WriteBlock(uint32_t offset, const uint8_t* pcm, uint32_t& pending)
{
    if (!buffer_ || pending == 0) return 0;
    const uint32_t written = buffer_->Write(offset % buffer_->Size(), pcm, pending);
    pending -= written;
    return written;
}

void CAudioTrack::WriteSilence(uint32_t offset, uint32_t length)
{
    if (buffer_ && length > 0) buffer_->Fill(offset % buffer_->Size(), length, buffer_->SilenceByte());
}

void CAudioTrack::ClearBuffer()
{
    if (buffer_) buffer_->Fill(0, buffer_->Size(), buffer_->SilenceByte());
}

void CAudioTrack::ApplyLevel(float linear)
{
    if (buffer_) buffer_->SetVolume(VolumeToLevel(linear));
}

void CAudioTrack::DecoderThreadProc()
{
    if (!buffer_) return;
    StreamProc();
    // Start may have set the buffer looping, and without this stop it would go on repeating its
    // last contents.
    buffer_->Stop();
}

// Works in three stages: pre-fill before playback, refilling block by block behind the play
// cursor, and a play-out after the last pass. u is the next write offset and block the one being
// refilled; both carry on across loops, so passes join without a gap. Each chunk from Decode is
// given back with Consume, also when stopping.
void CAudioTrack::StreamRing(PcmChunkSource& source)
{
    platform::SoundBuffer& buffer = *buffer_;
    const uint32_t blockSize = format_.BytesPerSecond();
    const uint32_t size = blockSize * kBlocks;
    // Half the blocks, rounded: three and four blocks both give 2, from 2.0 and 2.5 truncated.
    int32_t block = int32_t(std::trunc(kBlocks / 2.0 + 0.5));
    // One pass in bytes; the play-out's safety limit is this times the passes played.
    const double passBytes = std::trunc(double(format_.BytesPerSecond()) * double(duration_));
    uint32_t u = 0;
    uint32_t lastCursor = 0;
    playedBytes_ = 0;
    buffer.SetPosition(0);
    bool started = false;
    uint64_t passes = 0;
    auto stopRequested = [&] { return decoderStop_.IsSet(); };
    auto readCursor = [&] {
        const uint32_t cursor = buffer.Position();
        // Adding size first keeps the difference right across the wrap: with size 400, going from
        // 390 to 10 counts (10 + 400 - 390) % 400 = 20 bytes. This holds only if the cursor is
        // read at least once per round.
        playedBytes_ += (cursor + size - lastCursor) % size;
        lastCursor = cursor;
        return cursor;
    };
    auto pastLimit = [&] { return double(playedBytes_) > passBytes * double(passes); };

    for (;;) {
        source.Rewind();
        ++passes;
        const uint8_t* pcm = nullptr;
        uint32_t bytes = 0;
        bool sounded = false;
        while (source.Decode(pcm, bytes)) {
            sounded = true;
            if (stopRequested()) {
                source.Consume();
                return;
            }
            uint32_t pending = bytes;
            if (!started) {
                // Pre-fill: straight into the buffer until block 2 is reached.
                while (pending > 0) u = (u + WriteBlock(u, pcm + (bytes - pending), pending));
                if (u >= uint32_t(block) * blockSize) {
                    started = true;
                    // Blocks that have not been filled yet are marked free, so the refill does not
                    // wait for the cursor to enter them first.
                    for (int32_t k = block; k < kBlocks; ++k) notify_[k].Set();
                    ready_.Set();
                }
            } else {
                while (pending > 0) {
                    if (platform::WaitEventFor(notify_[block], 100, decoderStop_)) {
                        const uint32_t cursor = readCursor();
                        const uint32_t begin = uint32_t(block) * blockSize;
                        // The notification comes as the cursor enters the block, when its data is
                        // still to be played; writing waits until the cursor has left it.
                        if (cursor < begin || cursor >= begin + blockSize) {
                            // Only up to the block's end: the next block may still be
                            // waiting to play, and gets the rest once the cursor has left it.
                            const bool inside = u >= begin && u < begin + blockSize;
                            uint32_t part = inside ? std::min(pending, begin + blockSize - u) : pending;
                            const uint32_t rest = pending - part;
                            // With blocks of 100 bytes, block 2, u at 280 and 50 bytes pending,
                            // part is 20 and rest 30: u becomes 300, the block is full and 30
                            // bytes go to the next one.
                            u += WriteBlock(u, pcm + (bytes - pending), part);
                            pending = part + rest;
                        }
                        if (u < begin || u >= begin + blockSize) {
                            if (u >= size) u -= size;
                            // One block may take several chunks, so its event stays set until the
                            // block is full. Cleared now, it makes the next round wait for the
                            // cursor to enter the block again.
                            notify_[block].Reset();
                            block = (block + 1) % kBlocks;
                        }
                    }
                    if (stopRequested()) {
                        source.Consume();
                        return;
                    }
                    if (pending > 0) platform::SleepMilliseconds(1);
                }
            }
            streamedBytes_.fetch_add(bytes, std::memory_order_acq_rel);
            source.Consume();
        }
        // End of the stream: a sound shorter than the pre-fill may start now.
        ready_.Set();
        // The play-out gives up when the buffer is not playing, so going on before Start has
        // called Play would end a short sound unheard.
        while (!buffer.IsPlaying())
            if (platform::WaitEventFor(decoderStop_, 10)) return;
        // Counts the repeats after the first pass: 2 gives three passes, and a negative count
        // loops until stopped.
        const int32_t loops = loopCount_.load(std::memory_order_relaxed);
        // A pass that gave no sound would only spin when looped.
        if (loops == 0 || !sounded) break;
        if (loops > 0) loopCount_.store(loops - 1, std::memory_order_relaxed);
    }

    // Play-out: silence after the last sample, then wait until the cursor has
    // passed it. The valid data lies from the cursor P up to u (wrapping).
    const uint32_t p = readCursor();
    auto poll = [&](auto done) {
        while (!done() && buffer.IsPlaying() && !pastLimit())
            if (platform::WaitEventFor(decoderStop_, 10)) return false;
        return !stopRequested();
    };
    // The remaining sound wraps. With size 400, p 350 and u 50, bytes 50 to 349 are silenced at
    // once and 350 to 399 after the cursor has wrapped; the sound is over when the cursor reaches
    // 50.
    if (u < p) {
        WriteSilence(u, p - u);
        inPlayOut_.store(true, std::memory_order_release);
        // Wait for the cursor to wrap past the buffer's end, then silence the part it left.
        if (!poll([&] { return readCursor() < p; })) return;
        WriteSilence(p, size - p);
        poll([&] { return readCursor() >= u; });
    } else {
        // No wrap: with size 400, p 100 and u 300, silence fills 300 to 399 and 0 to 99, and the
        // sound is over once the cursor leaves 100 to 299.
        WriteSilence(u, size - u);
        WriteSilence(0, p);
        inPlayOut_.store(true, std::memory_order_release);
        poll([&] {
            const uint32_t cursor = readCursor();
            return cursor >= u || cursor < p;
        });
    }
}

// The wait of a fade step: 100 ms from the clock reading the step used, so
// time that passed while the level was set is not waited for twice.
static uint32_t StepWait(uint32_t stepTime)
{
    // Unsigned subtraction stays right when the millisecond counter wraps. A step that took 30 ms
    // waits another 70.
    const uint32_t spent = platform::GetMilliseconds() - stepTime;
    return spent >= 100 ? 0 : 100 - spent;
}

// Both volumes are read anew at each step, so a change during the fade is followed. Half a second
// into a two-second fade gives a quarter of the level. A stop request leaves the level as it
// stands.
void CAudioTrack::FadeInProc()
{
    const uint32_t start = fadeStart_.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t now = platform::GetMilliseconds();
        const float elapsed = float(now - start) / 1000.0f;
        const float time = fadeTime_.load(std::memory_order_relaxed);
        if (elapsed >= time) break;
        ApplyLevel(GetSoundDevice().GetMasterVolume() * GetVolume() * elapsed / time);
        if (platform::WaitEventFor(fadeStop_, StepWait(now))) return;
    }
    ApplyLevel(GetSoundDevice().GetMasterVolume() * GetVolume());
}

void CAudioTrack::FadeOutProc()
{
    const uint32_t start = fadeStart_.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t now = platform::GetMilliseconds();
        const float elapsed = float(now - start) / 1000.0f;
        const float time = fadeTime_.load(std::memory_order_relaxed);
        if (elapsed >= time) {
            buffer_->SetVolume(platform::kVolumeMin);
            break;
        }
        ApplyLevel(GetSoundDevice().GetMasterVolume() * GetVolume() * (1.0f - elapsed / time));
        if (platform::WaitEventFor(fadeStop_, StepWait(now))) break;
    }
    // Reached after a full fade and after a stop request alike. Start waits for this thread to end
    // before it calls Play, so this stop cannot hit the new playback.
    buffer_->Stop();
}
