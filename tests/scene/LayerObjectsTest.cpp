/*
 * Checks how layer objects load, place, animate, draw and save themselves: plain images with
 * overlay and mask, fixed objects, parts, cut-ins and buttons. The clock is set by hand and the
 * settings come from GetSystemParameter(). A playing part or a button changes its frame in
 * Update(), once the clock has moved, so the tests advance the clock, update and then look at the
 * frame. Drawing goes into small images whose single pixels are compared.
 */
#include <gtest/gtest.h>

#include "../base/ImageFixtures.h"
#include "LayerTestSupport.h"

using namespace layertest;

namespace {

using LayerObjects = LayerTest;

uint32_t PixelOf(const UDIB& image, int32_t x, int32_t y) { return *image.PixelAt(x, y); }

// A parts object with its part started at the current time.
std::unique_ptr<CPartsObject> Started(const std::u16string& part, PartSpec spec)
{
    // The spec is frames per second, last frame and repeats: {10, 9, 0} runs through frames 0 to 9
    // in 1000 ms and loops without end. It has to be listed before SetPart() looks the name up.
    Parts()[part] = spec;
    auto object = std::make_unique<CPartsObject>();
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function has to return the object.
    EXPECT_TRUE(object->Load(u"transparent"));
    EXPECT_TRUE(object->SetPart(part.c_str()));
    return object;
}

// An image object whose mask the test fills in.
class MaskedImage : public CImageObject {
public:
    void SetMask(int32_t w, int32_t h, std::vector<uint8_t> strengths)
    {
        ASSERT_TRUE(mask_.Create(w, h, 1));
        uint32_t palette[256];
        // A grey ramp, so that a pixel's index is also its brightness: 16 becomes 0xFF101010.
        for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (i * 0x010101u);
        ASSERT_TRUE(mask_.SetPalette(256, palette));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) mask_.PixelRow(y)[x] = strengths[size_t(y * w + x)];
    }
};

} // namespace

TEST_F(LayerObjects, ImageAnchorMovesOnlyTheDrawPosition)
{
    GetSystemParameter().anchorPositions[u"black"] = Point{3, -4};
    CImageObject image;
    ASSERT_TRUE(image.Load(u"black"));
    image.SetPosition(10, 20);
    EXPECT_EQ(image.X(), 10);
    EXPECT_EQ(image.Y(), 20);
    EXPECT_EQ(image.DrawX(), 13);
    EXPECT_EQ(image.DrawY(), 16);
    EXPECT_EQ(image.MaskName(), u"blackm");
    EXPECT_FALSE(image.Load(u"no such picture"));
}

TEST_F(LayerObjects, HairOverlayOnlyWhileTheHairSettingIsOn)
{
    WritePicture(u"face", 4, 4, 0xFF0000FF);
    WritePicture(u"face_hair", 4, 4, 0xFFFF0000);
    CImageObject image;
    ASSERT_TRUE(image.Load(u"face"));
    // Load() finds the overlay by the picture name plus "_hair". Draw() looks at the setting, so
    // changing it needs no reload.
    ASSERT_TRUE(image.Hair().HasPixels());
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(8, 8, 0));
    GetSystemParameter().effectSetting5 = 0;
    image.Draw(target, 0, 0, 0);
    EXPECT_EQ(PixelOf(target, 1, 1), 0xFF0000FFu);
    GetSystemParameter().effectSetting5 = 1;
    image.Draw(target, 0, 0, 0);
    EXPECT_EQ(PixelOf(target, 1, 1), 0xFFFF0000u);

    // Reloading a picture without an overlay drops the old one.
    ASSERT_TRUE(image.Load(u"black"));
    EXPECT_FALSE(image.Hair().HasPixels());
}

