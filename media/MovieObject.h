#pragma once
// Movies: a layer object that loops its movie and draws the newest picture
// into the scene like any other layer (CMovieObject), and the full-screen
// movie that plays once and presents each picture straight to the main
// window (CMovie). The pictures arrive through a renderer that keeps them in
// one 32-bit frame image under its lock (CTextureRenderer, CMovieRender).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/DIB.h"
#include "platform/Movie.h"
#include "scene/ObjectBase.h"

using MovieResult = long;
constexpr MovieResult kMovieOk = 0;
constexpr MovieResult kMoviePointer = int32_t(0x80004003u);      // E_POINTER
constexpr MovieResult kMovieFail = int32_t(0x80004005u);         // E_FAIL
constexpr MovieResult kMovieUnexpected = int32_t(0x8000FFFFu);   // E_UNEXPECTED
constexpr MovieResult kMovieWrongSubtype = int32_t(0x80040201u); // not 24- or 32-bit RGB

// Keeps the newest picture of a movie as a 32-bit image; 24-bit pictures are
// widened with alpha 255.
class CTextureRenderer : public platform::MovieFrameSink {
public:
    // Refuses a missing format and every depth but 24 and 32 bits.
    static MovieResult CheckMediaType(const platform::MovieVideoFormat* format);
    long SetMediaType(const platform::MovieVideoFormat& format) override;
    long RenderSample(const uint8_t* bits, size_t size) override { return DoRenderSample(bits, size); }
    virtual MovieResult DoRenderSample(const uint8_t* bits, size_t size);

    // The frame image and the flag are touched only under this lock.
    std::mutex& Lock() { return lock_; }
    UDIB& Frame() { return frame_; }
    // A hint that may be read without the lock.
    bool FrameReady() const { return frameReady_; }
    void ClearFrameReady() { frameReady_ = false; }
    int32_t BitDepth() const { return bitDepth_; }

protected:
    std::mutex lock_;
    UDIB frame_;
    platform::MovieVideoFormat format_;
    int32_t bitDepth_ = 0;
    std::atomic<bool> frameReady_{false};
};

// The renderer of the full-screen movie: every picture goes straight to the
// main window.
class CMovieRender : public CTextureRenderer {
public:
    long SetMediaType(const platform::MovieVideoFormat& format) override;
    MovieResult DoRenderSample(const uint8_t* bits, size_t size) override;
    const DIBHeader& VideoHeader() const { return header_; }
    // Shows the last picture again (a repaint), or the frame image before the
    // first picture arrived.
    void PresentAgain();

private:
    DIBHeader header_;
    std::vector<uint8_t> lastSample_;
};

class CMovieObject : public IVKXXObjectBasic {
public:
    ~CMovieObject() override;
    // A movie resource by name; false (the object stays empty) when it is
    // missing or does not decode. Plays at once with the music volume.
    bool Load(const std::u16string& name) override;
    // Hands due pictures to the renderer; at the end the movie starts again.
    void Update(uint8_t& redraw) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    int32_t Width() const override;
    int32_t Height() const override;

    virtual std::unique_ptr<CTextureRenderer> CreateRenderer();
    virtual void Close();
    virtual bool IsPlaying() const { return player_ && !finished_; }
    virtual bool Run();
    virtual bool Stop();
    // v is a linear volume; the master volume is applied too.
    virtual void SetVolume(float v);

    CTextureRenderer* Renderer() const { return renderer_.get(); }
    platform::MoviePlayer* Player() const { return player_.get(); }

protected:
    std::unique_ptr<CTextureRenderer> renderer_;
    std::unique_ptr<platform::MoviePlayer> player_;   // closed before the renderer it feeds
    bool finished_ = false;
};

class CMovie : public CMovieObject {
public:
    // Presents the newest picture to the main window.
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    std::unique_ptr<CTextureRenderer> CreateRenderer() override;
    // Hands due pictures on and marks the movie finished at its end.
    virtual void PollEvents();
};

// Connects the movie classes to the layer manager (layer type 13) and the
// screen compositor (the full-screen movie).
class ScreenCompositor;
void InstallMovieFactories(ScreenCompositor& compositor);
