/*
 * Checks the basic scene object: its logical and draw positions, its image, the dirty rectangle it
 * reports and its saved state record. Plain keeps the default draw position while Shifted
 * overrides it, which shows which of the two a method uses. The record tests write the expected
 * bytes field by field with Record and compare them with what SaveState wrote, or feed them to
 * LoadState. The screen size is held both in the system parameters and in the graphics code, and
 * the fixture sets both.
 */
#include <gtest/gtest.h>

#include "base/GraphicsUtil.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "scene/CameraController.h"
#include "scene/ObjectBase.h"
#include "scene/ObjectManager.h"

namespace {

class Fresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CameraController>::Reset();
        GetSystemParameter().screenWidth = 64;
        GetSystemParameter().screenHeight = 48;
        SetGraphicsScreenSize(64, 48);
    }
    void TearDown() override
    {
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CameraController>::Reset();
        // The graphics size is not one of the process-wide instances reset above, so it has to be
        // set back by hand.
        SetGraphicsScreenSize(800, 600);
    }
};

class Plain : public IVKXXObjectBasic {};

// Draws somewhere else than its logical position.
class Shifted : public IVKXXObjectBasic {
public:
    int32_t DrawX() const override { return X() + 100; }
    int32_t DrawY() const override { return Y() + 200; }
};

// The kind of manager an object keeps. OtherManager implements just the interface, and attaching
// it leaves the object without a manager.
class Manager : public CVKXXObjectManagerBasic {
public:
    const char16_t* CameraKeyOf(int32_t) override { return nullptr; }
};
class OtherManager : public IObjectManager {
public:
    LayerNode* CreateLayer(int32_t, const char16_t*, int32_t, int32_t, int32_t) override { return nullptr; }
    LayerNode* AddFilterNode(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    bool EnableNodes(int32_t, bool) override { return false; }
};

std::vector<uint8_t> Record(const std::function<void(ByteWriter&)>& fill)
{
    ByteWriter w;
    fill(w);
    return w.Take();
}

} // namespace

using ObjectBase = Fresh;

TEST_F(ObjectBase, PositionsAndManager)
{
    Shifted s;
    s.SetPosition(10, 20);
    EXPECT_EQ(s.X(), 10);
    EXPECT_EQ(s.Y(), 20);
    EXPECT_EQ(s.DrawX(), 110);
    EXPECT_EQ(s.DrawY(), 220);

    Plain p;
    Manager m;
    OtherManager other;
    p.AttachManager(&m);
    EXPECT_EQ(p.Manager(), &m);
    // Null is ignored and the earlier manager stays, whereas a manager of the other kind clears
    // it.
    p.AttachManager(nullptr);
    EXPECT_EQ(p.Manager(), &m);
    p.AttachManager(&other);
    EXPECT_EQ(p.Manager(), nullptr);
}

TEST_F(ObjectBase, LoadsSpecialNamesAndDrawsAtItsDrawPosition)
{
    Plain p;
    // A name of * and a colour needs no file; the image gets the 64 x 48 screen size.
    ASSERT_TRUE(p.Load(u"*FF0000FF"));
    EXPECT_EQ(p.Width(), 64);
    EXPECT_EQ(p.Height(), 48);
    EXPECT_FALSE(p.Load(u"no such picture"));

    Plain small;
    ASSERT_TRUE(small.Image().CreateFilled(4, 4, 0xFF00FF00));
    small.SetPosition(3, 5);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(16, 16, 0xFF000000));
    // The square lands at 3 + 2 = 5 and 5 + 1 = 6 and covers x 5 to 8 and y 6 to 9. The checks
    // take its first and last pixel and one just outside each.
    small.Draw(target, 2, 1, 0);
    EXPECT_EQ(uint32_t(target.GetPixel(5, 6)), 0xFF00FF00u);
    EXPECT_EQ(uint32_t(target.GetPixel(4, 6)), 0xFF000000u);
    EXPECT_EQ(uint32_t(target.GetPixel(8, 9)), 0xFF00FF00u);
    EXPECT_EQ(uint32_t(target.GetPixel(9, 10)), 0xFF000000u);
}

TEST_F(ObjectBase, DirtyRectFollowsDrawPositionAndCamera)
{
    Shifted s;
    ASSERT_TRUE(s.Image().CreateFilled(8, 6, 0xFFFFFFFF));
    s.Image().offsetX = -2;
    s.SetPosition(1, 2);
    GetCameraController().SetTarget(0, 5, 7);   // offset (-5, -7)
    CSystemParameter& sp = GetSystemParameter();
    // The sides start inverted, so the first rectangle added sets all four of them.
    sp.dirtyLeft = sp.dirtyTop = 10000;
    sp.dirtyRight = sp.dirtyBottom = -10000;
    s.AddDirtyRect();
    Rect b;
    s.Image().GetBounds(b);
    // Draw position, image bounds and camera offset add up: the left side is 1 + 100 - 2 - 5 = 94.
    EXPECT_EQ(sp.DirtyRect(), (Rect{101 + b.left - 5, 202 + b.top - 7, 101 + b.right - 5, 202 + b.bottom - 7}));
    EXPECT_EQ(b.left, -2);

    // An empty image still widens by its offset-based bounds.
    Plain empty;
    empty.Image().offsetX = 3;
    empty.SetPosition(-50, -60);
    sp.dirtyLeft = sp.dirtyTop = 10000;
    sp.dirtyRight = sp.dirtyBottom = -10000;
    empty.AddDirtyRect();
    empty.Image().GetBounds(b);
    EXPECT_EQ(sp.DirtyRect(), (Rect{-55 + b.left, -67 + b.top, -55 + b.right, -67 + b.bottom}));
}