TEST_F(LayerObjects, MaskBrightensBlocksOfTheMaskRatio)
{
    GetSystemParameter().maskRatio = 2;
    MaskedImage image;
    // With a ratio of 2 each mask pixel covers 2 x 2 target pixels, so mask (1, 0) lands on target
    // x 4 to 5, y 0 to 1. Strength 16 gives 0x10 + 0x10 = 0x20, and 250 gives 266, cut to 255.
    // Alpha stays 0x80 except under strength 255.
    image.SetMask(3, 2, {0, 255, 16, 250, 0, 0});
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(8, 6, 0x80101010));
    image.DrawMask(target, 2, 0);   // mask pixel (0, 0) at target (2, 0)
    EXPECT_EQ(PixelOf(target, 0, 0), 0x80101010u);     // left of the mask
    EXPECT_EQ(PixelOf(target, 2, 1), 0x80101010u);     // strength 0
    EXPECT_EQ(PixelOf(target, 4, 0), 0xFFFFFFFFu);     // 255: every byte
    EXPECT_EQ(PixelOf(target, 5, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelOf(target, 7, 1), 0x80202020u);     // added, alpha kept
    EXPECT_EQ(PixelOf(target, 2, 2), 0x80FFFFFFu);     // saturates
    EXPECT_EQ(PixelOf(target, 3, 3), 0x80FFFFFFu);
    EXPECT_EQ(PixelOf(target, 4, 2), 0x80101010u);

    // Placed partly outside the target: clipped, nothing written out of range.
    image.DrawMask(target, -2, 4);
    image.DrawMask(target, 6, -2);
    EXPECT_EQ(PixelOf(target, 0, 4), 0xFFFFFFFFu);   // mask (1, 0) at target (0, 4)
}

TEST_F(LayerObjects, OffscreenDrawLoadsTheMaskByName)
{
    GetSystemParameter().maskRatio = 1;
    WritePicture(u"pic", 2, 2, 0xFF000000);
    // BMP rows are padded to four bytes, so the last two bytes of each row are filler.
    BmpFixture mask(2, 2, 8, {255, 0, 0, 0, 0, 0, 0, 0});   // bottom row first: (0, 1) strong
    mask.palette.assign(256, 0);
    mask.palette[255] = 0xFF;
    game.Write(u"graphics/picm.bmp", mask.Build());
    ProcessWide<CResourceManager>::Reset();

    CImageObject image;
    ASSERT_TRUE(image.Load(u"pic"));
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(2, 2, 0));
    image.Draw(target, 0, 0, 0);
    // A plain draw neither loads nor applies the mask; the offscreen flag does both, using the
    // name "picm".
    EXPECT_FALSE(image.Mask().HasPixels());
    EXPECT_EQ(PixelOf(target, 0, 1), 0xFF000000u);
    image.Draw(target, 0, 0, kDrawOffscreen);
    EXPECT_EQ(image.Mask().BitCount(), 8);
    EXPECT_EQ(PixelOf(target, 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelOf(target, 1, 1), 0xFF000000u);
}

TEST_F(LayerObjects, FixedObjectIgnoresTheOriginAndTheCamera)
{
    CFixedObject fixed;
    ASSERT_TRUE(fixed.Load(u"white"));
    fixed.SetPosition(5, 6);
    fixed.Image().SetCellCount(1);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(80, 80, 0));
    fixed.Draw(target, 10, 10, 0);
    EXPECT_EQ(PixelOf(target, 5, 6), 0xFFFFFFFFu);
    EXPECT_EQ(PixelOf(target, 4, 6), 0u);

    // With the camera applied the rectangle would shift by -100; it has to end at the position
    // plus the picture size of 64 x 48.
    GetCameraController().SetTarget(0, 100, 100);
    CSystemParameter& sp = GetSystemParameter();
    sp.ResetDirtyRect();
    fixed.AddDirtyRect();
    EXPECT_EQ(sp.DirtyRect().right, 5 + 64);
    EXPECT_EQ(sp.DirtyRect().bottom, 6 + 48);
}

TEST_F(LayerObjects, PartCycleLength)
{
    // The length is last frame * 1000 / rate plus 999 / rate, rounded up. A rate of 0 gives 0
    // rather than a division by zero.
    EXPECT_EQ(PartCycleMs(9, 10), 1000u);      // ceil(900 + 99.9)
    EXPECT_EQ(PartCycleMs(29, 29.97), 1001u);  // ceil(967.6 + 33.3)
    EXPECT_EQ(PartCycleMs(0, 30), 34u);
    EXPECT_EQ(PartCycleMs(9, 0), 0u);
}

