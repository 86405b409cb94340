/*
 * Builds a test stage around the process-wide singletons: the constructor resets them, sizes the
 * images and swaps in recording hooks, and the destructor undoes this in an order that matters.
 * Game data reaches the screens as real files: the writers turn their input into bytes, put them
 * into the temporary game folder and then drop the resource manager. Open, Frame and Wheel go
 * through the registry, and what the screens cause comes back in sounds, music and hostCalls.
 * Because the singletons and hooks are shared by the process, two harnesses must not overlap in
 * time.
 */
#include "support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFormat.h"
#include "base/MainWindow.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "tools/lib/ScriptAssembler.h"

namespace {

// Used at both ends of a harness, so no configuration, script variable, screen flag or held key
// passes from one test to the next. A new singleton that screens write to belongs in this list.
void ResetProcessState()
{
    ProcessWide<ConfigStore>::Reset();
    ProcessWide<CResourceManager>::Reset();
    ProcessWide<CSystemParameter>::Reset();
    ProcessWide<ScreenStateFlags>::Reset();
    ProcessWide<MainWindow>::Reset();
    platform::ResetKeyState();
}

} // namespace

HitTableBuilder::HitTableBuilder(int32_t width, int32_t height, uint8_t background)
    : width_(width), height_(height), rows_(size_t(width) * size_t(height), background)
{
}

// Clips the rectangle to the table, so it may start outside or reach past an edge: x = -2 with
// width 5 fills columns 0 to 2. A later call overwrites the codes of an earlier one where they
// overlap.
HitTableBuilder& HitTableBuilder::Fill(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t code)
{
    for (int32_t row = std::max(y, 0); row < std::min(y + height, height_); ++row) {
        for (int32_t col = std::max(x, 0); col < std::min(x + width, width_); ++col) {
            rows_[size_t(row) * size_t(width_) + size_t(col)] = code;
        }
    }
    return *this;
}

std::vector<uint8_t> HitTableBuilder::BottomUpRows() const
{
    std::vector<uint8_t> out;
    out.reserve(rows_.size());
    // Walks from the last row to the first: in a table of height 3 the rows leave in the order 2,
    // 1, 0, each still left to right.
    for (int32_t row = height_ - 1; row >= 0; --row) {
        const auto begin = rows_.begin() + ptrdiff_t(row) * width_;
        out.insert(out.end(), begin, begin + width_);
    }
    return out;
}

// cwd_ is built from game_, which must therefore be declared before it in the class. Members are
// destroyed in reverse, so the old working folder is back before the game folder is removed.
ScreenHarness::ScreenHarness(int32_t width, int32_t height) : cwd_(game_.path())
{
    // Must come first: the size set below goes into the system parameters, and a later reset would
    // drop it.
    ResetProcessState();
    SetGraphicsScreenSize(width, height);
    CSystemParameter& sp = GetSystemParameter();
    sp.screenWidth = width;
    sp.screenHeight = height;
    for (UDIB* image : {&main, &snapshot, &canvas, &backdrop}) image->CreateFilled(width, height, 0xFF000000);
    // The hooks capture this, so the harness must not move, hence its deleted copies. The hooks
    // they replace are kept for the destructor.
    oldSound_ = SetSystemSoundHook([this](std::u16string_view name) { sounds.emplace_back(name); });
    oldMusic_ = SetMusicHook([this](std::u16string_view name, float crossfade, bool loop) {
        music.push_back(MusicRequest{std::u16string(name), crossfade, loop});
    });
}

ScreenHarness::~ScreenHarness()
{
    // The screens go first, while the recording hooks and the singletons they may use are still in
    // place.
    registry.Clear();
    SetSystemSoundHook(std::move(oldSound_));
    SetMusicHook(std::move(oldMusic_));
    ResetProcessState();
    SetGraphicsScreenSize(800, 600);
}

void ScreenHarness::Config(std::string_view text)
{
    ConfigParseError error;
    // The parser takes the bytes as they would stand on disk, so the text is converted before
    // parsing. A character without a code page 932 form cannot be tested this way.
    const std::string bytes = AnsiFromWide(WideFromUtf8(text));
    // A fatal assertion leaves just this function; the calling test runs on, marked as failed. The
    // same holds for the writers and LoadScript.
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), bytes, &error)) << "line " << error.line << ": " << error.reason;
}

// Dropping the manager makes the next lookup start from a new one, which sees the file just
// written.
void ScreenHarness::RescanResources() { ProcessWide<CResourceManager>::Reset(); }

void ScreenHarness::WriteImage(std::u16string_view name, const UDIB& image)
{
    ASSERT_TRUE(image.HasPixels());
    const std::vector<uint8_t> bmp = MakeBmpBytes(image.Width(), image.Height(), image.BitCount(), image.pixels);
    ASSERT_FALSE(bmp.empty());
    game_.Write(u"graphics/" + std::u16string(name) + u".bmp", bmp);
    RescanResources();
}