TEST_F(ObjectBase, StateRecordRoundTripsByteForByte)
{
    Plain a;
    ASSERT_TRUE(a.Image().CreateFilled(10, 40, 0xFF102030));
    a.SetPosition(7, -8);
    // Four cells divide the 40 rows into cells of 10, so cell 2 starts at row 20, as the expected
    // record has it.
    a.Image().SetCellCount(4);
    a.Image().SetCell(2);
    a.Image().offsetX = 3;
    a.Image().offsetY = -4;
    a.Image().blendMode = 5;
    a.Image().opacity = 77;
    a.Image().scale = 1.5f;
    a.Image().rotationZ = 30.0f;
    a.Image().frontCell = 1;
    a.Image().backCell = 3;
    ByteWriter w;
    ASSERT_TRUE(a.SaveState(w));
    const std::vector<uint8_t> expected = Record([](ByteWriter& e) {
        // In order: position, draw position, image offset, cell rectangle (0, 20, 10, 10), current
        // cell, cell count and blend mode. With opacity, three padding bytes, four floats and two
        // cell numbers the record takes 80 bytes.
        for (int32_t v : {7, -8, 7, -8, 3, -4, 0, 20, 10, 10, 2, 4, 5}) e.I32(v);
        e.U8(77);
        e.U8(0);
        e.U16(0);
        for (float f : {1.5f, 0.0f, 0.0f, 30.0f}) e.F32(f);
        e.I32(1);
        e.I32(3);
    });
    ASSERT_EQ(w.Data().size(), kObjectStateRecordSize);
    EXPECT_EQ(w.Data(), expected);

    Plain b;
    // The second image has another colour, because pixels are not part of the record.
    ASSERT_TRUE(b.Image().CreateFilled(10, 40, 0xFF000000));
    ByteReader r(w.Data());
    ASSERT_TRUE(b.LoadState(r));
    ByteWriter again;
    b.SaveState(again);
    EXPECT_EQ(again.Data(), w.Data());
    // The flag is not among the recorded fields; loading sets it, here with scale 1.5 and rotation
    // 30.
    EXPECT_TRUE(b.Image().transformed);
}

TEST_F(ObjectBase, StateRecordEdgeCases)
{
    auto record = [](uint32_t selected, uint32_t count) {
        return Record([&](ByteWriter& e) {
            // The cell rectangle of nines is wrong on purpose: loading must work it out from the
            // image and the count, which gives a height of 10 or 40.
            for (int32_t v : {1, 2, 3, 4, 0, 0, 9, 9, 9, 9}) e.I32(v);
            e.U32(selected);
            e.U32(count);
            e.I32(2);
            e.U8(255);
            e.U8(0xAA);   // padding is not significant
            e.U16(0xBBBB);
            for (float f : {1.0f, 0.0f, 0.0f, 0.0f}) e.F32(f);
            e.I32(0);
            e.I32(0);
        });
    };
    struct Case {
        uint32_t selected, count;
        uint32_t wantCell, wantCount;
        int32_t wantCellHeight;
    } cases[] = {
        {5, 4, 0, 4, 10},   // selected past the count: cell 0
        {0, 0, 0, 1, 40},   // count 0: one cell covering the image
        {3, 4, 3, 4, 10},
    };
    for (const auto& c : cases) {
        Plain p;
        ASSERT_TRUE(p.Image().CreateFilled(10, 40, 0xFF000000));
        const auto bytes = record(c.selected, c.count);
        ByteReader r(bytes);
        ASSERT_TRUE(p.LoadState(r));
        EXPECT_EQ(p.Image().currentCell, c.wantCell) << c.selected << "/" << c.count;
        EXPECT_EQ(p.Image().cellCount, c.wantCount);
        EXPECT_EQ(p.Image().cell.height, c.wantCellHeight);
        // Cell 3 of 4 in a 40 row image starts at row 30.
        EXPECT_EQ(p.Image().cell.y, int32_t(c.wantCell) * c.wantCellHeight);
    }

    // Ends inside the 64-byte block: image untouched, positions read so far set.
    const auto full = record(1, 2);
    Plain cut;
    ASSERT_TRUE(cut.Image().CreateFilled(10, 40, 0xFF000000));
    cut.Image().blendMode = 9;
    const DIBRect cell = cut.Image().cell;
    // Forty bytes hold the four position values and 24 bytes of the block. DrawY then gives the
    // record's own 4, not the y of 2.
    ByteReader shortIn(full.data(), 40);
    EXPECT_FALSE(cut.LoadState(shortIn));
    EXPECT_EQ(cut.X(), 1);
    EXPECT_EQ(cut.DrawY(), 4);
    EXPECT_EQ(cut.Image().blendMode, 9);
    EXPECT_EQ(cut.Image().cell, cell);

    // Ends after y: x and y set, the draw position not.
    Plain two;
    ByteReader eight(full.data(), 8);
    EXPECT_FALSE(two.LoadState(eight));
    EXPECT_EQ(two.X(), 1);
    EXPECT_EQ(two.Y(), 2);
    EXPECT_EQ(two.DrawX(), 0);
}