TEST_F(LayerObjects, PartPlaysLoopsAndRepeats)
{
    auto looping = Started(u"loop", {10, 9, 0});
    auto three = Started(u"three", {10, 9, 3});
    EXPECT_TRUE(looping->IsBusy());
    uint8_t redraw = 0;
    clock.Advance(350);
    looping->Update(redraw);
    EXPECT_EQ(redraw, 1);
    EXPECT_EQ(ShownFrame(*looping), 3);
    EXPECT_EQ(looping->Image().offsetY, 3);

    // Crossing the end: the frame wraps and the cycle start moves by one cycle.
    clock.Advance(1000);
    looping->Update(redraw);
    EXPECT_EQ(ShownFrame(*looping), 3);
    // The start moves from 10000 to 11000, so at 11350 the elapsed time is 350 ms again and the
    // frame is 3.
    EXPECT_EQ(looping->Start(), 11000u);

    // 4000 ms more: the three repeats end 3000 ms after the start, while the endless loop plays
    // on.
    for (int i = 0; i < 40; ++i) {
        clock.Advance(100);
        three->Update(redraw);
        looping->Update(redraw);
    }
    EXPECT_FALSE(three->Playing());
    EXPECT_FALSE(three->IsBusy());
    EXPECT_EQ(three->Start(), 0u);
    EXPECT_EQ(ShownFrame(*three), 9);   // the last frame applied stays
    EXPECT_TRUE(looping->Playing());

    // Outside the game states that animate nothing moves.
    GetSystemParameter().gameState = 0;
    const int32_t before = ShownFrame(*looping);
    clock.Advance(300);
    looping->Update(redraw);
    EXPECT_EQ(ShownFrame(*looping), before);
    GetSystemParameter().gameState = 8;
    looping->Update(redraw);
    EXPECT_EQ(ShownFrame(*looping), before);
    // State 8 animates only while this hook reports a replay. The 300 ms that passed meanwhile
    // then count, taking frame 3 to 6.
    GetLayerObjectHooks().screenStateFlags = [] { return kScreenStateReplay; };
    looping->Update(redraw);
    EXPECT_NE(ShownFrame(*looping), before);
}

TEST_F(LayerObjects, StopResumeAndSetCommands)
{
    auto part = Started(u"walk", {10, 9, 0});
    uint8_t redraw = 0;
    clock.Advance(300);
    part->Update(redraw);
    // A name with a leading asterisk is taken as a command to the current part, and upper case is
    // accepted.
    EXPECT_TRUE(part->SetPart(u"*STOP"));
    clock.Advance(100);
    part->Update(redraw);   // stops at once, on the frame reached
    EXPECT_FALSE(part->Playing());
    EXPECT_EQ(ShownFrame(*part), 4);
    clock.Advance(5000);
    part->Update(redraw);
    EXPECT_EQ(ShownFrame(*part), 4);

    EXPECT_TRUE(part->Command(u"resume"));
    // Paused at 400 ms; the 5000 ms spent stopped do not count, so 100 ms more gives 500 and frame
    // 5.
    clock.Advance(100);
    part->Update(redraw);
    EXPECT_EQ(ShownFrame(*part), 5);   // on from the paused time

    // The frame number may be hexadecimal. The next Update() carries the request out, pauses the
    // part and puts SetFrame() back to -1.
    EXPECT_TRUE(part->Command(u"set 0x7"));
    clock.Advance(10);
    part->Update(redraw);
    EXPECT_EQ(ShownFrame(*part), 7);
    EXPECT_FALSE(part->Playing());
    EXPECT_EQ(part->SetFrame(), -1);   // consumed
    EXPECT_TRUE(part->Command(u"resume"));
    clock.Advance(100);
    part->Update(redraw);
    EXPECT_TRUE(part->Playing());
    EXPECT_NE(ShownFrame(*part), 7);

    EXPECT_FALSE(part->Command(u"jump"));
    CPartsObject idle;
    // Without a part even a known command is refused, and a failed SetPart() leaves the object
    // without one.
    EXPECT_FALSE(idle.Command(u"stop"));
    EXPECT_FALSE(idle.SetPart(nullptr));
    EXPECT_FALSE(idle.SetPart(u"no such part"));
    EXPECT_FALSE(idle.HasPart());
}

