/*
 * Plays movies in two ways on one pairing of player and renderer. The player delivers its pictures
 * to the renderer: CTextureRenderer copies them into a frame image that CMovieObject blits into
 * the scene, while CMovieRender presents them straight to the main window for CMovie. The
 * renderer's lock guards the picture between delivery and drawing. The owner has to pump the
 * player regularly; at the end a scene movie starts again, while a full-screen one is marked
 * finished.
 */
#include "media/MovieObject.h"

#include <cstring>
#include <string>

#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/ResourceManager.h"
#include "core/SystemParameter.h"
#include "media/SoundDevice.h"
#include "media/SoundType.h"
#include "platform/Text.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"

MovieResult CTextureRenderer::CheckMediaType(const platform::MovieVideoFormat* format)
{
    if (!format) return kMoviePointer;
    if (format->bitsPerPixel != 24 && format->bitsPerPixel != 32) return kMovieWrongSubtype;
    return kMovieOk;
}

long CTextureRenderer::SetMediaType(const platform::MovieVideoFormat& format)
{
    if (CheckMediaType(&format) != kMovieOk) return kMovieFail;
    std::lock_guard<std::mutex> l(lock_);
    bitDepth_ = format.bitsPerPixel;
    format_ = format;
    // The frame image has four bytes per pixel whatever the source depth. A format height of -480
    // gives an image 480 rows high.
    if (!frame_.Create(format.width, format.height < 0 ? -format.height : format.height, 4)) return kMovieFail;
    frame_.Clear();
    // Lets the cleared image be drawn before the first picture arrives.
    frameReady_ = true;
    return kMovieOk;
}

MovieResult CTextureRenderer::DoRenderSample(const uint8_t* bits, size_t size)
{
    if (!bits) return kMoviePointer;
    std::lock_guard<std::mutex> l(lock_);
    // Fails until SetMediaType has made the frame image and stored a format.
    if (!frame_.Is32Bit() || format_.width <= 0) return kMovieUnexpected;
    const int32_t w = format_.width, h = format_.height;
    // A picture of another size than the frame image gets a new frame image
    // rather than a copy past the old one.
    if (frame_.Width() != w || frame_.Height() != h) {
        if (!frame_.Create(w, h, 4)) return kMovieUnexpected;
    }
    const size_t sourceRow = format_.RowBytes();
    // A short sample is refused whole, before a row is copied, so the loop cannot read past its
    // end.
    if (size < sourceRow * size_t(h)) return kMovieUnexpected;
    // Both are stored bottom-up: memory row i of the sample is memory row i of the image.
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* from = bits + sourceRow * size_t(i);
        // PixelRow counts from the top: with 480 rows, memory row 0 is PixelRow(479).
        uint8_t* to = frame_.PixelRow(h - 1 - i);
        if (bitDepth_ == 32) {
            std::memcpy(to, from, size_t(w) * 4);
        } else {
            for (int32_t x = 0; x < w; ++x, from += 3, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                // The 24-bit source has no fourth byte, so it is filled in here; the 32-bit copy
                // above keeps the one it gets.
                to[3] = 255;
            }
        }
    }
    frameReady_ = true;
    return kMovieOk;
}

long CMovieRender::SetMediaType(const platform::MovieVideoFormat& format)
{
    MainWindow* window = GetMainWindow();
    std::lock_guard<std::mutex> l(lock_);
    // This image has the size of the game window, not of the movie: it is the background that
    // PresentAgain shows until a first picture has come.
    if (!frame_.Create(window->GameWidth(), window->GameHeight(), 4)) return kMovieFail;
    frame_.Clear();
    if (CheckMediaType(&format) != kMovieOk) return kMovieFail;
    bitDepth_ = format.bitsPerPixel;
    format_ = format;
    // Describes the movie's raw samples, which are presented without passing through frame_.
    header_ = DIBHeader{};
    header_.size = 40;
    header_.width = format.width;
    header_.height = format.height < 0 ? -format.height : format.height;
    header_.planes = 1;
    header_.bitCount = uint16_t(format.bitsPerPixel);
    header_.sizeImage = uint32_t(format.bitsPerPixel / 8) * uint32_t(header_.width) * uint32_t(header_.height);
    frame_.Clear();
    DrawScreenTile(frame_);
    // The screen black; in the taller 4:3 view the tile below it stays.
    const CSystemParameter& sp = GetSystemParameter();
    const DIBRect screen{0, 0, sp.screenWidth, sp.screenHeight};
    frame_.Fill(&screen, 0);
    frameReady_ = true;
    return kMovieOk;
}

MovieResult CMovieRender::DoRenderSample(const uint8_t* bits, size_t size)
{
    if (!bits) return kMoviePointer;
    std::lock_guard<std::mutex> l(lock_);
    if (!frame_.Is32Bit() || format_.width <= 0) return kMovieUnexpected;
    if (size < format_.ImageBytes()) return kMovieUnexpected;
    MainWindow* window = GetMainWindow();
    const Rect game{0, 0, window->GameWidth(), window->GameHeight()};
    // The picture goes to the window during delivery, without waiting for a Draw. The game
    // rectangle is passed only while aspectState is set, otherwise null.
    window->Present(bits, header_, GetSystemParameter().aspectState ? &game : nullptr);
    // PresentAgain needs the picture after this call has returned, so it is copied rather than
    // pointed to.
    lastSample_.assign(bits, bits + format_.ImageBytes());
    frameReady_ = true;
    return kMovieOk;
}

