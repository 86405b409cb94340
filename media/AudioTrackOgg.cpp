/*
 * Feeds Ogg Vorbis sound to the device in two ways. The streamed track lends its decoder to the
 * base class's ring on the decoder thread; the static track decodes the whole stream into one
 * buffer inside Load and uses no thread. Static Load attaches the file, opens the stream, makes
 * the buffer and decodes, and a failure after the attach is undone through Release. Both Ogg
 * destructors do the teardown themselves, while their decoder and overrides still exist.
 */
#include "media/AudioTrackOgg.h"

#include <cmath>

#include "base/Format.h"
#include "base/Log.h"
#include "platform/DebugOutput.h"

void DescribeOggStream(OggVorbisDecoder& decoder, platform::PcmFormat& format, uint64_t& byteLength, float& duration)
{
    const int64_t samples = decoder.TotalSamples();
    duration = float(samples) / float(decoder.Rate());
    format.channels = uint16_t(decoder.Channels());
    format.samplesPerSecond = uint32_t(decoder.Rate());
    format.bitsPerSample = 16;
    // The sample count is per channel: 44100 stereo samples make 44100 * 2 * 2 = 176400 bytes. The
    // cast comes first to keep the product in 64 bits.
    byteLength = uint64_t(samples) * format.channels * 2;
}

CAudioTrack_OGG::~CAudioTrack_OGG()
{
    // The threads read this track's decoder: they end before it goes.
    ReleaseAll();
    // decoder_ is destroyed before the base class's thread slots, so their own join would come too
    // late.
    JoinThreads();
}

bool CAudioTrack_OGG::Close()
{
    if (buffer_) buffer_->Stop();
    ready_.Reset();
    // Both results are stored first, so a fade thread that does not stop cannot keep the decoder
    // thread from being stopped.
    const bool fadeStopped = StopFadeThread();
    const bool decoderStopped = StopDecoderThread();
    // The decoder and its file belong to its thread while that runs.
    if (decoderStopped) {
        decoder_.Clear();
        file_.Close();
        duration_ = 0.0f;
    }
    ResetNotifications();
    return fadeStopped && decoderStopped;
}

bool CAudioTrack_OGG::OpenStream(ResourceHandle* handle, platform::PcmFormat& format, uint64_t& byteLength)
{
    if (!decoder_.Open(handle)) return false;
    DescribeOggStream(decoder_, format, byteLength, duration_);
    return true;
}

void CAudioTrack_OGG::StreamProc()
{
    StreamRing(decoder_);
}

CAudioTrackStatic::~CAudioTrackStatic()
{
    // Release cannot be called here: it calls Close, which is pure virtual once the derived part
    // is gone.
    buffer_.reset();
}

SoundStatus CAudioTrackStatic::Load(ResourceHandle handle)
{
    Release();
    if (!handle.IsValid()) return kSoundFail;
    if (!file_.Attach(std::move(handle))) return kSoundFail;
    platform::PcmFormat format{};
    uint64_t length = 0;
    if (!OpenStream(file_.Handle(), format, length)) {
        Release();
        return kSoundFail;
    }
    // 1.5 seconds of 16-bit stereo at 44100 Hz give 264600 bytes.
    const float bytes = std::floor(duration_ * float(format.channels) * float(format.bitsPerSample) / 8.0f *
                                   float(format.samplesPerSecond));
    // A damaged length must not ask for the memory of hours of sound.
    if (!(bytes <= float(kMaxBufferBytes))) {
        LogWrite(1, u"CAudioTrackStatic::Load : the sound is too long for a static buffer[%d seconds]\n",
                 int32_t(std::min(duration_, 2.0e9f)));
        Release();
        return kSoundFail;
    }
    const uint32_t size = uint32_t(bytes);
    if (GetSoundDevice().CreateSoundBuffer8(format, size, kStaticBufferFlags, buffer_) != kSoundOk) {
        Release();
        return kSoundFail;
    }
    format_ = format;
    // A new buffer is already silent.
    if (!DecodeAll(0, size)) {
        Release();
        return kSoundFail;
    }
    return kSoundOk;
}

void CAudioTrackStatic::Release()
{
    // Load also runs this on a half-loaded track. The decoder goes before the file it was opened
    // on.
    Stop();
    Close();
    file_.Close();
    buffer_.reset();
    format_ = {};
}

void CAudioTrackStatic::SetVolume(float v)
{
    volume_ = v;
    // volume_ keeps the plain value; the master volume is read at this call, so 0.5 under a master
    // of 0.5 asks for 0.25.
    if (buffer_) buffer_->SetVolume(VolumeToLevel(v * GetSoundDevice().GetMasterVolume()));
}

void CAudioTrackStatic::SetPan(float x)
{
    if (buffer_) buffer_->SetPan(PanToLevel(x));
}

bool CAudioTrackStatic::Play()
{
    if (!buffer_) return false;
    buffer_->Play(false);
    return true;
}

void CAudioTrackStatic::Stop()
{
    if (buffer_) buffer_->Stop();
}

CAudioTrackStatic_OGG::~CAudioTrackStatic_OGG()
{
    Release();
}

bool CAudioTrackStatic_OGG::OpenStream(ResourceHandle* handle, platform::PcmFormat& format, uint64_t& byteLength)
{
    if (!decoder_.Open(handle)) return false;
    DescribeOggStream(decoder_, format, byteLength, duration_);
    return true;
}

void CAudioTrackStatic_OGG::Close()
{
    decoder_.Clear();
}

bool CAudioTrackStatic_OGG::DecodeAll(uint32_t offset, uint32_t size)
{
    if (!buffer_) return false;
    buffer_->SetPosition(offset);
    decoder_.Rewind();
    const uint8_t* pcm = nullptr;
    uint32_t bytes = 0;
    while (decoder_.Decode(pcm, bytes)) {
        // Strictly below the end: a chunk that would end exactly there is dropped too.
        if (uint64_t(offset) + bytes < size) {
            buffer_->Write(offset, pcm, bytes);
            offset += bytes;
        } else {
            platform::DebugPrint(FormatText(u"buffer over?[%d + %d >= %d]\n", offset, bytes, size));
        }
        // Dropped chunks are consumed too, so the loop goes on to the stream's end.
        decoder_.Consume();
    }
    return true;
}