TEST_F(LayerObjects, StopFrameCaughtAcrossALoopWrap)
{
    // At 100 ms a frame, the times read as frames counted on without wrapping. From 800 to 1300
    // the part passes 9, 0, 1, 2 and 3, so 5 is still ahead; from 800 to 1100 it passes 9, 0 and
    // 1, so a stop at 9 is caught.
    const struct {
        int32_t before;   // ms of the update before the stop request
        int32_t after;    // ms of the update after it
        int32_t stop;
        bool stops;
    } cases[] = {
        {200, 700, 5, true},     // plainly passed
        {800, 1600, 5, true},    // frame 8, then 16 (6 after the wrap): 5 passed while wrapping
        {800, 1300, 5, false},   // 8, then 13 (3): 5 not reached yet
        {800, 1100, 9, true},    // 8, then 11 (1): 9 passed before the wrap
        {300, 400, 3, true},     // the current frame itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        clock.SetMilliseconds(10000);
        auto part = Started(u"loop", {10, 9, 0});
        uint8_t redraw = 0;
        clock.SetMilliseconds(10000 + c.before);
        part->Update(redraw);
        const std::string command = "stop " + std::to_string(c.stop);
        ASSERT_TRUE(part->Command(std::u16string(command.begin(), command.end())));
        clock.SetMilliseconds(10000 + c.after);
        part->Update(redraw);
        EXPECT_EQ(!part->Playing(), c.stops);
        if (c.stops) {
            // The shown frame goes back to the stop frame even when time has run past it: at 1600
            // ms frame 6 is due, but 5 is shown.
            EXPECT_EQ(ShownFrame(*part), c.stop);
        }
    }
}