void ScreenHarness::WriteCells(std::u16string_view name, int32_t width, int32_t cellHeight,
                               const std::vector<uint32_t>& colours)
{
    UDIB image;
    // The cells are stacked from the top: three colours with cellHeight 16 make a picture 48 high,
    // with colours[2] in rows 32 to 47. An empty colour list asks for height 0.
    ASSERT_TRUE(image.Create(width, cellHeight * int32_t(colours.size())));
    for (size_t i = 0; i < colours.size(); ++i) {
        const DIBRect cell{0, int32_t(i) * cellHeight, width, cellHeight};
        image.Fill(&cell, colours[i]);
    }
    WriteImage(name, image);
}

void ScreenHarness::WriteHitTable(std::u16string_view name, const HitTableBuilder& table)
{
    const std::vector<uint8_t> rows = table.BottomUpRows();
    const std::vector<uint8_t> bmp = MakeBmpBytes(table.Width(), table.Height(), 8, rows.data());
    ASSERT_FALSE(bmp.empty());
    game_.Write(u"graphics/" + std::u16string(name) + u".bmp", bmp);
    RescanResources();
}

void ScreenHarness::WriteFile(std::u16string_view path, const std::vector<uint8_t>& bytes)
{
    game_.Write(path, bytes);
    RescanResources();
}

void ScreenHarness::WriteFile(std::u16string_view path, std::string_view bytes) { WriteFile(path, ToBytes(bytes)); }

void ScreenHarness::WriteDocument(std::u16string_view name, std::string_view text)
{
    WriteFile(u"anm/" + std::u16string(name) + u".txt", text);
}

void ScreenHarness::LoadScript(std::string_view assembly)
{
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleScript(assembly, image, error)) << error;
    ASSERT_TRUE(GetSystemParameter().script.InitFromBytes(image));
}

int32_t& ScreenHarness::Variable(const char16_t* name)
{
    // An unknown name fails the test without ending it, so a valid reference is still needed. It
    // then refers to one shared dummy, which keeps what was written to it.
    int32_t* slot = GetSystemParameter().script.ReferVariable(name);
    EXPECT_NE(slot, nullptr) << Utf8FromWide(name);
    static int32_t none = 0;
    return slot ? *slot : none;
}

void ScreenHarness::PointAt(int32_t x, int32_t y)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.cursorX = x;
    sp.cursorY = y;
}

void ScreenHarness::HoldConfirm(bool down) { platform::SetKeyDown(platform::VK_LBUTTON, down); }

bool ScreenHarness::Open(int32_t id, int32_t page, bool byScript)
{
    return OpenRegisteredScreen(registry, id, page, byScript, snapshot, canvas, backdrop);
}

bool ScreenHarness::Frame()
{
    ISystemScreen* screen = registry.Current();
    // The registry can hold a screen while the flags show none open; Update is then not called.
    // The null check must stay first.
    return screen && GetScreenStateFlags().IsScreenOpen() && screen->Update(main);
}

void ScreenHarness::Wheel(float step)
{
    if (ISystemScreen* screen = registry.Current()) screen->Wheel(step);
}

int32_t ScreenHarness::OpenScreenId() const { return GetScreenStateFlags().OpenScreenId(); }

size_t ScreenHarness::SoundCount(std::u16string_view name) const
{
    size_t n = 0;
    for (const auto& s : sounds) n += s == name ? 1 : 0;
    return n;
}

void ScreenHarness::ClearRecords()
{
    sounds.clear();
    music.clear();
    hostCalls.clear();
    boxes.boxes.clear();
}

bool ScreenHarness::SaveGame(int32_t slot)
{
    // The request is recorded before the answer, so a save set to fail appears in hostCalls too.
    hostCalls.push_back("save " + std::to_string(slot));
    return saveSucceeds;
}

bool ScreenHarness::LoadGame(int32_t slot)
{
    hostCalls.push_back("load " + std::to_string(slot));
    // A load closes the screen by clearing the flags, as the core's does.
    if (loadSucceeds) {
        registry.CloseCurrent();
    }
    return loadSucceeds;
}

void ScreenHarness::ResetUserSettings() { hostCalls.push_back("reset"); }
void ScreenHarness::ScreenClosed() { hostCalls.push_back("closed"); }
void ScreenHarness::ReturnToTitleAsked() { hostCalls.push_back("title"); }
void ScreenHarness::ConfirmQuit() { hostCalls.push_back("quit"); }

uint32_t PixelAt(const UDIB& image, int32_t x, int32_t y) { return uint32_t(image.GetPixel(x, y)); }