void CMovieRender::PresentAgain()
{
    // The same lock as in delivery, so the sample and its header cannot change while they are
    // presented.
    std::lock_guard<std::mutex> l(lock_);
    MainWindow* window = GetMainWindow();
    if (!lastSample_.empty()) {
        const Rect game{0, 0, window->GameWidth(), window->GameHeight()};
        window->Present(lastSample_.data(), header_, GetSystemParameter().aspectState ? &game : nullptr);
    } else if (frame_.Is32Bit()) {
        window->Present(frame_.pixels, frame_.header);
    }
}

CMovieObject::~CMovieObject() { Close(); }

std::unique_ptr<CTextureRenderer> CMovieObject::CreateRenderer() { return std::make_unique<CTextureRenderer>(); }

bool CMovieObject::Load(const std::u16string& name)
{
    Close();
    const ResourceEntry* entry = GetResourceManager().Search(ResourceCategory::Movie, name.c_str());
    if (!entry) return false;
    auto source = platform::OpenMovieFileRange(entry->path, entry->offset, entry->size);
    // Made before the player, which is given a plain pointer to it. The call is virtual, so CMovie
    // gets its own kind of renderer here.
    renderer_ = CreateRenderer();
    std::string error;
    if (source)
        player_ = platform::MoviePlayer::Open(std::move(source), renderer_.get(), 32, GetSoundDevice().Output(), error);
    else
        error = "the file does not open";
    // Catches both a source that did not open and a player that refused it.
    if (!player_) {
        LogWrite(1, u"CMovieObject::Load : 動画を再生できません : %s (%S)\n", name, error.c_str());
        renderer_.reset();
        return false;
    }
    finished_ = false;
    // Has to follow the opening, since SetVolume does nothing without a player.
    SetVolume(GetSoundTypeVolume(kSoundBgm));
    return Run();
}

void CMovieObject::Update(uint8_t& redraw)
{
    if (!player_) return;
    player_->Pump();
    int32_t code = 0;
    if (player_->GetEvent(code) && code == platform::kMovieEventComplete) {
        // Round again at once: the first picture shows in this same frame.
        player_->Rewind();
        player_->Pump();
    }
    // The ready flag stays set until Draw clears it, so an undrawn picture is marked dirty again
    // at the next update.
    if (renderer_ && renderer_->FrameReady()) {
        const int32_t left = DrawX() + image_.offsetX, top = DrawY() + image_.offsetY;
        GetSystemParameter().AddDirtyRect(left, top, left + Width(), top + Height());
        redraw = 1;
    }
}

void CMovieObject::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags)
{
    if (!renderer_) return;
    // Held over the blit and the clearing of the flag: a new picture can neither replace the image
    // halfway nor have its ready mark wiped before it was drawn.
    std::lock_guard<std::mutex> l(renderer_->Lock());
    target.Draw(kBlendOwn, DrawX() + x, DrawY() + y, renderer_->Frame());
    renderer_->ClearFrameReady();
}

int32_t CMovieObject::Width() const { return renderer_ ? renderer_->Frame().Width() : 0; }
int32_t CMovieObject::Height() const { return renderer_ ? renderer_->Frame().Height() : 0; }

bool CMovieObject::Run() { return player_ && player_->Run(); }
bool CMovieObject::Stop() { return player_ && player_->Stop(); }

void CMovieObject::SetVolume(float v)
{
    // The master volume is multiplied in at this call, so 0.8 under a master of 0.5 asks for 0.4.
    if (player_) player_->SetVolume(VolumeToLevel(v * GetSoundDevice().GetMasterVolume()));
}

void CMovieObject::Close()
{
    // A player exists only together with its renderer, and both are gone after this, so a second
    // Close does nothing.
    if (player_) player_->Stop();
    player_.reset();   // joins the decoder before the renderer goes
    renderer_.reset();
}

std::unique_ptr<CTextureRenderer> CMovie::CreateRenderer() { return std::make_unique<CMovieRender>(); }

void CMovie::Draw(UDIB&, int32_t, int32_t, DrawFlags)
{
    // The cast holds because CMovie's CreateRenderer makes only CMovieRender. Target and position
    // are ignored, as the picture goes to the window.
    if (renderer_) static_cast<CMovieRender&>(*renderer_).PresentAgain();
}

void CMovie::PollEvents()
{
    if (!player_) return;
    player_->Pump();
    int32_t code = 0;
    // Unlike Update, this does not rewind; finished_ stays set until the next successful Load.
    if (player_->GetEvent(code) && code == platform::kMovieEventComplete) finished_ = true;
}

namespace {

// The full-screen movie as the compositor drives it: pictures go to the main
// window as they come, the composed buffers are left alone.
class FullScreenMovie : public IFullScreenMovie {
public:
    bool Load(const std::u16string& name) override { return movie_.Load(name); }
    bool Update(UDIB&, UDIB&) override
    {
        // Polled first, so an end event has been taken in before IsPlaying is asked.
        movie_.PollEvents();
        return movie_.IsPlaying();
    }
    void Present(UDIB& main) override { movie_.Draw(main, 0, 0, 0); }

private:
    CMovie movie_;
};

} // namespace

void InstallMovieFactories(ScreenCompositor& compositor)
{
    // This factory is set on the manager class itself, the next one only on the given compositor.
    // Each call of either makes a new movie.
    CVKXXObjectManagerBasic::SetMovieFactory([] { return std::make_unique<CMovieObject>(); });
    compositor.createMovie = [] { return std::make_unique<FullScreenMovie>(); };
}
