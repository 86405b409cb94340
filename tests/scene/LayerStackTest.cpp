/*
 * Saves a scene's layers to bytes, loads them into a second manager and compares the two by bytes,
 * by nodes and by drawn pixels. BuildScene fills the fixture's manager, Save turns a manager into
 * bytes, and Split cuts those bytes into records whose offsets let a test damage one field at a
 * time. A refused load must leave its target as it was, which is checked by saving the target
 * again and comparing with the bytes saved before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

#include "LayerTestSupport.h"

using namespace layertest;

namespace {

// One layer record of a stack, cut out by the record layout.
struct StackRecord {
    int32_t type = 0;
    uint8_t state = 0;
    int32_t p1 = 0, p2 = 0;
    std::u16string name;
    size_t lengthAt = 0;       // offset of the name length
    size_t partLengthAt = 0;   // offset of the part name length (parts and cut-ins)
    // Raw bytes that follow the name. Stays empty for types of 224 and up, for which Split reads
    // no object state.
    std::vector<uint8_t> object;
    // The two offsets are left out, so records compare by content and not by where they lie in the
    // stack.
    friend bool operator==(const StackRecord& a, const StackRecord& b)
    {
        return a.type == b.type && a.state == b.state && a.p1 == b.p1 && a.p2 == b.p2 && a.name == b.name &&
               a.object == b.object;
    }
};

int32_t I32At(const std::vector<uint8_t>& b, size_t at)
{
    // Little-endian. The casts come before the shifts because a byte is promoted to a signed int,
    // where a top byte of 0x80 or more would be shifted into the sign bit.
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    // The inverse of I32At. Going through uint32_t lets negative values be written too: -1 becomes
    // four 0xFF bytes.
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

// Splits a well-formed stack into its records; the end marker must close it.
std::vector<StackRecord> Split(const std::vector<uint8_t>& b)
{
    std::vector<StackRecord> out;
    // The header before the first record is one enable byte and two pairs of operation and colour:
    // 1 + 4 x 4 = 17 bytes.
    size_t at = 17;
    for (;;) {
        StackRecord r;
        r.type = I32At(b, at);
        // The end marker is a bare type field with nothing after it, so the stack must end exactly
        // 4 bytes on.
        if (r.type == 255) {
            EXPECT_EQ(at + 4, b.size());
            return out;
        }
        r.state = b[at + 4];
        r.p1 = I32At(b, at + 5);
        r.p2 = I32At(b, at + 9);
        r.lengthAt = at + 13;
        const size_t n = size_t(I32At(b, at + 13));
        for (size_t i = 0; i < n; ++i) r.name.push_back(char16_t(b[at + 17 + 2 * i] | b[at + 18 + 2 * i] << 8));
        // The fixed part is 4 + 1 + 4 + 4 + 4 = 17 bytes, and the length counts UTF-16 units of 2
        // bytes. A name of 5 units moves on by 27.
        at += 17 + 2 * n;
        size_t objectSize = 0;
        if (r.type < 224) {
            objectSize = kObjectStateRecordSize;
            if (r.type == 2 || r.type == 11) {
                r.partLengthAt = at + kObjectStateRecordSize;
                // Parts and cut-ins append a length, the part name, one byte and six 4-byte
                // values. A part name of 6 units adds 4 + 12 + 1 + 24 = 41 bytes.
                objectSize += 4 + 2 * size_t(I32At(b, r.partLengthAt)) + 1 + 6 * 4;
            }
        }
        r.object.assign(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + objectSize));
        at += objectSize;
        out.push_back(r);
    }
}

class LayerStack : public LayerTest {
protected:
    CVKXXObjectManagerBasic m;

    std::vector<uint8_t> Save(CVKXXObjectManagerBasic& manager)
    {
        ByteWriter out;
        EXPECT_TRUE(manager.SaveLayers(out));
        return out.Take();
    }
    bool Load(CVKXXObjectManagerBasic& manager, const std::vector<uint8_t>& bytes)
    {
        ByteReader in(bytes.data(), bytes.size());
        return manager.LoadLayers(in);
    }
    std::vector<uint32_t> Drawn(CVKXXObjectManagerBasic& manager)
    {
        UDIB target;
        EXPECT_TRUE(target.CreateFilled(64, 48, 0));
        manager.DrawNodeTree(nullptr, target, 0, 0, manager.Flags());
        // Rows are stored bottom-up, so the last row, y = 47, has the lowest address and the whole
        // 64 x 48 picture can be copied from there in one run.
        return std::vector<uint32_t>(target.PixelAt(0, 47), target.PixelAt(0, 47) + 64 * 48);
    }

    // Every layer type, hidden ones, duplicate names, a swapped base image
    // and a bottom image away from index 1.
    void BuildScene()
    {
        WritePicture(u"btn", 8, 8, 0xFF00FF00);
        WritePicture(u"walker", 8, 8, 0xFF000000);
        WritePicture(u"star", 5, 5, 0xFFFFFF00);
        WritePicture(u"block", 6, 6, 0xFFFF0000);
        // The part has to be registered before its layer is created, because FakePart::Load fails
        // for a name that Parts() does not hold.
        Parts()[u"walker"] = {10, 9, 0};
        WritePicture(u"cut", 10, 10, 0xFF0000FF);
        Parts()[u"cut"] = {10, 9, 2};
        GetSystemParameter().cutIn = 1;
        m.CreateLayer(1, u"white", 0, 0, 0);
        m.SetColourOpA(u"+00101010");
        m.SetColourOpB(u"*FF808080");
        m.SetColourOpsEnabled(0);
        m.AddFilterNode(0, 0, 0, -1);
        m.CreateLayer(2, u"walker", 4, 5, 0);
        m.CreateLayer(3, u"xx01u00", 6, 7, 0);
        m.CreateLayer(11, u"cut", 0, 0, 0);
        m.CreateLayer(13, u"mv", 1, 2, 0);
        m.AddFilterNode(1, 0, 0, 0);
        m.CreateLayer(15, u"star", 9, 9, 0);
        m.ReplaceLayer(m.CountLayers(), u"transparent", 145, 3, 3);
        m.CreateLayer(160, u"btn", 20, 20, 0);
        m.CreateLayer(2, u"reserved", 0, 0, -1);
        m.CreateLayer(2, u"reserved", 0, 0, -1);
        m.CreateLayer(14, u"block", 40, m.CountLayers(), 0);
        m.AddFilterNode(2, 1, 2, 0);
        m.AddFilterNode(3, 200, 0, 0);
        m.CreateChild(0, 15, u"black", 0, 0, 0);   // children are not kept
        // Puts the bust-up at index 0 and the white layer, together with its child, at index 3.
        // The round trip test relies on both places.
        m.SwapLayers(0, 3);
        m.SetLayerState(5, 0);
        uint8_t redraw = 0;
        // At 10 frames a second, 250 ms falls between frames 2 and 3, so the scene is saved in the
        // middle of its animations.
        clock.Advance(250);
        m.Update(redraw);
    }
};

} // namespace

TEST_F(LayerStack, EveryLayerTypeRoundTrips)
{
    BuildScene();
    const std::vector<uint8_t> saved = Save(m);
    const std::vector<StackRecord> records = Split(saved);
    ASSERT_EQ(records.size(), size_t(m.CountLayers()));
    EXPECT_EQ(records[0].type, 3);
    EXPECT_EQ(records[0].name, u"xx01u00");   // the bust-up's picture name
    EXPECT_EQ(records[3].type, 1);

    CVKXXObjectManagerBasic copy;
    copy.CreateLayer(15, u"black", 0, 0, 0);   // replaced by the stack
    ASSERT_TRUE(Load(copy, saved));
    const std::vector<uint8_t> again = Save(copy);
    const std::vector<StackRecord> restored = Split(again);
    ASSERT_EQ(restored.size(), records.size());
    // Comparing record by record first names the one that differs; the byte comparison below also
    // covers the header.
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(restored[i], records[i]) << "record " << i;
    EXPECT_EQ(again, saved);

    for (int32_t i = 0; i < m.CountLayers(); ++i) {
        LayerNode* a = m.GetLayerNode(i);
        LayerNode* b = copy.GetLayerNode(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(a->name, b->name);
        EXPECT_EQ(a->state, b->state);
        EXPECT_EQ(b->children, nullptr);
        // A layer may have no object; for such a layer only the name, the state and the missing
        // children are compared.
        if (a->object) {
            ASSERT_NE(b->object, nullptr);
            EXPECT_EQ(typeid(*a->object), typeid(*b->object));
            // The restored object must belong to the manager that loaded it, not to the one that
            // was saved.
            EXPECT_EQ(b->object->Manager(), &copy);
            EXPECT_EQ(a->object->DrawX(), b->object->DrawX());
        }
    }
    // The record holds the picture name xx01u00, while the node carries this other name, so
    // loading has to produce it again.
    EXPECT_EQ(copy.GetLayerNode(0)->name, u"bu01");
    uint32_t colourA = 0, colourB = 0;
    EXPECT_EQ(copy.ColourOp(colourA), 0);   // disabled, as saved
    copy.SetColourOpsEnabled(1);
    m.SetColourOpsEnabled(1);
    EXPECT_EQ(copy.ColourOp(colourA), m.ColourOp(colourB));
    EXPECT_EQ(colourA, colourB);

    // The restored scene draws like the saved one and animates on.
    m.ClearChildren(3);
    EXPECT_EQ(Drawn(copy), Drawn(m));
    clock.Advance(300);
    uint8_t redraw = 0;
    m.Update(redraw);
    copy.Update(redraw);
    EXPECT_EQ(Drawn(copy), Drawn(m));
}

TEST_F(LayerStack, EmptyStackKeepsTheColourOperations)
{
    ByteWriter w;
    // The smallest stack: a 17-byte header with the first operation set and the second empty, then
    // the end marker, 21 bytes in all.
    w.U8(1);
    w.I32('^');
    w.U32(0xFF0000FF);
    w.I32(0);
    w.U32(0);
    w.I32(255);
    const std::vector<uint8_t> bytes = w.Take();
    m.CreateLayer(15, u"black", 0, 0, 0);
    ASSERT_TRUE(Load(m, bytes));
    EXPECT_EQ(m.CountLayers(), 0);
    uint32_t colour = 0;
    EXPECT_EQ(m.ColourOp(colour), '^');
    EXPECT_EQ(colour, 0xFF0000FFu);
    EXPECT_EQ(Save(m), bytes);
}

TEST_F(LayerStack, HostileStacksAreRefusedWithTheSceneUnchanged)
{
    BuildScene();
    const std::vector<uint8_t> good = Save(m);
    const std::vector<StackRecord> records = Split(good);

    CVKXXObjectManagerBasic running;
    running.CreateLayer(1, u"black", 0, 0, 0);
    running.CreateLayer(15, u"*FF0000FF", 1, 2, 0);
    running.SetColourOpA(u"-00202020");
    const std::vector<uint8_t> before = Save(running);
    // Returns whether the load failed, and checks on the way that the running scene still saves to
    // the same bytes.
    auto refused = [&](const std::vector<uint8_t>& bytes) {
        const bool loaded = Load(running, bytes);
        EXPECT_EQ(Save(running), before);
        return !loaded;
    };

    // Runs over each proper prefix, from no bytes at all to a stack that lacks only the last byte
    // of its end marker.
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        EXPECT_TRUE(refused(cut)) << "cut at " << size;
    }

    for (const StackRecord& r : records) {
        SCOPED_TRACE(r.lengthAt);
        // The number of whole characters that fit between the length field and the end of the
        // stack; left + 1 therefore asks for more than there is.
        const int32_t left = int32_t((good.size() - r.lengthAt - 4) / 2);
        for (int32_t n : {250, -1, INT32_MIN, INT32_MAX, left + 1}) {
            std::vector<uint8_t> bad = good;
            PutI32(bad, r.lengthAt, n);
            EXPECT_TRUE(refused(bad)) << n;
        }
        if (r.partLengthAt) {
            // The last value still counts the 4 bytes of the length field itself, so it runs 2
            // characters past the end.
            for (int32_t n : {250, -1, int32_t((good.size() - r.partLengthAt) / 2)}) {
                std::vector<uint8_t> bad = good;
                PutI32(bad, r.partLengthAt, n);
                EXPECT_TRUE(refused(bad)) << "part name " << n;
            }
        }
        std::vector<uint8_t> unknown = good;
        // The type field lies 13 bytes before the name length: 4 for the type, 1 for the state and
        // 8 for the two parameters.
        PutI32(unknown, r.lengthAt - 13, 99);   // a type without a class
        EXPECT_TRUE(refused(unknown));
    }

    // A movie layer without the movie class cannot be restored either.
    CVKXXObjectManagerBasic::SetMovieFactory(nullptr);
    // Must come last: without the factory the stack is refused for its movie layer, which would
    // hide the reason for the refusals above.
    EXPECT_TRUE(refused(good));
}

TEST_F(LayerStack, NamesTooLongToReadBackFailTheSave)
{
    const std::u16string name(kMaxStackNameLength + 1, u'a');
    m.CreateLayer(15, name.c_str(), 0, 0, 0);
    ByteWriter out;
    EXPECT_FALSE(m.SaveLayers(out));
    m.Clear();
    // Dropping one character leaves exactly kMaxStackNameLength, the longest name that may still
    // be saved.
    m.CreateLayer(15, name.substr(1).c_str(), 0, 0, 0);
    ByteWriter fits;
    EXPECT_TRUE(m.SaveLayers(fits));
}
