#pragma once
// Movie playback: a container read through a byte source (a loose file or an
// entry inside an archive), its video decoded on a thread of its own into
// bottom-up RGB frames of 24 or 32 bits, its sound resampled to 44100 Hz,
// 16-bit stereo into a streamed buffer of the sound output.
//
// Frames are handed to the sink by Pump, which the GUI thread calls every
// frame: the decoder thread only decodes ahead, so what a frame shows depends
// on the engine's clock alone (a replay shows the same pictures every run).
// Pump never waits for the decoder unless deterministic pacing is switched on
// (replays), and then for at most a bounded time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SoundOutput;

// Where the movie's bytes come from. Called from the decoder thread only.
class MovieByteSource {
public:
    virtual ~MovieByteSource() = default;
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual bool Seek(int64_t offset) = 0;   // from the start
    virtual int64_t Size() = 0;
};

// A byte source over a range of a file (offset -1: the whole file).
std::unique_ptr<MovieByteSource> OpenMovieFileRange(const std::u16string& path, int64_t offset, int64_t size);

struct MovieVideoFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;   // 24 or 32
    // Bytes of one stored row: width x bytes per pixel rounded up to 4.
    size_t RowBytes() const { return (size_t(width) * size_t(bitsPerPixel / 8) + 3) & ~size_t(3); }
    size_t ImageBytes() const { return RowBytes() * size_t(height); }
};

// The renderer the frames go to. Both calls come from the thread that calls
// Pump; a negative result refuses (the movie then shows nothing further).
class MovieFrameSink {
public:
    virtual ~MovieFrameSink() = default;
    virtual long SetMediaType(const MovieVideoFormat& format) = 0;
    // One picture: format.height rows of RowBytes(), the bottom row first.
    virtual long RenderSample(const uint8_t* bits, size_t size) = 0;
};

// Events of GetEvent.
constexpr int32_t kMovieEventComplete = 1;   // every stream has ended

// Replays pace movies deterministically: Pump then waits (bounded) for the
// decoder to have the frame the clock asks for.
void SetDeterministicMoviePacing(bool on);

class MoviePlayer {
public:
    // Opens the container and its first video and audio streams (either may be
    // missing, not both). bitsPerPixel is what the sink takes (24 or 32). With
    // a null output the sound is dropped. Null with the reason in error.
    static std::unique_ptr<MoviePlayer> Open(std::unique_ptr<MovieByteSource> source, MovieFrameSink* sink,
                                             int32_t bitsPerPixel, SoundOutput* output, std::string& error);
    virtual ~MoviePlayer() = default;

    virtual bool Run() = 0;
    virtual bool Stop() = 0;
    // Back to the start (the layer movie loops this way); clears the end.
    virtual bool Rewind() = 0;
    virtual bool IsRunning() const = 0;
    // Takes one pending event without waiting; false when there is none.
    virtual bool GetEvent(int32_t& code) = 0;
    // Hundredths of a decibel, -10000 silent.
    virtual void SetVolume(int32_t level) = 0;
    // Hands every frame that is due by the clock to the sink (only the
    // newest of several) and notices the end. GUI thread.
    virtual void Pump() = 0;
    virtual const MovieVideoFormat& VideoFormat() const = 0;
    // Frames handed to the sink so far (tests).
    virtual uint64_t FramesRendered() const = 0;
    // Pictures and bytes of sound decoded ahead and not yet used (tests).
    virtual size_t QueuedFrames() const = 0;
    virtual size_t QueuedSoundBytes() const = 0;
};

// Writes a short movie: frames from a callback (top-down B, G, R, A rows of
// width x height), optionally with a tone, in a container every build of the
// decoding libraries reads. Tests and the game-data tools use it.
struct MovieEncodeSettings {
    int32_t width = 64;
    int32_t height = 48;
    int32_t frames = 10;
    int32_t fps = 10;
    bool withAudio = false;
    double toneHz = 440.0;
    // How many pictures' time the tone lasts (0: as long as the pictures).
    int32_t soundFrames = 0;
};
using MovieFramePainter = void (*)(int32_t frame, int32_t width, int32_t height, uint8_t* bgra, void* context);
bool EncodeMovie(const std::u16string& path, const MovieEncodeSettings& settings, MovieFramePainter paint,
                 void* context, std::string& error);

} // namespace platform
