#pragma once
// A headless stage for system screens and extra modes, so that every screen
// and mode is tested the same way.
//
// One harness per test: it makes a fresh game folder (the working folder for
// its lifetime) with fresh configuration, resources, system parameters,
// screen-state flags and log; sets the game screen to the given size; and
// puts in place of the players and the message box recorders for the system
// sounds, the music and the boxes. It plays the core's part of the screen
// protocol: it owns a ScreenRegistry, the compositor's images (the frame
// target `main`, and `snapshot`, `canvas`, `backdrop` for the screens), the
// pointer and the decide, cancel and wheel actions, and answers the result
// codes as the IScreenHost, recording what was asked.
//
// Layout data goes in through Config (the text of "vkxx.cfg", written in
// UTF-8 here), the image writers, which put BMP files into "graphics/", and
// the file and document writers; each makes the resources rescan. Hit tables
// are given top row first, as the pointer sees them; they are stored
// bottom-up like every picture.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/DIB.h"
#include "screens/ScreenProtocol.h"
#include "screens/ScreenRegistry.h"
#include "screens/ScreenSound.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

// An 8-bit hit table drawn as rectangles of codes (0..255; 128 and above
// read as nothing).
class HitTableBuilder {
public:
    HitTableBuilder(int32_t width, int32_t height, uint8_t background = 0);
    HitTableBuilder& Fill(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t code);
    // Rows bottom-up, as a UDIB and a BMP hold them.
    std::vector<uint8_t> BottomUpRows() const;
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    int32_t width_, height_;
    std::vector<uint8_t> rows_;   // top row first
};

class ScreenHarness : public IScreenHost {
public:
    struct MusicRequest {
        std::u16string name;
        float crossfade = 0;
        bool loop = false;
    };

    explicit ScreenHarness(int32_t width = 64, int32_t height = 48);
    ~ScreenHarness() override;
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // ---- Game data ----
    const TempDir& Game() const { return game_; }
    // Parses configuration text (UTF-8 here, code page 932 on disk) into the
    // store, replacing what was there.
    void Config(std::string_view text);
    // graphics/<name>.bmp: a 32-bit picture, or an 8-bit one with a grey palette.
    void WriteImage(std::u16string_view name, const UDIB& image);
    // A width x (cells x cellHeight) picture, cell i filled with colours[i] (ARGB).
    void WriteCells(std::u16string_view name, int32_t width, int32_t cellHeight, const std::vector<uint32_t>& colours);
    void WriteSolid(std::u16string_view name, int32_t width, int32_t height, uint32_t argb)
    {
        WriteCells(name, width, height, {argb});
    }
    void WriteHitTable(std::u16string_view name, const HitTableBuilder& table);
    // Any file of the game folder ("save/no001", "anm/chart.csv", ...).
    void WriteFile(std::u16string_view path, const std::vector<uint8_t>& bytes);
    void WriteFile(std::u16string_view path, std::string_view bytes);
    // anm/<name>.txt: a value-tree document, found by name like a layout's.
    void WriteDocument(std::u16string_view name, std::string_view text);
    // Assembles a script (tools/lib syntax) into the system parameters'
    // script machine, so expressions can name its variables.
    void LoadScript(std::string_view assembly);
    int32_t& Variable(const char16_t* name);

    // ---- Pointer and actions, as the core passes them ----
    void PointAt(int32_t x, int32_t y);
    // Holds or releases the confirm input (the primary mouse button), as
    // dragging reads it. Every harness starts with all keys released.
    void HoldConfirm(bool down);
    // Opens a registered screen over `snapshot` (page, opener as the core
    // sets them); the images are those of this harness.
    bool Open(int32_t id, int32_t page = 0, bool byScript = false);
    // The current screen's Update with `main`, as the core runs it: only
    // while the flags show a screen open. False otherwise.
    bool Frame();
    void Decide() { DecideCurrentScreen(registry, *this, false); }
    void Cancel() { DecideCurrentScreen(registry, *this, true); }
    void Wheel(float step);
    // The open screen's id from the flags (0: none).
    int32_t OpenScreenId() const;

    // ---- What happened ----
    size_t SoundCount(std::u16string_view name) const;
    void ClearRecords();

    // IScreenHost: recorded in `hostCalls` ("save 3", "load 3", "reset",
    // "closed", "title", "quit"); saves and loads answer with the flags below.
    bool SaveGame(int32_t slot) override;
    bool LoadGame(int32_t slot) override;
    void ResetUserSettings() override;
    void ScreenClosed() override;
    void ReturnToTitleAsked() override;
    void ConfirmQuit() override;

    ScreenRegistry registry;
    UDIB main, snapshot, canvas, backdrop;
    std::vector<std::u16string> sounds;
    std::vector<MusicRequest> music;
    std::vector<std::string> hostCalls;
    bool saveSucceeds = true;
    bool loadSucceeds = true;
    MessageBoxRecorder boxes;
    LogCapture log;

private:
    void RescanResources();

    TempDir game_;
    ScopedCurrentDir cwd_;
    SystemSoundHook oldSound_;
    MusicHook oldMusic_;
};

// The 32-bit pixel at a point of an image (y from the top).
uint32_t PixelAt(const UDIB& image, int32_t x, int32_t y);
