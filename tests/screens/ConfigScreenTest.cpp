/*
 * Runs the settings screen against a made-up layout and checks what each decision does. The
 * fixture writes a config text, solid-colour images and hit tables, registers a fresh screen and
 * records window messages. A test then opens the screen, points at a pixel whose table entry holds
 * the wanted code, and decides. Results are read from the global system parameters, the
 * process-wide sound and voice objects, the harness's host calls and single pixels of the main
 * image. All of these are shared state, so every build and teardown resets the players, and
 * drawing shows only after a frame has run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "media/BgmPlayer.h"
#include "media/SoundDevice.h"
#include "media/SoundEffectBank.h"
#include "media/SoundEffectPlayer.h"
#include "media/SoundType.h"
#include "media/VoiceManager.h"
#include "platform/Messages.h"
#include "scene/NoticePopup.h"
#include "scene/ObjectManager.h"
#include "screens/ConfigScreen.h"
#include "screens/ConfirmKey.h"
#include "support/ScreenHarness.h"

namespace {

// The width gives 20 cells of 10 pixels per row. Codes up to 127 fill seven rows, y 0 to 69, which
// leaves y 70 and below for marks and bars.
constexpr int32_t kWidth = 200, kHeight = 120;
// The colours all differ, so reading one pixel tells which image was drawn there last.
constexpr uint32_t kBase = 0xFF000080;
constexpr uint32_t kCheck = 0xFFFFFFFF;
constexpr uint32_t kRadio = 0xFF00FFFF;
constexpr uint32_t kNormal = 0xFF404040;
constexpr uint32_t kHover = 0xFFF0F000;
constexpr uint32_t kBar = 0xFF00C000;
constexpr uint32_t kPanelBase = 0xFF800000;

// The grid of the hit table: code c in the 10 x 10 cell at ((c % 20) * 10,
// (c / 20) * 10); the bars' codes have bands of their own below it.
Point CellOf(int32_t code) { return Point{(code % 20) * 10 + 5, (code / 20) * 10 + 5}; }

// Check marks and radio buttons are drawn at these points (row 72).
constexpr Point kScreenModeAt{0, 72}, kSquareAt{4, 72}, kAllEffectAt{8, 72}, kCeaseSkipAt{12, 72},
    kSkipUnreadAt{16, 72}, kRepeatVoiceAt{20, 72}, kAutoSelectAt{30, 72}, kVoiceModeAt{44, 72},
    kEffectDetailAt{60, 72}, kCharacterAt{80, 72}, kResetAt{120, 72};

// Bars: image 51 pixels wide at x 20 (or 110), 4 high; the hit band runs
// from 10 pixels left of it to 29 pixels past its end.
struct Bar {
    // The value written into the hit table for the bar's band. In this list, speed bar n has code
    // 98 + n and volume bar n has 104 + n.
    int32_t code;
    int32_t x, y;
    int32_t width;
};
// The last two are edge cases: kVolume2 uses the one-pixel image, and kVolume6 has a band in the
// hit table but no slider behind it, because the config asks for three volume channels only.
constexpr Bar kSpeed0{98, 20, 82, 51}, kSpeed1{99, 110, 82, 51}, kColor0{100, 20, 92, 51}, kVolume0{104, 20, 102, 51},
    kVolume1{105, 110, 102, 51}, kVolume2{106, 20, 112, 1}, kVolume6{110, 110, 112, 51};

// The window procedure is a plain function and cannot reach the fixture, so the record lives in a
// static that outlasts each test. Build empties it.
std::vector<uint32_t>& SentMessages()
{
    static std::vector<uint32_t> messages;
    return messages;
}

// Keeps only the message number, which is what the tests compare. The handle and both parameters
// are dropped.
platform::LResult RecordMessage(platform::WindowHandle, uint32_t message, platform::WParam, platform::LParam)
{
    SentMessages().push_back(message);
    return 0;
}

// The two flags choose between layouts. voiceModes swaps the "repeat voice" check mark for two
// radio positions, and speed0Min = false leaves the first speed slider incomplete.
std::string ConfigText(bool voiceModes, bool speed0Min = true)
{
    // Several counts here are small on purpose of the tests below: two characters and three volume
    // channels leave higher codes with nothing behind them. The min and max knobs share one spot
    // at (190, 80), away from every pixel that is sampled.
    std::string t = "[config screen]\n"
                    "config base = cbase\n"
                    "hit table = chit\n"
                    "check mark = check\n"
                    "radio button = radio\n"
                    "screen mode = 0, 72\n"
                    "square mode = 4, 72\n"
                    "all effect = 8, 72\n"
                    "cease skip = 12, 72\n"
                    "enable skip unread = 16, 72\n"
                    "effect detail = knob, 2, 60, 72\n"
                    "auto select pos0 = 30, 72\n"
                    "auto select pos1 = 34, 72\n"
                    "auto select pos2 = 38, 72\n"
                    "characters = 2\n"
                    "character0 = knob, 2, 80, 72\n"
                    "character0 detail = knob, 2, 90, 72\n"
                    "character1 = knob, 2, 100, 72\n"
                    "character1 detail = knob, 2, 110, 72\n"
                    "reset button = knob, 2, 120, 72\n"
                    "back button = knob, 2, 130, 72\n"
                    "title button = knob, 2, 140, 72\n"
                    "exit button = knob, 2, 150, 72\n"
                    "volume channels = 3\n"
                    "voice01 = ab\n"
                    "voice02 = c\n"
                    "speed0 bar = bar, 1, 20, 82\n"
                    "speed0 max = knob, 2, 190, 80\n"
                    "speed1 bar = bar, 1, 110, 82\n"
                    "speed1 min = knob, 2, 190, 80\n"
                    "speed1 max = knob, 2, 190, 80\n"
                    "color0 bar = bar, 1, 20, 92\n"
                    "color0 min = knob, 2, 190, 80\n"
                    "color0 max = knob, 2, 190, 80\n"
                    "volume0 bar = bar, 1, 20, 102\n"
                    "volume0 min = knob, 2, 190, 80\n"
                    "volume0 max = knob, 2, 190, 80\n"
                    "volume1 bar = bar, 1, 110, 102\n"
                    "volume1 min = knob, 2, 190, 80\n"
                    "volume1 max = knob, 2, 190, 80\n"
                    "volume2 bar = thin, 1, 20, 112\n"
                    "volume2 min = knob, 2, 190, 80\n"
                    "volume2 max = knob, 2, 190, 80\n";
    // Optional keys have to be added before the next section header, since a key belongs to the
    // section opened last.
    if (speed0Min) t += "speed0 min = knob, 2, 190, 80\n";
    if (voiceModes) t += "voice mode pos0 = 44, 72\nvoice mode pos1 = 48, 72\n";
    else t += "repeat voice = 20, 72\n";
    // Positions in the two panels do not share one origin. "voice play" and "effect mode" are
    // relative to the panel's base, so (2, 25) shows at screen (82, 70), while "layer action" to
    // "unlock notice" are screen coordinates, outside the panel's image.
    t += "[detailed sound setting]\n"
         "base = sbase\n"
         "hit table = shit\n"
         "check mark = check\n"
         "voice play = 2, 25\n"
         "volume0 bar = pbar, 1, 5, 10\n"
         "volume0 min = knob, 2, 0, 0\n"
         "volume0 max = knob, 2, 0, 0\n"
         "volume1 bar = pbar, 1, 5, 20\n"
         "volume1 min = knob, 2, 0, 0\n"
         "volume1 max = knob, 2, 0, 0\n"
         "back button = knob, 2, 35, 0\n"
         "[detailed effect setting]\n"
         "base = ebase\n"
         "hit table = ehit\n"
         "check mark = check\n"
         "effect mode = 0, 10\n"
         "layer action = 4, 100\n"
         "forced action0 = 8, 100\n"
         "forced action1 = 12, 100\n"
         "cutin = 16, 100\n"
         "cutin anime = 20, 100\n"
         "parts anime = 24, 100\n"
         "eye anime = 28, 100\n"
         "x count = 32, 100\n"
         "hair mode = 36, 100\n"
         "unlock notice = 40, 100\n"
         "back button = knob, 2, 35, 25\n";
    return t;
}

// These objects live as long as the process. Without the reset, a volume or voice switch changed
// by one test would be the starting value of the next.
void ResetPlayers()
{
    ProcessWide<SoundDevice>::Reset();
    ProcessWide<BgmPlayer>::Reset();
    ProcessWide<SoundEffectPlayer>::Reset();
    ProcessWide<SoundEffectBank>::Reset();
    ProcessWide<VoiceManager>::Reset();
    ProcessWide<NoticePopup>::Reset();
    ProcessWide<CVKXXObjectManagerBasic>::Reset();
}

struct ConfigTest : ::testing::Test {
    ScreenHarness h{kWidth, kHeight};
    // Not owned: the registry holds the screen. Build registers a new one, so a pointer or
    // reference taken from the old screen must not be used after another Build.
    UConfig* config = nullptr;

    void SetUp() override { Build(false); }
    // The window procedure and the key state are process-wide too. A button left down here would
    // look like a held click to the next test that opens a screen.
    void TearDown() override
    {
        platform::ForgetWindowProcedure(nullptr);
        platform::ResetKeyState();
        ResetPlayers();
    }
    // May be called again inside a test to switch layouts, as SetUp has already built the default
    // one. It does not open the screen, so Open has to follow.
    void Build(bool voiceModes, bool speed0Min = true)
    {
        // A screen still open from an earlier build is closed first: no
        // screen opens over an open one.
        h.registry.CloseCurrent();
        h.registry.Clear();
        h.Config(ConfigText(voiceModes, speed0Min));
        ResetPlayers();
        h.WriteSolid(u"cbase", kWidth, kHeight, kBase);
        h.WriteSolid(u"check", 2, 2, kCheck);
        h.WriteSolid(u"radio", 2, 2, kRadio);
        h.WriteCells(u"knob", 4, 4, {kNormal, kHover});
        h.WriteSolid(u"bar", 51, 4, kBar);
        h.WriteSolid(u"thin", 1, 4, kBar);
        h.WriteSolid(u"pbar", 31, 4, kBar);
        HitTableBuilder table(kWidth, kHeight, 255);
        for (int32_t c = 0; c < 128; ++c) {
            // Codes 98 to 110 get no grid cell, so ClickCode cannot reach them. Those with a bar
            // are hit through its band instead.
            if (c >= 98 && c <= 110) continue;
            table.Fill((c % 20) * 10, (c / 20) * 10, 10, 10, uint8_t(c));
        }
        // The band is 90 by 8 pixels whatever the bar's width. For kSpeed0 it covers x 10 to 99
        // and for kSpeed1 x 100 to 189, so neighbours meet without overlapping.
        for (const Bar& b : {kSpeed0, kSpeed1, kColor0, kVolume0, kVolume1, kVolume2, kVolume6})
            table.Fill(b.x - 10, b.y - 2, 90, 8, uint8_t(b.code));
        h.WriteHitTable(u"chit", table);

        h.WriteSolid(u"sbase", 40, 30, kPanelBase);
        HitTableBuilder sound(40, 30, 255);
        // Panel coordinates. The small cells along the top hold the switch and buttons, 125 is the
        // back button, and 100 and 101 are the bands of the two sliders, as wide as the panel so
        // that a pointer past the bar's end still counts.
        sound.Fill(0, 0, 5, 5, 0).Fill(5, 0, 5, 5, 2).Fill(10, 0, 5, 5, 3).Fill(15, 0, 5, 5, 4).Fill(20, 0, 5, 5, 5);
        sound.Fill(35, 0, 5, 5, 125).Fill(0, 10, 40, 4, 100).Fill(0, 20, 40, 4, 101);
        h.WriteHitTable(u"shit", sound);
        h.WriteSolid(u"ebase", 40, 30, kPanelBase);
        HitTableBuilder effect(40, 30, 255);
        // Thirteen codes of 3 pixels each take x 0 to 38 and so fit the 40-pixel panel. The back
        // button sits in the bottom corner, clear of that row.
        for (int32_t c = 0; c <= 12; ++c) effect.Fill(c * 3, 0, 3, 5, uint8_t(c));
        effect.Fill(35, 25, 5, 5, 125);
        h.WriteHitTable(u"ehit", effect);

        h.snapshot.CreateFilled(kWidth, kHeight, 0xFF101010);
        auto owned = std::make_unique<UConfig>();
        // Taken before the move below, which leaves owned empty.
        config = owned.get();
        ASSERT_TRUE(h.registry.Register(kScreenConfig, std::move(owned)));
        SentMessages().clear();
        platform::SetWindowProcedure(nullptr, RecordMessage);
    }
    // The extra frame draws the page, so pixels can be read straight after opening.
    bool Open()
    {
        const bool opened = h.Open(kScreenConfig);
        h.Frame();
        return opened;
    }
    // Points somewhere and lets the screen see it (a forced redraw first
    // reads nothing).
    void PointAt(int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        h.Frame();
        h.Frame();
    }
    // Pointing comes first because the decision acts on the hit code that the frames have read.
    void Click(int32_t x, int32_t y)
    {
        PointAt(x, y);
        h.Decide();
    }
    // Aims at the middle of the code's cell: 124 is column 4 of row 6, so the click lands at (45,
    // 65).
    void ClickCode(int32_t code) { Click(CellOf(code).x, CellOf(code).y); }
    // Shows what the last frame drew. After changing a setting, a test has to run a frame before
    // reading.
    uint32_t Pixel(Point p) const { return PixelAt(h.main, p.x, p.y); }
};

} // namespace

// Uses no fixture, so it resets the key state itself at both ends.
TEST(ConfirmKey, PrimaryButtonSpaceOrReturn)
{
    platform::ResetKeyState();
    EXPECT_FALSE(IsConfirmKeyDown());
    for (uint32_t key : {platform::VK_LBUTTON, platform::VK_SPACE, platform::VK_RETURN}) {
        platform::SetKeyDown(key, true);
        EXPECT_TRUE(IsConfirmKeyDown()) << key;
        // Released before the next key goes down, so each key is shown to be enough alone.
        platform::SetKeyDown(key, false);
    }
    platform::SetKeyDown(platform::VK_RBUTTON, true);
    EXPECT_FALSE(IsConfirmKeyDown());
    platform::ResetKeyState();
}

// The expected values follow (x - offset) / (width - 1), capped at 1. For the wide bar x 45 gives
// 25 / 50 = 0.5 and x 95 would give 1.5, so 1. Widths 1 and 0 have no usable divisor, and there
// every x from the offset on gives 1.
TEST(SliderValue, FromThePointerWithoutDividingByZero)
{
    UDIB wide, thin, empty;
    ASSERT_TRUE(wide.CreateFilled(51, 4, kBar));
    ASSERT_TRUE(thin.CreateFilled(1, 4, kBar));
    wide.offsetX = thin.offsetX = empty.offsetX = 20;
    const struct {
        const UDIB* bar;
        int32_t x;
        std::optional<float> value;
    } cases[] = {
        {&wide, 19, std::nullopt}, {&wide, 20, 0.0f}, {&wide, 45, 0.5f}, {&wide, 70, 1.0f}, {&wide, 95, 1.0f},
        {&thin, 19, std::nullopt}, {&thin, 20, 1.0f}, {&thin, 30, 1.0f},
        {&empty, 19, std::nullopt}, {&empty, 20, 1.0f},
    };
    for (const auto& c : cases) {
        // Comparing optionals keeps "no value" apart from 0, which matters between x 19 and x 20.
        // The fractions used are exact in a float, so plain equality works.
        EXPECT_EQ(SliderValueAt(*c.bar, c.x), c.value) << c.bar->Width() << " at " << c.x;
    }
}

// One row per code, all run on the same open screen. Codes come in runs: 7 + n picks auto-select
// position n, 10 + n switches voice n, and 40 + n picks voice mode n. Volume n has its min at 56 +
// 2n and its max at 57 + 2n, so 61 is the max of volume 2 and 69 that of volume 6.
TEST_F(ConfigTest, EveryCodeDecidesItsSetting)
{
    using Check = std::function<void()>;
    CSystemParameter& sp = GetSystemParameter();
    const struct {
        int32_t code;
        Check before;   // puts the setting where the decision shows
        Check after;
    } cases[] = {
        {0, [] {}, [] { EXPECT_EQ(SentMessages(), std::vector<uint32_t>{0x8000}); }},
        {1, [] {}, [] { EXPECT_EQ(SentMessages(), std::vector<uint32_t>{0x8001}); }},
        {2, [&] { sp.allEffects = 1; }, [&] { EXPECT_EQ(sp.allEffects, 0); }},
        {5, [&] { sp.modeSetting = 0; }, [&] { EXPECT_EQ(sp.modeSetting, 1); }},
        {6, [&] { sp.skipUnread = 1; }, [&] { EXPECT_EQ(sp.skipUnread, 0); }},
        {7, [&] { sp.optionAutoSelect[1] = 2; }, [&] { EXPECT_EQ(sp.optionAutoSelect[1], 0); }},
        {9, [&] { sp.optionAutoSelect[1] = 0; }, [&] { EXPECT_EQ(sp.optionAutoSelect[1], 2); }},
        {10, [] {}, [] { EXPECT_EQ(GetVoiceManager().EnableMask(), 0xFFFFFFFEu); }},
        {11, [] {}, [] { EXPECT_EQ(GetVoiceManager().EnableMask(), 0xFFFFFFFDu); }},
        // Characters whose record was not made: 2 "characters" give none past 11.
        {19, [] {}, [] { EXPECT_EQ(GetVoiceManager().EnableMask(), 0xFFFFFFFFu); }},
        {29, [&] { sp.aspectFitEnabled = 1; }, [&] { EXPECT_EQ(sp.aspectFitEnabled, 1); }},
        {39, [&] { sp.voiceMode = 1; }, [&] { EXPECT_EQ(sp.voiceMode, 0); }},
        {42, [&] { sp.voiceMode = 0; }, [&] { EXPECT_EQ(sp.voiceMode, 2); }},
        {44, [&] { sp.autoSpeed = 0.5f; }, [&] { EXPECT_EQ(sp.autoSpeed, 1.0f); }},   // min: waits longest
        {45, [&] { sp.autoSpeed = 0.5f; }, [&] { EXPECT_EQ(sp.autoSpeed, 0.0f); }},
        {46, [&] { sp.textSpeed = 0.5f; }, [&] { EXPECT_EQ(sp.textSpeed, 1.0f); }},
        {47, [&] { sp.textSpeed = 0.5f; }, [&] { EXPECT_EQ(sp.textSpeed, 0.0f); }},
        {48, [&] { sp.messageBgColor = 0x11223344; }, [&] { EXPECT_EQ(sp.messageBgColor, 0x11003344u); }},
        {49, [&] { sp.messageBgColor = 0x11223344; }, [&] { EXPECT_EQ(sp.messageBgColor, 0x11FF3344u); }},
        {56, [] {}, [] { EXPECT_EQ(GetSoundTypeVolume(kSoundMaster), 0.0f); }},
        {58, [] {}, [] { EXPECT_EQ(GetSoundTypeVolume(kSoundBgm), 0.0f); }},
        {61, [] { SetSoundTypeVolume(kSoundSe, 0.25f); },
         [] {
             // The sound effect volume is held in two places, the sound type and the bank, and the
             // decision has to reach both.
             EXPECT_EQ(GetSoundTypeVolume(kSoundSe), 1.0f);
             EXPECT_EQ(GetSoundEffectBank().GetVolume(), 1.0f);
         }},
        // Sliders that were not made: 3 volume channels give no slider 3 to 6.
        {62, [] { SetSoundTypeVolume(kSoundBgs, 0.25f); }, [] { EXPECT_EQ(GetSoundTypeVolume(kSoundBgs), 0.25f); }},
        {69, [] { SetSoundTypeVolume(kSoundAttenuatedBgm, 0.25f); },
         [] { EXPECT_EQ(GetSoundTypeVolume(kSoundAttenuatedBgm), 0.25f); }},
        // Codes that do nothing.
        {4, [] {}, [] { EXPECT_TRUE(SentMessages().empty()); }},
        {30, [] {}, [] { EXPECT_TRUE(SentMessages().empty()); }},
        {97, [] {}, [] { EXPECT_TRUE(SentMessages().empty()); }},
    };
    ASSERT_TRUE(Open());
    for (const auto& c : cases) {
        // The checks run inside lambdas that do not know their row, so the trace adds the code to
        // a failure.
        SCOPED_TRACE(c.code);
        // Brings all voices back on for each row. Otherwise code 11 would find voice 0 still off
        // from code 10 and the mask would be 0xFFFFFFFC instead of 0xFFFFFFFD.
        ProcessWide<VoiceManager>::Reset();
        SetSoundTypeVolume(kSoundBgm, 0.5f);
        SentMessages().clear();
        c.before();
        ClickCode(c.code);
        // Holds for every row, also for codes that change nothing: a decision on the page leaves a
        // redraw request.
        EXPECT_EQ(config->GetHitCode(), kHitRedraw);
        c.after();
        EXPECT_EQ(h.OpenScreenId(), kScreenConfig);
    }
}

// Each row needs the screen still open to be clicked, so 125, which closes it, has to stay last.
TEST_F(ConfigTest, ResultCodesAreLeftForTheCore)
{
    const struct {
        int32_t code;
        const char* call;
    } cases[] = {{124, "reset"}, {126, "title"}, {127, "quit"}, {125, "closed"}};
    ASSERT_TRUE(Open());
    for (const auto& c : cases) {
        // The comparison is with a list of exactly one call, so calls from the row before must be
        // gone.
        h.hostCalls.clear();
        ClickCode(c.code);
        EXPECT_EQ(h.hostCalls, std::vector<std::string>{c.call}) << c.code;
    }
    EXPECT_EQ(h.OpenScreenId(), 0);
}

// The bar is 51 pixels wide, so the value is dx / 50, capped at 1. dx 60 lies past the image but
// inside the band and still sets the end value. dx -1 is in the band too, yet gives no value and
// leaves the setting alone.
TEST_F(ConfigTest, BarsTakeTheValueUnderThePointer)
{
    CSystemParameter& sp = GetSystemParameter();
    const struct {
        Bar bar;
        int32_t dx;           // from the bar's first pixel
        float autoSpeed;      // speed 0 := 1 - value; 0.5 means unchanged
    } cases[] = {
        {kSpeed0, -1, 0.5f},   // in the band, left of the first pixel
        {kSpeed0, 0, 1.0f},
        {kSpeed0, 25, 0.5f},
        {kSpeed0, 50, 0.0f},   // the last pixel
        {kSpeed0, 60, 0.0f},   // beyond the end
    };
    ASSERT_TRUE(Open());
    for (const auto& c : cases) {
        // Both speeds are set anew for each row. The text speed belongs to the other slider and
        // must come through unchanged.
        sp.autoSpeed = 0.5f;
        sp.textSpeed = 0.25f;
        Click(c.bar.x + c.dx, c.bar.y + 1);
        EXPECT_EQ(sp.autoSpeed, c.autoSpeed) << c.dx;
        EXPECT_EQ(sp.textSpeed, 0.25f);
    }

    // The colour bar drives red; the one-pixel bar gives 1 at or right of it.
    Click(kColor0.x + 50, kColor0.y);
    EXPECT_EQ(sp.messageBgColor >> 16 & 0xFF, 0xFFu);
    SetSoundTypeVolume(kSoundSe, 0.25f);
    Click(kVolume2.x + 30, kVolume2.y);
    EXPECT_EQ(GetSoundTypeVolume(kSoundSe), 1.0f);
    // Set back to 0.25 because the click before left it at 1, which would hide whether the next
    // click changed anything.
    SetSoundTypeVolume(kSoundSe, 0.25f);
    Click(kVolume2.x - 1, kVolume2.y);
    EXPECT_EQ(GetSoundTypeVolume(kSoundSe), 0.25f);
    // Code 110 has no slider: nothing changes.
    SetSoundTypeVolume(kSoundAttenuatedBgm, 0.25f);
    Click(kVolume6.x + 25, kVolume6.y);
    EXPECT_EQ(GetSoundTypeVolume(kSoundAttenuatedBgm), 0.25f);
}

TEST_F(ConfigTest, HeldClickFromTheOpeningDoesNotDragUntilReleased)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.autoSpeed = 0.5f;
    // The button has to be down before the screen opens, since the hold is noticed at opening.
    platform::SetKeyDown(platform::VK_LBUTTON, true);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(config->HeldAtOpen());
    PointAt(kSpeed0.x + 50, kSpeed0.y);
    EXPECT_EQ(sp.autoSpeed, 0.5f);

    platform::SetKeyDown(platform::VK_LBUTTON, false);
    // The release is only seen by a frame. Without this one, the button would go down again
    // unnoticed and the drag would stay blocked.
    h.Frame();
    EXPECT_FALSE(config->HeldAtOpen());
    platform::SetKeyDown(platform::VK_LBUTTON, true);
    h.PointAt(kSpeed0.x + 50, kSpeed0.y);
    // Cleared so that the check below proves the drag itself asked for the redraw.
    sp.redrawAll = 0;
    EXPECT_TRUE(h.Frame());
    EXPECT_EQ(sp.autoSpeed, 0.0f);
    EXPECT_EQ(sp.redrawAll, 1);
    // Only the bar was drawn: it is full now, and the pointer's code was not taken.
    EXPECT_EQ(PixelAt(h.main, kSpeed0.x + 50, kSpeed0.y), kBar);
    // Back at the first pixel the value is 0, so the speed becomes 1 - 0 = 1 and the bar is drawn
    // empty, with the base showing at its far end.
    h.PointAt(kSpeed0.x, kSpeed0.y);
    h.Frame();
    EXPECT_EQ(sp.autoSpeed, 1.0f);
    EXPECT_EQ(PixelAt(h.main, kSpeed0.x + 50, kSpeed0.y), kBase);
    EXPECT_EQ(config->GetHitCode(), kSpeed0.code);
}

TEST_F(ConfigTest, SliderWithoutMinKeepsItsNumberLogged)
{
    // SetUp has already built the complete layout. This replaces it with one lacking "speed0 min".
    Build(false, false);
    ASSERT_TRUE(Open());
    // speed0 has no min: both records load the keys of speed 0 and drive
    // the auto-advance wait.
    ASSERT_EQ(config->SpeedSliders().size(), 2u);
    EXPECT_EQ(config->SpeedSliders()[0].id, 0);
    EXPECT_EQ(config->SpeedSliders()[1].id, 0);
    // Two entries, one from each record, since both try the keys of speed 0.
    EXPECT_EQ(h.log.Count(u"speed0 has a bar but no min or max"), 2u);
    // Three volume channels: master, BGM and sound effects.
    ASSERT_EQ(config->VolumeSliders().size(), 3u);
    for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(config->VolumeSliders()[size_t(n)].id, n);
}

TEST_F(ConfigTest, MarksShowTheSettings)
{
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Pixel(kScreenModeAt), kBase);
    EXPECT_EQ(Pixel(kSquareAt), kBase);
    EXPECT_EQ(Pixel(kAllEffectAt), kCheck);   // on by default
    EXPECT_EQ(Pixel(kEffectDetailAt), kNormal);
    EXPECT_EQ(Pixel(kCharacterAt), kNormal);    // voices on
    EXPECT_EQ(Pixel(kAutoSelectAt), kRadio);

    sp.screenMode = 1;
    sp.aspectState = 1;
    sp.modeSetting = 1;
    sp.skipUnread = 1;
    sp.voiceMode = 1;
    // The positions stand for 0 to 2, so 7 matches none of them.
    sp.optionAutoSelect[1] = 7;   // beyond the three positions: no radio mark
    GetVoiceManager().ToggleVoice(0);
    // The lines above only write fields. This decision also leaves a redraw request, and the next
    // frame then draws all the changes at once.
    ClickCode(2);                  // all effects off
    h.Frame();
    for (Point p : {kScreenModeAt, kSquareAt, kCeaseSkipAt, kSkipUnreadAt, kRepeatVoiceAt}) EXPECT_EQ(Pixel(p), kCheck);
    EXPECT_EQ(Pixel(kAllEffectAt), kBase);
    EXPECT_EQ(Pixel(kEffectDetailAt), kBase);   // not drawn without effects
    EXPECT_EQ(Pixel(kCharacterAt), kHover);     // the switch shows "off"
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Pixel(Point{kAutoSelectAt.x + 4 * i, 72}), kBase);

    // Code 3 does nothing while all effects are off.
    ClickCode(3);
    EXPECT_FALSE(config->EffectPanel().IsOpen());
    // Opening a panel sets this to 0, so 1 confirms that none was opened.
    EXPECT_EQ(sp.aspectFitEnabled, 1);

    // Hovering the reset button lights it and plays "check".
    h.ClearRecords();
    PointAt(CellOf(124).x, CellOf(124).y);
    EXPECT_EQ(Pixel(kResetAt), kHover);
    // Pointing runs two frames but the sound plays once: it marks entering the button, not resting
    // on it.
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
}

TEST_F(ConfigTest, VoiceModeMarks)
{
    // Without "voice mode pos%d" keys code 39 flips the mode between 0 and 1
    // and a check mark shows at "repeat voice"; with them a radio button
    // shows at the mode's position, and none for a mode beyond the list.
    constexpr Point kPos0 = kVoiceModeAt, kPos1{kVoiceModeAt.x + 4, 72};
    const struct {
        bool positions;
        int32_t code;
        uint8_t mode;
        std::vector<Point> marked, unmarked;
    } steps[] = {
        {false, 39, 1, {kRepeatVoiceAt}, {}},
        {false, 39, 0, {}, {kRepeatVoiceAt}},
        {true, 41, 1, {kPos1}, {kPos0}},
        {true, 43, 3, {}, {kPos0, kPos1}},
        {true, 40, 0, {kPos0}, {kPos1}},
    };
    CSystemParameter& sp = GetSystemParameter();
    // Empty at first, and an empty optional is unequal to both true and false, so the first row
    // always builds. Later rows rebuild only when the layout changes, which lets the second row
    // flip the mode the first one left at 1.
    std::optional<bool> built;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        if (built != step.positions) {
            Build(step.positions);
            ASSERT_TRUE(Open());
            built = step.positions;
        }
        ClickCode(step.code);
        h.Frame();
        EXPECT_EQ(sp.voiceMode, step.mode);
        for (Point p : step.marked) EXPECT_EQ(Pixel(p), step.positions ? kRadio : kCheck);
        for (Point p : step.unmarked) EXPECT_EQ(Pixel(p), kBase);
    }
}

// Code 20 + n opens the panel for character n. The test follows one panel through switch, buttons,
// slider, drag and both ways of closing, so each step starts from the state the one before left.
TEST_F(ConfigTest, SoundPanelSetsOneCharactersVoice)
{
    CSystemParameter& sp = GetSystemParameter();
    VoiceManager& voices = GetVoiceManager();
    const uint32_t key = SpeakerIdOf(u"ab");
    ASSERT_TRUE(Open());
    ClickCode(20);
    const UDetailedSoundSetting& panel = config->SoundPanel();
    ASSERT_TRUE(panel.IsOpen());
    EXPECT_EQ(sp.aspectFitEnabled, 0);
    EXPECT_EQ(panel.VoiceKey(), key);
    // Centred: (200 - 40) / 2 = 80 and (120 - 30) / 2 = 45. Every click below adds this offset to
    // a panel position.
    EXPECT_EQ(panel.BaseOffset(), (Point{80, 45}));
    h.Frame();
    EXPECT_EQ(Pixel(Point{100, 60}), kPanelBase);       // centred over the backdrop
    EXPECT_EQ(Pixel(Point{10, 10}), kBase);
    EXPECT_EQ(Pixel(Point{82, 70}), kCheck);            // "voice play": the voice is on

    // The switch and the four buttons, in panel coordinates plus (80, 45).
    Click(82, 47);
    EXPECT_EQ(voices.EnableMask(), 0xFFFFFFFEu);
    h.Frame();
    EXPECT_EQ(Pixel(Point{82, 70}), kPanelBase);
    Click(87, 47);
    EXPECT_EQ(voices.GetCharacterVolume(key, kSoundVoice), 0.0f);
    Click(92, 47);
    EXPECT_EQ(voices.GetCharacterVolume(key, kSoundVoice), 1.0f);
    Click(97, 47);
    EXPECT_EQ(voices.GetCharacterVolume(key, kSoundBgv), 0.0f);
    // The bar of slider 1 (at 85, 65): a click sets it, then holding drags it.
    Click(85 + 15, 66);
    // The panel's bar is 31 pixels wide, so 15 / 30 = 0.5. Its last pixel, 30, gives 1 in the drag
    // below.
    EXPECT_EQ(voices.GetCharacterVolume(key, kSoundBgv), 0.5f);
    platform::SetKeyDown(platform::VK_LBUTTON, true);
    h.PointAt(85 + 30, 66);
    h.Frame();   // the redraw the click asked for
    EXPECT_TRUE(h.Frame());
    EXPECT_EQ(voices.GetCharacterVolume(key, kSoundBgv), 1.0f);
    EXPECT_EQ(Pixel(Point{85 + 30, 65}), kBar);
    platform::SetKeyDown(platform::VK_LBUTTON, false);
    // Other characters' volumes are untouched.
    EXPECT_EQ(voices.GetCharacterVolume(0, kSoundVoice), 1.0f);

    // Back closes the panel only; the page is drawn again.
    Click(117, 47);
    // The panel's back button has the same code, 125, that closes the whole screen when decided on
    // the page. While the panel is open, it ends the panel only.
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_EQ(sp.aspectFitEnabled, 1);
    EXPECT_EQ(config->GetHitCode(), kHitRedraw);
    EXPECT_EQ(h.OpenScreenId(), kScreenConfig);
    h.Frame();
    EXPECT_EQ(Pixel(Point{100, 60}), kBase);

    // Cancel closes only the panel too; the second character has a one-unit
    // key, the missing unit counting as 0.
    ClickCode(21);
    ASSERT_TRUE(panel.IsOpen());
    EXPECT_EQ(panel.VoiceKey(), uint32_t(u'c'));
    h.Frame();
    h.Cancel();
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_EQ(h.OpenScreenId(), kScreenConfig);
    // Empty here means the cancel was used up by the panel and did not reach the page, which would
    // have reported a close.
    EXPECT_TRUE(h.hostCalls.empty());
    h.Frame();
    EXPECT_EQ(Pixel(Point{100, 60}), kBase);
}

TEST(SoundPanel, MissingVoiceKeyGivesZero)
{
    ScreenHarness h;
    h.Config("[config screen]\nvoice01 = ab\nvoice02 = c\n");
    UDetailedSoundSetting panel;
    panel.Load(0);
    // The first unit goes into the low 16 bits and the second into the high 16, so "ab" gives
    // 0x00620061. Load(n) reads the key numbered n + 1.
    EXPECT_EQ(panel.VoiceKey(), uint32_t(u'a') | uint32_t(u'b') << 16);
    panel.Load(1);
    EXPECT_EQ(panel.VoiceKey(), uint32_t(u'c'));
    panel.Load(2);
    // The same object held the key of "c" a moment ago, so this also shows that a missing entry
    // overwrites the old key.
    EXPECT_EQ(panel.VoiceKey(), 0u);
    EXPECT_FALSE(panel.IsLoaded());   // no "base": the layout stays unread
}

TEST_F(ConfigTest, EffectPanelSwitchesEachEffect)
{
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(Open());
    ClickCode(3);
    const UDetailedEffectSetting& panel = config->EffectPanel();
    ASSERT_TRUE(panel.IsOpen());
    EXPECT_EQ(sp.aspectFitEnabled, 0);
    ASSERT_EQ(panel.ForcedActions().size(), 2u);

    // The level starts at 1 because code 0 is decided twice, going to 0 and back. Everything else
    // starts at 0, so one decision each turns it on.
    sp.effectLevel = 1;
    sp.effectBits = 0;
    sp.cutIn = 0;
    sp.effectSetting1 = sp.effectSetting2 = sp.effectSetting3 = sp.effectSetting4 = sp.effectSetting5 = 0;
    GetNoticePopup().enabled = 0;
    // Code c sits at panel x 3c (screen 80 + 3c), row 45.
    auto decide = [&](int32_t code) { Click(80 + 3 * code + 1, 46); };
    decide(0);
    EXPECT_EQ(sp.effectLevel, 0);
    decide(0);
    EXPECT_EQ(sp.effectLevel, 1);
    decide(1);
    EXPECT_EQ(sp.effectBits, 0x1);
    for (int32_t code = 2; code <= 5; ++code) decide(code);
    // Codes 1 to 5 each own one bit, code c being bit c - 1, so all five make 0x1F.
    EXPECT_EQ(sp.effectBits, 0x1F);
    // The codes do not follow the numbering of the fields: 7, 8 and 9 go to settings 3, 2 and 1.
    // Code 11 changes the notice popup rather than the system parameters.
    const struct {
        int32_t code;
        uint8_t* setting;
    } switches[] = {{6, &sp.cutIn},          {7, &sp.effectSetting3}, {8, &sp.effectSetting2},
                    {9, &sp.effectSetting1}, {10, &sp.effectSetting4}, {11, &GetNoticePopup().enabled},
                    {12, &sp.effectSetting5}};
    for (const auto& s : switches) {
        decide(s.code);
        EXPECT_EQ(*s.setting, 1) << s.code;
    }

    // Everything on: every mark shows ("effect mode" relative to the base).
    h.Frame();
    EXPECT_EQ(Pixel(Point{80, 55}), kCheck);
    for (int32_t x = 4; x <= 40; x += 4) EXPECT_EQ(Pixel(Point{x, 100}), kCheck) << x;

    // With all effects off only the hair and notice marks can show.
    sp.allEffects = 0;
    PointAt(80 + 1, 46);   // a new code: the panel is drawn again
    EXPECT_EQ(Pixel(Point{80, 55}), kPanelBase);
    // These points lie outside the panel's image, so the test only asks that no check mark is
    // there, not which colour lies behind.
    for (int32_t x = 4; x <= 32; x += 4) EXPECT_NE(Pixel(Point{x, 100}), kCheck) << x;
    EXPECT_EQ(Pixel(Point{36, 100}), kCheck);
    EXPECT_EQ(Pixel(Point{40, 100}), kCheck);

    // The back button closes the panel.
    Click(80 + 36, 45 + 26);
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_EQ(sp.aspectFitEnabled, 1);
    EXPECT_EQ(h.OpenScreenId(), kScreenConfig);
}
