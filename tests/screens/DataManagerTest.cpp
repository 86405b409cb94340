/*
 * Drives the save and load list and its detail panel on a 64 x 48 harness screen and judges them
 * by single pixels, hit codes, record contents and the calls that reach the host. The fixture
 * gives each picture its own plain colours, so one pixel tells which picture was drawn there. Slot
 * files are built byte by byte and have to be written before a screen is opened, because opening
 * is what scans them. One UDataManager serves both the save and the load screen id, and the tests
 * look into it through dm. GetSystemParameter() is shared state: tests set the digest, sort order
 * and game state there and read the screen's results back from it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/SystemParameter.h"
#include "screens/DataManager.h"
#include "support/ByteBuilder.h"
#include "platform/Font.h"
#include "support/ScreenHarness.h"
#include "support/TestFont.h"

namespace {

// The snapshot is the background of the whole screen, so finding this colour at a spot means that
// nothing was drawn over it.
constexpr uint32_t kSnapshot = 0xFF101010;
constexpr uint32_t kSaveBase = 0xFF203040;
constexpr uint32_t kNoData = 0xFF0000C0;
constexpr uint32_t kAutoOnly = 0xFF00C000;
constexpr uint32_t kFrame = 0xFFFFFF00;
constexpr uint32_t kThumbTop = 0xFF112233;
constexpr uint32_t kThumbBottom = 0xFF445566;
constexpr uint32_t kOk = 0xFF00FF00;
constexpr uint32_t kOkHover = 0xFF00FF80;
// Gives every digit cell its own colour: cell 0 becomes 0xFF000010 and cell 10 becomes 0xFF0000B0.
// Adding 1 keeps cell 0 from being plain black.
constexpr uint32_t Digit(uint32_t cell) { return 0xFF000000u | (cell + 1) * 0x10; }
// The fixture copies these 32 characters into the system parameters, so a slot file carrying them
// counts as belonging to the running script. Files with the other digest are listed as empty.
constexpr char kDigest[] = "0123456789abcdef0123456789ABCDEF";
constexpr char kForeignDigest[] = "ffffffffffffffffffffffffffffffff";

// 64 x 48 screen, 4 x 3 thumbnails; three pages of three slots at y 10.
constexpr int32_t kThumbW = 4, kThumbH = 3;
// Nine files in all. With the list in number order, file f is on page f / 3 in slot f % 3, so file
// 5 is on page 1, slot 2.
constexpr int32_t kPages = 3, kSlots = 3;
int32_t SlotX(int32_t i) { return i * 20; }
constexpr int32_t kSlotY = 10;
constexpr int32_t kThumbDX = 2, kThumbDY = 2;

// Positions here must agree with the rectangles painted into the hit table in SetUp: the picture
// comes from this text, the code under the pointer from the table. The tests that edit this text
// search for whole lines, so rewording a line here breaks them.
const char* const kLayout = "[data screen]\n"
                            "page max = 3\n"
                            "data slots = 3\n"
                            "save base = sbase\n"
                            "load base = lbase\n"
                            "hit table = dhit\n"
                            "radio button = radio\n"
                            "no data = nodata\n"
                            "auto only = autoonly\n"
                            "select frame = frame\n"
                            "page button0 = pb, 3, 0, 40\n"
                            "page button1 = pb, 3, 8, 40\n"
                            "page button2 = pb, 3, 16, 40\n"
                            "slot0 pos = 0, 10\n"
                            "slot1 pos = 20, 10\n"
                            "slot2 pos = 40, 10\n"
                            "slot3 pos = 60, 10\n"   // beyond "data slots": not a slot
                            "sort button0 = 0, 30\n"
                            "sort button1 = 8, 30\n"
                            "sort button2 = 16, 30\n"
                            "sort button3 = 24, 30\n"
                            "thumb interval pos = 2, 2\n"
                            "save mode = mb, 4, 24, 40\n"
                            "load mode = mb, 4, 32, 40\n"
                            "back button = mb, 4, 40, 40\n"
                            "title button = mb, 4, 48, 40\n"
                            "exit button = mb, 4, 56, 40\n"
                            "[slot viewer]\n"
                            "base = vbase\n"
                            "ok = okb, 3, 0, 0\n"
                            "cancel = okb, 3, 16, 0\n"
                            "numbers = digits\n"
                            "thumbnail = 50, 0\n"
                            "slot no pos = 4, 30\n"
                            "slot no offset = -2, 0\n"
                            "date pos = 20, 30\n"
                            "date offset = 2, 0\n";

// Writes exactly the given number of 16-bit units, filling up with zeros or cutting the text off.
// A text of just that length leaves no terminating zero, which the 16-character date of file 4
// relies on.
std::vector<uint8_t> Field(std::u16string_view text, size_t units)
{
    ByteBuilder b;
    for (size_t i = 0; i < units; ++i) b.u16(i < text.size() ? text[i] : 0);
    return b.take();
}

// The defaults describe a valid, used slot; a test names only the members that should differ. The
// digest must point to at least 32 characters, since SlotFile reads that many without looking for
// an end.
struct SlotSpec {
    const char* digest = kDigest;
    std::u16string date = u"2024/01/02";
    std::u16string time = u"03:04:05";
    int32_t thumbBytes = kThumbW * kThumbH * 4;
    size_t cutAt = 0;   // 0: whole file
};

// A slot file as the core writes it: digest, size, thumbnail (top row
// kThumbTop, the others kThumbBottom; stored bottom row first), summary and
// a few bytes of the parts after it.
std::vector<uint8_t> SlotFile(const SlotSpec& s)
{
    ByteBuilder b;
    // The 592 bytes are the summary: 32 each for date and time, 16 for the four integers and 512
    // for the message. With the usual 48 thumbnail bytes the stored size is 640; the filler at the
    // end is not counted.
    b.str(std::string_view(s.digest, 32)).i32(592 + s.thumbBytes);
    for (int32_t i = 0; i < s.thumbBytes / 4; ++i) {
        // Pixels 8 to 11 form the last stored row and so the top of the picture. With thumbBytes
        // of 8 just two pixels are written, both in the bottom colour.
        const bool topRow = i / kThumbW == kThumbH - 1;
        b.u32(topRow ? kThumbTop : kThumbBottom);
    }
    b.bytes(Field(s.date, 16)).bytes(Field(s.time, 16)).i32(7).i32(2).i32(-1).i32(-1).bytes(Field(u"hello", 256));
    b.fill(16, 0xAB);
    std::vector<uint8_t> bytes = b.take();
    if (s.cutAt) bytes.resize(s.cutAt);
    return bytes;
}

// The registry in the harness owns the screen, so dm is valid only as long as h keeps it
// registered.
struct DataManagerTest : ::testing::Test {
    ScreenHarness h;
    UDataManager* dm = nullptr;

    DataManagerTest()
    {
        auto owned = std::make_unique<UDataManager>();
        // The address has to be taken before the move, which leaves owned empty. The object itself
        // stays where it is.
        dm = owned.get();
        h.registry.Register(kScreenSave, std::move(owned));
        // Registered by reference the second time, because ownership already went to the save id.
        // Both ids therefore open the same object, and its state carries over from one to the
        // other.
        h.registry.Register(kScreenLoad, *dm);
    }

    void SetUp() override
    {
        h.Config(kLayout);
        CSystemParameter& sp = GetSystemParameter();
        // Copies the 32 characters without the terminating zero.
        std::memcpy(sp.scriptDigest, kDigest, 32);
        // The ratio gives 64 / 16 = 4 by 48 / 16 = 3 pixels, matching kThumbW and kThumbH. Slot
        // files are measured against this size, so the 48-byte thumbnails fit and the 8-byte one
        // of file 3 does not.
        ASSERT_TRUE(sp.SetThumbnailRatio(0.0625f, 64, 48));
        h.snapshot.CreateFilled(64, 48, kSnapshot);
        // The slots begin at y 10, below these 8 rows, so the snapshot stays visible there and a
        // slot without a picture can be recognised.
        h.WriteSolid(u"sbase", 64, 8, kSaveBase);   // the top rows only
        h.WriteSolid(u"lbase", 64, 8, 0xFF403020);
        h.WriteSolid(u"nodata", kThumbW, kThumbH, kNoData);
        h.WriteSolid(u"autoonly", kThumbW, kThumbH, kAutoOnly);
        h.WriteSolid(u"frame", 1, 1, kFrame);
        h.WriteSolid(u"radio", 2, 2, 0xFFFFFFFF);
        h.WriteCells(u"pb", 8, 8, {0xFF010101, 0xFF020202, 0xFF030303});
        h.WriteCells(u"mb", 8, 8, {0xFF050505, 0xFF060606, 0xFF070707, 0xFF080808});
        h.WriteSolid(u"vbase", 32, 24, 0xFF777777);
        // Cells 0 and 1 share a colour, so only the hover cell, number 2, can be told apart from
        // the others.
        h.WriteCells(u"okb", 8, 8, {kOk, kOk, kOkHover});
        std::vector<uint32_t> digits;
        for (uint32_t d = 0; d < 12; ++d) digits.push_back(Digit(d));
        h.WriteCells(u"digits", 2, 2, digits);
        // The table starts out filled with 255, and the loops below paint the codes: 0 to 2 for
        // slots, 80 to 83 for sort buttons, 100 to 102 for pages, then the five mode buttons from
        // x 24 on in the order of the layout.
        HitTableBuilder table(64, 48, 255);
        for (int32_t i = 0; i < kSlots; ++i) table.Fill(SlotX(i), kSlotY, 16, 12, uint8_t(i));
        for (int32_t k = 0; k < 4; ++k) table.Fill(k * 8, 30, 8, 6, uint8_t(80 + k));
        for (int32_t k = 0; k < kPages; ++k) table.Fill(k * 8, 40, 8, 8, uint8_t(100 + k));
        const uint8_t modes[] = {112, 113, 125, 126, 127};
        for (int32_t k = 0; k < 5; ++k) table.Fill(24 + k * 8, 40, 8, 8, modes[k]);
        h.WriteHitTable(u"dhit", table);
    }
    // Writes one slot file under its three-digit name, so file 4 becomes save/no004. Copying the
    // characters one by one into UTF-16 works because the name is plain ASCII.
    void Slot(int32_t file, const SlotSpec& spec)
    {
        char name[16];
        std::snprintf(name, sizeof name, "save/no%03d", file);
        h.WriteFile(std::u16string(name, name + std::strlen(name)), SlotFile(spec));
    }
    // Files 0 to 5 as the table below has them; 6 to 8 missing.
    void WriteSlots()
    {
        Slot(0, {});
        Slot(1, {.digest = kForeignDigest});
        Slot(2, {.cutAt = 36 + 48 + 100});
        Slot(3, {.date = u"2023/05/06", .time = u"07:08:09", .thumbBytes = 8});
        Slot(4, {.date = u"1111111111111111", .time = u"22:33:44"});
        Slot(5, {});
    }
    // The frame between moving and deciding lets the screen take in the new pointer position;
    // without it the decision could act on the element that was under the pointer before.
    void Click(int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        h.Frame();
        h.Decide();
    }
    // Aims well inside the 16 x 12 slot area: slot 1 is clicked at (28, 18).
    void ClickSlot(int32_t i) { Click(SlotX(i) + 8, kSlotY + 8); }
    void Wheel(float step) { h.Wheel(step); }
    // Reads the second column of a thumbnail from the canvas, with row 0 at the top. Slot 1, row 0
    // is the pixel at (23, 12).
    uint32_t ThumbPixel(int32_t slot, int32_t row) const
    {
        return PixelAt(h.canvas, SlotX(slot) + kThumbDX + 1, kSlotY + kThumbDY + row);
    }
};

TEST_F(DataManagerTest, SlotFilesListedKeyedMarkedAndSorted)
{
    enum Look { Nothing, NoData, AutoOnly, Thumb };
    struct Case {
        int32_t file;
        double key;
        Look save;       // what the save screen's page shows at its thumbnail
        int32_t place[4];  // index in the entries after sort orders 0 to 3
    };
    // The key is the digits of date and time read as one number, so 2024/01/02 and 03:04:05 give
    // 20240102030405. Later dates give larger keys, and a slot that cannot be used has 0.
    const double k0 = 20240102030405.0;
    // Orders 0 and 1 go by file number, up and down; 2 and 3 go by key, oldest or newest first. In
    // both key orders the slots with key 0 come last and stay in number order, which is why files
    // 1, 2, 6 and 8 have the same place in each. The key of file 4 is above 2^53, so it is
    // compared as a rounded double.
    const Case cases[] = {
        {0, k0, AutoOnly, {0, 8, 1, 1}},                               // the automatic slot
        {1, 0, NoData, {1, 7, 4, 4}},                                   // foreign digest
        {2, 0, NoData, {2, 6, 5, 5}},                                   // summary cut short
        {3, 20230506070809.0, Nothing, {3, 5, 0, 3}},                      // other thumbnail size: summary found, no picture
        {4, double(111111111111111122LL), Thumb, {4, 4, 3, 0}},        // no terminator: 16 units, 18 digits
        {5, k0, Thumb, {5, 3, 2, 2}},                                   // equal key keeps its place after file 0
        {6, 0, NoData, {6, 2, 6, 6}},                                   // missing
        {8, 0, NoData, {8, 0, 8, 8}},
    };
    WriteSlots();
    ASSERT_TRUE(h.Open(kScreenSave));
    ASSERT_EQ(dm->SortEntries().size(), size_t(kPages * kSlots));
    // Each order from the scan's order (sorting is in place, so ties keep
    // the order the entries had).
    for (int32_t order = 0; order < 4; ++order) {
        // The accessor is read-only, but the sort has to work on the screen's own list. The
        // entries read below come from that same list.
        auto& entries = const_cast<std::vector<SlotSortEntry>&>(dm->SortEntries());
        SortSlotEntries(entries, 0);
        SortSlotEntries(entries, order);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "file " << c.file << " order " << order);
            const SlotSortEntry& e = dm->SortEntries()[size_t(c.place[order])];
            EXPECT_EQ(e.fileNumber, c.file);
            EXPECT_EQ(e.key, c.key);
        }
    }
    // Puts the list back into number order, because ShowPage fills its page from this list and the
    // page and slot computed below hold only for that order.
    SortSlotEntries(const_cast<std::vector<SlotSortEntry>&>(dm->SortEntries()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dm->ShowPage(c.file / kSlots);
        const int32_t slot = c.file % kSlots;
        const uint32_t top = ThumbPixel(slot, 0), bottom = ThumbPixel(slot, kThumbH - 1);
        switch (c.save) {
        case Nothing: EXPECT_EQ(top, kSnapshot); break;
        case NoData: EXPECT_EQ(top, kNoData); break;
        case AutoOnly: EXPECT_EQ(top, kAutoOnly); break;
        case Thumb:
            EXPECT_EQ(top, kThumbTop);   // the file's last row is the picture's top
            EXPECT_EQ(bottom, kThumbBottom);
            break;
        }
        const SlotRecord& r = dm->Records()[size_t(slot)];
        EXPECT_EQ(r.fileNumber, c.file);
        // Works here because each file with key 0 is foreign, cut short or missing. A valid file
        // without a date is used all the same, as SlotSavedWithoutADateIsStillUsed shows, so
        // emptiness is not decided by the key alone.
        EXPECT_EQ(r.IsEmpty(), c.key == 0);
        // On the save screen empty slots can be chosen too, as they are free to be written; only
        // file 0 is barred.
        EXPECT_EQ(r.selectable != 0, c.file != 0);
        if (c.key == 0) {
            EXPECT_EQ(r.summary.date, u"----/--/--");
        }
    }
}

TEST_F(DataManagerTest, SortButtonsStoreTheOrderAndShowTheFirstPage)
{
    WriteSlots();
    ASSERT_TRUE(h.Open(kScreenSave, 1));
    EXPECT_EQ(dm->GetPage(), 1);
    Click(16 + 2, 32);   // 82: oldest first
    EXPECT_EQ(GetSystemParameter().slotSortOrder, 2);
    EXPECT_EQ(dm->GetPage(), 0);
    // File 3 has the earliest date of the used slots, so it leads the oldest-first order. The
    // click also left page 1 for page 0.
    EXPECT_EQ(dm->Records()[0].fileNumber, 3);
    h.Frame();
    EXPECT_EQ(PixelAt(h.main, 16, 30), 0xFFFFFFFFu);   // the radio mark at sort button 2
    // An order outside 0 to 3 draws no mark (and sorts by number, descending).
    GetSystemParameter().slotSortOrder = 7;
    // Closes the screen so that the next Open sorts with the order just set. The pointer then goes
    // to a corner outside all painted areas, so no button is under it.
    h.Cancel();
    h.PointAt(63, 0);
    ASSERT_TRUE(h.Open(kScreenSave));
    h.Frame();
    EXPECT_EQ(dm->Records()[0].fileNumber, 8);
    for (int32_t k = 0; k < 4; ++k) EXPECT_NE(PixelAt(h.main, k * 8, 30), 0xFFFFFFFFu) << k;
}

TEST_F(DataManagerTest, SaveScreenSlots)
{
    WriteSlots();
    ASSERT_TRUE(h.Open(kScreenSave));
    // File 0 does not react to the pointer.
    ClickSlot(0);
    EXPECT_EQ(dm->GetHitCode(), kHitNone);
    EXPECT_TRUE(h.hostCalls.empty());
    // An empty slot (foreign file) saves at once; the screen reopens.
    ClickSlot(1);
    // Comparing the whole list also proves that nothing was called twice and that the click on
    // file 0 caused no call.
    EXPECT_EQ(h.hostCalls, std::vector<std::string>{"save 1"});
    EXPECT_EQ(h.OpenScreenId(), kScreenSave);
    EXPECT_EQ(GetSystemParameter().lastSlot, 1);
}

TEST_F(DataManagerTest, UsedSlotAsksAndAWheelTurnDoesNotChangeTheFile)
{
    WriteSlots();
    ASSERT_TRUE(h.Open(kScreenSave, 1));
    ClickSlot(0);   // file 3, used
    EXPECT_TRUE(h.hostCalls.empty());
    EXPECT_TRUE(dm->Viewer().IsOpen());
    // The flag is 0 while the question is open and returns to 1 once it is answered, by ok or by
    // cancel.
    EXPECT_EQ(GetSystemParameter().aspectFitEnabled, 0);
    // A turn this way would normally lead to page 2, where slot 0 is file 6. The "save 3" further
    // down shows that the file asked about stayed the same.
    Wheel(0.05f);
    EXPECT_EQ(dm->GetPage(), 1);   // the wheel does nothing while asking
    // The panel is centred: ok at (16, 12).
    h.PointAt(18, 14);
    ASSERT_TRUE(h.Frame());
    EXPECT_EQ(PixelAt(h.main, 18, 14), kOkHover);
    h.Decide();
    EXPECT_EQ(h.hostCalls, std::vector<std::string>{"save 3"});
    EXPECT_FALSE(dm->Viewer().IsOpen());
    EXPECT_EQ(GetSystemParameter().aspectFitEnabled, 1);
}

TEST_F(DataManagerTest, CancellingTheQuestionKeepsTheList)
{
    WriteSlots();
    ASSERT_TRUE(h.Open(kScreenSave, 1));
    std::vector<int32_t> before;
    for (const SlotRecord& r : dm->Records()) before.push_back(r.fileNumber);
    ClickSlot(1);   // file 4
    ASSERT_TRUE(dm->Viewer().IsOpen());
    // Drops what opening and clicking recorded, so the sound count below covers the cancel alone.
    h.ClearRecords();
    h.Cancel();
    EXPECT_FALSE(dm->Viewer().IsOpen());
    EXPECT_TRUE(h.hostCalls.empty());
    EXPECT_EQ(h.OpenScreenId(), kScreenSave);
    EXPECT_EQ(h.SoundCount(screen_sound::kCancel), 1u);
    EXPECT_EQ(dm->GetHitCode(), kHitRedraw);
    EXPECT_EQ(GetSystemParameter().aspectFitEnabled, 1);
    std::vector<int32_t> after;
    for (const SlotRecord& r : dm->Records()) after.push_back(r.fileNumber);
    EXPECT_EQ(after, before);
    // The cancel button of the panel does the same.
    ClickSlot(1);
    // The panel's corner is at (16, 12) and its cancel button at (16, 0) inside it, so the button
    // starts at (32, 12) on the screen.
    Click(34, 14);
    EXPECT_FALSE(dm->Viewer().IsOpen());
    EXPECT_TRUE(h.hostCalls.empty());
}

TEST_F(DataManagerTest, LoadScreenLoadsUsedSlotsIncludingFileZero)
{
    WriteSlots();
    ASSERT_TRUE(h.Open(kScreenLoad));
    // The same file 0 shows the automatic-slot picture on the save screen; on the load screen it
    // shows its own thumbnail.
    EXPECT_EQ(ThumbPixel(0, 0), kThumbTop);
    ClickSlot(1);   // empty: nothing
    EXPECT_TRUE(h.hostCalls.empty());
    EXPECT_FALSE(dm->Viewer().IsOpen());
    ClickSlot(0);
    // Loading happens on the click itself, without the question that overwriting a used slot
    // brings up.
    EXPECT_EQ(h.hostCalls, std::vector<std::string>{"load 0"});
}

TEST_F(DataManagerTest, SlotSavedWithoutADateIsStillUsed)
{
    // The core leaves date and time empty when the clock cannot be read; the
    // slot holds a game all the same.
    Slot(4, {.date = u"", .time = u""});
    ASSERT_TRUE(h.Open(kScreenSave, 1));
    EXPECT_FALSE(dm->Records()[1].IsEmpty());
    ClickSlot(1);
    EXPECT_TRUE(h.hostCalls.empty());   // overwriting it is asked first
    EXPECT_TRUE(dm->Viewer().IsOpen());
    // The first cancel closes the question, the second the screen, so the load screen can be
    // opened next.
    h.Cancel();
    h.Cancel();
    h.hostCalls.clear();
    ASSERT_TRUE(h.Open(kScreenLoad, 1));
    ClickSlot(1);
    EXPECT_FALSE(dm->Viewer().IsOpen());
    EXPECT_EQ(h.hostCalls, std::vector<std::string>{"load 4"});
}

TEST_F(DataManagerTest, PagesByButtonAndWheelWrap)
{
    ASSERT_TRUE(h.Open(kScreenLoad, 5));   // out of range: the first page
    EXPECT_EQ(dm->GetPage(), 0);
    Wheel(-0.05f);
    EXPECT_EQ(dm->GetPage(), kPages - 1);
    Wheel(0.05f);
    EXPECT_EQ(dm->GetPage(), 0);
    Click(8 + 2, 42);   // page button 1
    EXPECT_EQ(dm->GetPage(), 1);
    // No slot files were written in this test: a record carries its file number even when the file
    // is missing.
    EXPECT_EQ(dm->Records()[0].fileNumber, 3);
}

TEST_F(DataManagerTest, ModeButtonsByScreenAndState)
{
    // The load screen during the title: saving is not offered.
    GetSystemParameter().gameState = 6;
    ASSERT_TRUE(h.Open(kScreenLoad));
    Click(24 + 2, 42);   // 112
    EXPECT_EQ(dm->GetHitCode(), kHitNone);
    EXPECT_EQ(h.OpenScreenId(), kScreenLoad);
    EXPECT_EQ(PixelAt(h.main, 26, 42), 0xFF080808u);   // cell 3
    GetSystemParameter().gameState = 1;
    h.Cancel();
    ASSERT_TRUE(h.Open(kScreenLoad));
    Click(24 + 2, 42);
    EXPECT_EQ(h.OpenScreenId(), kScreenSave);
}

TEST_F(DataManagerTest, OpeningFailsOnABrokenLayout)
{
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"page button2 = pb, 3, 16, 40\n", "page button2 = missing, 3, 16, 40\n"},
        {"page max = 3\n", "page max = 0\n"},
        {"data slots = 3\n", "data slots = 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string layout = kLayout;
        // The search text must occur in the layout exactly as written. If it does not, find
        // returns npos and replace throws std::out_of_range.
        layout.replace(layout.find(c.from), std::strlen(c.from), c.to);
        ScreenHarness other;
        other.Config(layout);
        auto owned = std::make_unique<UDataManager>();
        // Kept so the screen can be examined after the failed opening; the registry of this pass's
        // harness still owns it.
        UDataManager* screen = owned.get();
        other.registry.Register(kScreenSave, std::move(owned));
        EXPECT_FALSE(other.Open(kScreenSave));
        EXPECT_EQ(other.OpenScreenId(), 0);
        EXPECT_FALSE(screen->IsLoaded());
    }
}

TEST_F(DataManagerTest, DetailsDrawTheFileNumberAndTheStoredDate)
{
    const struct {
        int32_t file;
        // Each character of the date takes up one step of 2 pixels, even when it draws nothing. In
        // "x2/" the x leaves x 20 untouched, the 2 lands at x 22 and the slash, cell 10, at x 24.
        std::u16string date;
        // Digits run from the lowest to the left: for file 12 the 2 is at x 4 and the 1 at x 2.
        // File 0 still draws a single 0.
        std::vector<uint32_t> numberCells;   // at x 4, 2, 0 ...
        std::vector<uint32_t> dateCells;     // at x 20, 22, ...; 99: nothing drawn
    } cases[] = {
        {0, u"2024/01/02", {0}, {2, 0, 2, 4, 10, 0, 1}},
        {12, u"x2/", {2, 1}, {99, 2, 10}},   // a stray character before any digit draws nothing
        {7, u"1.5", {7}, {1, 1, 5}},         // after a digit it repeats the last cell
    };
    ASSERT_TRUE(h.Open(kScreenLoad));
    USlotViewer& viewer = const_cast<USlotViewer&>(dm->Viewer());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        UDIB target;
        // A new target for each case, so that digits drawn by the case before cannot pass for this
        // one's.
        target.CreateFilled(64, 48, kSnapshot);
        SlotRecord record;
        record.fileNumber = c.file;
        record.summary.date = c.date;
        viewer.DrawSlotInfo(record, target, nullptr);
        for (size_t i = 0; i < c.numberCells.size(); ++i)
            EXPECT_EQ(PixelAt(target, 4 - 2 * int32_t(i), 30), Digit(c.numberCells[i])) << i;
        for (size_t i = 0; i < c.dateCells.size(); ++i) {
            const uint32_t want = c.dateCells[i] == 99 ? kSnapshot : Digit(c.dateCells[i]);
            EXPECT_EQ(PixelAt(target, 20 + 2 * int32_t(i), 30), want) << i;
        }
    }
}

TEST_F(DataManagerTest, DetailsCopyTheThumbnailFromTheList)
{
    const struct {
        const char* thumbnailKey;
        int32_t x, y;   // where the copy lands
    } cases[] = {
        {"thumbnail = 50, 0\n", 50, 0},
        {"", 0, 0},   // no point in the layout: the top-left corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thumbnailKey);
        std::string layout = kLayout;
        const std::string key = "thumbnail = 50, 0\n";
        layout.replace(layout.find(key), key.size(), c.thumbnailKey);
        ScreenHarness other;
        other.Config(layout);
        // Sets the size again after the second harness is configured, so the copy is 4 x 3
        // whatever that setup did to the shared parameters.
        ASSERT_TRUE(GetSystemParameter().SetThumbnailRatio(0.0625f, 64, 48));
        USlotViewer viewer;
        UDIB canvas, target;
        canvas.CreateFilled(64, 48, kSnapshot);
        const DIBRect thumb{20 + kThumbDX, kSlotY + kThumbDY, kThumbW, kThumbH};
        canvas.Fill(&thumb, kThumbTop);
        target.CreateFilled(64, 48, 0xFF000000);
        SlotRecord record;
        record.fileNumber = 4;
        record.x = 20;
        record.y = kSlotY;
        // Set by hand because no list screen is open to supply it. Record position (20, 10) plus
        // this offset gives (22, 12), the corner of the block painted above.
        viewer.thumbOffset = Point{kThumbDX, kThumbDY};
        viewer.DrawSlotInfo(record, target, &canvas);
        EXPECT_EQ(PixelAt(target, c.x, c.y), kThumbTop);
        EXPECT_EQ(PixelAt(target, c.x + kThumbW - 1, c.y + kThumbH - 1), kThumbTop);
        // One step beyond the far corner, (54, 3) in the first case, must be untouched: the copy
        // may not be larger than the thumbnail.
        EXPECT_NE(PixelAt(target, c.x + kThumbW, c.y + kThumbH), kThumbTop);
    }
}

TEST_F(DataManagerTest, DetailsDrawTheSceneLineAndTheMessage)
{
    ASSERT_TRUE(platform::AddPrivateFontFile(SharedTestFontFile()));
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(sp.defaultFont.Create(12, 400, u"ＭＳ ゴシック", nullptr));
    // The added keys continue [slot viewer], the last section of kLayout, until [default font]
    // begins. Anything added to the end of kLayout under another section would take them out of
    // the viewer's reach.
    h.Config(std::string(kLayout) + "scene name size = 12\n"
                                    "scene name pos = 0, 0\n"
                                    "text area = 0, 36, 64, 12\n"
                                    "font size = 10, 10, 12\n"
                                    "[default font]\n"
                                    "line length = 6\n"
                                    "eudcfontface = VkxxTestFont\n");
    ASSERT_TRUE(h.Open(kScreenLoad));
    USlotViewer& viewer = const_cast<USlotViewer&>(dm->Viewer());
    // Counts the pixels in rows top to bottom - 1 that differ from the background. The checks ask
    // only whether there are any, so they do not depend on glyph shapes.
    auto inked = [](const UDIB& image, int32_t top, int32_t bottom) {
        int32_t n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < image.Width(); ++x) n += PixelAt(image, x, y) != kSnapshot;
        return n;
    };
    const struct {
        int32_t labelIndex;
        std::u16string message;
        bool sceneLine, message_;
    } cases[] = {
        {-1, u"", false, false},
        {0, u"", true, false},        // a label outside the script's table still names the line ("none")
        {-1, u"ab\ncd", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labelIndex);
        UDIB target;
        target.CreateFilled(64, 48, kSnapshot);
        SlotRecord record;
        record.fileNumber = 1;
        record.summary.labelIndex = c.labelIndex;
        record.summary.message = c.message;
        // Without a source canvas no thumbnail is copied; at (50, 0) it would lie in the scene
        // line's rows and count as ink. The number and date at y 30 fall between the two bands
        // that are counted.
        viewer.DrawSlotInfo(record, target, nullptr);
        EXPECT_EQ(inked(target, 0, 12) > 0, c.sceneLine);
        EXPECT_EQ(inked(target, 36, 48) > 0, c.message_);
    }
    // The font is released before the file that was registered for it is removed.
    sp.defaultFont.Release();
    platform::RemovePrivateFontFile(SharedTestFontFile());
}

} // namespace