TEST_F(LayerObjects, PartStateRoundTrip)
{
    auto part = Started(u"walk", {10, 9, 2});
    part->SetPosition(7, 8);
    uint8_t redraw = 0;
    clock.Advance(450);
    part->Update(redraw);
    ASSERT_TRUE(part->Command(u"stop 8"));
    ByteWriter out;
    ASSERT_TRUE(part->SaveState(out));
    const std::vector<uint8_t> bytes = out.Take();
    // After the base record come the 4-byte name length, two bytes for each of the four letters of
    // "walk", one single byte and six 4-byte values.
    EXPECT_EQ(bytes.size(), kObjectStateRecordSize + 4 + 2 * 4 + 1 + 6 * 4);

    clock.Advance(60000);
    CPartsObject copy;
    ASSERT_TRUE(copy.Load(u"transparent"));
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(copy.LoadState(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(copy.PartName(), u"walk");
    EXPECT_EQ(copy.X(), 7);
    EXPECT_EQ(ShownFrame(copy), 4);
    EXPECT_EQ(copy.StopFrame(), 8);
    EXPECT_EQ(copy.RepeatsLeft(), 2);
    EXPECT_EQ(clock.Milliseconds() - copy.Start(), 450u);   // the elapsed time goes on
    ByteWriter again;
    // The record holds elapsed time, not the start time, so saving with the clock 60000 ms further
    // on gives the same bytes.
    ASSERT_TRUE(copy.SaveState(again));
    EXPECT_EQ(again.Take(), bytes);

    // A name length outside 0..249, or more units than remain, fails.
    for (int32_t n : {-1, 250, 0x7FFFFFFF, 5}) {
        std::vector<uint8_t> bad = bytes;
        const uint32_t u = uint32_t(n);
        for (int i = 0; i < 4; ++i) bad[kObjectStateRecordSize + size_t(i)] = uint8_t(u >> (8 * i));
        // Cut 8 bytes after the length, which leaves four units where five are announced; uncut,
        // the fields behind the name would supply the fifth.
        if (n == 5) bad.resize(kObjectStateRecordSize + 4 + 8);
        CPartsObject target;
        ByteReader r(bad.data(), bad.size());
        EXPECT_FALSE(target.LoadState(r)) << n;
    }
}

TEST_F(LayerObjects, CutinObeysTheCutinSettings)
{
    Parts()[u"cut"] = {10, 9, 0};
    CSystemParameter& sp = GetSystemParameter();
    sp.cutIn = 1;
    CCutinObject cutin;
    ASSERT_TRUE(cutin.Load(u"white"));
    cutin.Image().offsetX = 0;
    UDIB target;
    // Clears the image before each draw, so a nonzero corner means that this draw painted it;
    // drawn at 30, 30 the corner would stay 0.
    auto drawn = [&] {
        EXPECT_TRUE(target.CreateFilled(64, 48, 0));
        cutin.Draw(target, 30, 30, 0);   // the origin is ignored
        return PixelOf(target, 0, 0) != 0;
    };
    EXPECT_FALSE(cutin.HasPart());
    EXPECT_TRUE(drawn());
    sp.cutIn = 0;
    EXPECT_FALSE(drawn());
    sp.cutIn = 1;

    // With a part running it also needs the cut-in animation setting.
    ASSERT_TRUE(cutin.SetPart(u"cut"));
    EXPECT_TRUE(drawn());
    sp.effectSetting3 = 0;
    EXPECT_FALSE(drawn());

    // A part that does not animate shows its final frame at once.
    Parts()[u"once"] = {10, 9, 1};
    // The animation setting is still 0 here. The part counts as played out, with one full cycle of
    // 1000 ms elapsed.
    ASSERT_TRUE(cutin.SetPart(u"once"));
    EXPECT_FALSE(cutin.Playing());
    EXPECT_EQ(cutin.CurrentFrame(), CPartsObject::kNoStop);
    EXPECT_EQ(cutin.Image().offsetX, 90);
    EXPECT_EQ(cutin.Elapsed(), 1000u);
}

TEST_F(LayerObjects, ButtonWithoutFrameKeysOrHitPicture)
{
    WritePicture(u"btn", 4, 8, 0xFF808080);
    CButtonObject button;
    ASSERT_TRUE(button.Load(u"btn"));
    // Without config keys the 4 x 8 picture is split into two cells, normal and hover, each held
    // by the -1.
    EXPECT_EQ(button.Image().cellCount, 2u);
    EXPECT_EQ(button.NormalFrames(), (std::vector<int32_t>{0, -1}));
    EXPECT_EQ(button.HoverFrames(), (std::vector<int32_t>{1, -1}));
    EXPECT_FALSE(button.HitTest(1, 1));   // blank mask of the cell size
    uint8_t redraw = 0;
    button.Update(redraw);
    EXPECT_EQ(button.Image().currentCell, 0u);
}

TEST_F(LayerObjects, ButtonHoverAndFrameLists)
{
    WritePicture(u"btn", 4, 16, 0xFF808080);
    WritePicture(u"btn_hit", 4, 4, 0xFF000000);
    // Value 7 and four cells, then pairs of cell and milliseconds: normally cell 0 for 100 ms,
    // cell 2 for 50, and round again.
    SetConfig("[button object]\nbtn = 7, 4\nbtn norm = 0, 100, 2, 50\nbtn on = 3, -1\n");
    std::vector<std::u16string> sounds;
    GetLayerObjectHooks().playSystemSound = [&](const char16_t* name) { sounds.push_back(name); };

    CButtonObject button;
    ASSERT_TRUE(button.Load(u"btn"));
    button.SetPosition(10, 10);
    EXPECT_EQ(button.Value(), 7);
    EXPECT_EQ(button.Image().cellCount, 4u);

    uint8_t redraw = 0;
    button.Update(redraw);   // within the first frame's 100 ms
    EXPECT_EQ(redraw, 0);
    clock.Advance(100);
    button.Update(redraw);
    EXPECT_EQ(redraw, 1);
    EXPECT_EQ(button.Image().currentCell, 2u);
    clock.Advance(50);
    button.Update(redraw);
    EXPECT_EQ(button.Image().currentCell, 0u);

    EXPECT_FALSE(button.HitTest(0, 0));
    EXPECT_TRUE(button.HitTest(11, 12));
    EXPECT_TRUE(button.HitTest(12, 12));
    // Entering the button plays the sound; the second hit, still inside, adds none.
    EXPECT_EQ(sounds, std::vector<std::u16string>{u"check"});
    button.Update(redraw);
    EXPECT_EQ(button.Image().currentCell, 3u);
    clock.Advance(100000);
    button.Update(redraw);
    EXPECT_EQ(button.Image().currentCell, 3u);   // -1 holds the frame
    // A miss ends the hover, and the next Update() returns to the normal list, which has no cell
    // 3.
    EXPECT_FALSE(button.HitTest(0, 0));
    button.Update(redraw);
    EXPECT_NE(button.Image().currentCell, 3u);

    UDIB target;
    ASSERT_TRUE(target.CreateFilled(20, 20, 0));
    button.Draw(target, 5, 5, 0);   // at its own position
    EXPECT_EQ(PixelOf(target, 10, 10), 0xFF808080u);
    EXPECT_EQ(PixelOf(target, 9, 10), 0u);
}
