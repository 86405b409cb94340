/*
 * Checks saving and loading of slots and of the system data on the stage's core, against files
 * written in the test folder. A test saves a moment, changes the running game or patches the
 * stored bytes, loads again, and compares GameState snapshots or raw file bytes. A save writes the
 * system data first and the slot after it, so common.dat can be new even when the slot was
 * refused. A refused load has to leave the running game alone, and a failed or killed save has to
 * leave the earlier slot. Tests that replace the save file writer put it back with nullptr; in a
 * forked child the replacement ends with the process.
 */
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "core/CoreStage.h"
#include "media/SoundParts.h"
#include "platform/Clock.h"
#include "scene/MessageWindow.h"
#include "support/ByteBuilder.h"

namespace {

// Compared as a whole with the text of the recorded message box, line breaks included.
constexpr const char16_t* kDamaged =
    u"セーブデータの読み込みに失敗しました。\nセーブデータが破損している可能性があります。\n"
    u"続行すると動作が不安定になる恐れがある為、ゲームを再起動してください。";

// Adds a visible message window and a fixed time to the stage, because a slot's summary holds the
// message on screen and the date and time of the save.
class CoreSaveTest : public CoreStage {
protected:
    void SetUp() override
    {
        CoreStage::SetUp();
        clock.base = platform::LocalTime{2026, 12, 31, 4, 9, 5, 7, 0};   // Thursday 09:05:07
        // The window manager is handed the owning pointer; core.messageWindow only points at the
        // same object and does not keep it alive.
        core.messageWindow = static_cast<CMessageWindow*>(
            GetWindowManager().Register("mesg", std::make_unique<CMessageWindow>()));
        ASSERT_TRUE(core.messageWindow);
        core.messageWindow->Show(true);
    }
    platform::ManualClock clock;
    // Declared after clock because it refers to it: members are destroyed in reverse order, so the
    // clock outlives its use here.
    platform::ScopedClock useClock{clock};
};

// The head and the summary, byte by byte, for a scene with a thumbnail of
// 2 x 2 pixels, two history messages shown together, both registers and a
// chart position.
TEST_F(CoreSaveTest, SlotHeadAndSummaryHaveTheirFixedLayout)
{
    CSystemParameter& sp = GetSystemParameter();
    core.thumbnailPixels.assign(16, 0xAB);
    core.backlogOffset = 2;
    sp.chart.SetChartPosition(0, ChartBlockId(2));
    ASSERT_TRUE(core.SaveGame(3));

    ByteBuilder b;
    for (char c : sp.scriptDigest) b.u8(uint8_t(c));
    // The size field counts the thumbnail and the summary together. The summary is 592 bytes: two
    // fields of 16 units (64 bytes), four int32 (16 bytes) and a text of 256 units (512 bytes).
    // With 16 thumbnail bytes the field holds 608.
    b.i32(592 + 16).fill(16, 0xAB);
    // Pads with zero units to the fixed width, so that the next field starts at the same offset
    // whatever the length of the text.
    auto field = [&](std::u16string_view text, size_t units) {
        b.wstr(text);
        for (size_t i = text.size(); i < units; ++i) b.u16(0);
    };
    field(u"2026/12/31", 16);
    field(u"09:05:07", 16);
    b.i32(7).i32(-3).i32(ChartBlockId(2)).i32(sp.script.CurrentLabel());
    // The speaker's name stands in front in brackets, ruby markup is gone but its text stays, and
    // the two messages are joined by a line break.
    field(u"【花子】いちruby\nに", 256);
    const std::vector<uint8_t> file = SlotBytes(3);
    ASSERT_GE(file.size(), b.size());
    // Stops at the first differing byte and names its offset, which points to the field at fault
    // better than a dump of both vectors.
    for (size_t i = 0; i < b.size(); ++i) ASSERT_EQ(file[i], b.data()[i]) << "byte " << i;
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + ptrdiff_t(b.size())), b.data());

    // The screens read the same head back.
    ByteReader in(file);
    SaveSlotHead head;
    ASSERT_TRUE(ReadSaveSlotHead(in, head));
    EXPECT_EQ(head.info.message, u"【花子】いちruby\nに");
    EXPECT_EQ(head.thumbnail.size(), 16u);
}

TEST_F(CoreSaveTest, SummaryMessageIsEmptyWhileTheMessageWindowIsHidden)
{
    // The history still has its messages; only the visibility of the window decides that the
    // summary text is empty.
    core.messageWindow->Show(false);
    ASSERT_TRUE(core.SaveGame(1));
    const std::vector<uint8_t> file = SlotBytes(1);
    ByteReader in(file);
    SaveSlotHead head;
    ASSERT_TRUE(ReadSaveSlotHead(in, head));
    EXPECT_EQ(head.info.message, u"");
}

TEST(SaveSummaryText, MarkupAndBackslashPairsAreCleanedAndOnlyWholeLinesFit)
{
    // Tags go but the text between them stays, and an unclosed tag takes the rest of the text with
    // it. Of the backslash pairs here, A, n and B are kept while the x pair is dropped.
    EXPECT_EQ(CleanSummaryText(u"a<b>c</b>\\Ad\\ne\\xf\\Bg<unclosed"), u"ac\\Ad\\nef\\Bg");
    std::u16string field;
    const std::u16string line(120, u'あ');
    EXPECT_TRUE(AppendSummaryLine(field, line));
    EXPECT_TRUE(AppendSummaryLine(field, line));      // 241 units
    // A line counts with its joining break: 241 + 1 + 16 = 258 units is over the limit of 255, and
    // the field stays as it was. The 13 units below give 241 + 1 + 13 = 255 and still fit, leaving
    // one unit of the 256 for the terminator.
    EXPECT_FALSE(AppendSummaryLine(field, u"0123456789abcdef"));
    EXPECT_EQ(field.size(), 241u);
    EXPECT_TRUE(AppendSummaryLine(field, u"0123456789abc"));   // exactly 255
}

TEST_F(CoreSaveTest, QuickAndAutoSlotsHaveTheirFileNames)
{
    // Slot -1 becomes no-01 and slot 0 becomes no000: the number is padded to three characters,
    // the minus sign included.
    ASSERT_TRUE(core.SaveGame(-1));
    ASSERT_TRUE(core.SaveGame(0));
    EXPECT_TRUE(platform::FileExists(dir / u"save/no-01"));
    EXPECT_TRUE(platform::FileExists(dir / u"save/no000"));
    EXPECT_TRUE(platform::FileExists(dir / u"save/common.dat"));
}

TEST_F(CoreSaveTest, LoadRestoresTheSavedMomentExactly)
{
    const std::vector<uint8_t> saved = GameState();
    ASSERT_TRUE(core.SaveGame(2));
    ChangeGame();
    ASSERT_NE(GameState(), saved);
    // Set only so that the load has something to clear; both flags must be gone afterwards.
    GetScreenStateFlags().word0 = ScreenStateFlags::kSkip | ScreenStateFlags::kOverlay;

    ASSERT_TRUE(core.LoadGame(2));
    EXPECT_EQ(GameState(), saved);
    EXPECT_EQ(GetScreenStateFlags().word0, 0u);
    EXPECT_EQ(GetSystemParameter().gameState, 1);
    EXPECT_EQ(GetObjectManager().CountLayers(), 2);
    // The picture was rebuilt from the restored scene: white with the red square at (3, 4).
    EXPECT_EQ(*GetScreenCompositor().Main().PixelAt(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(*GetScreenCompositor().Main().PixelAt(3, 4) & 0xFFFFFF, 0xFF0000u);

    // Saved again from the loaded game, the body is the same.
    ASSERT_TRUE(core.SaveGame(4));
    const std::vector<uint8_t> first = SlotBytes(2), second = SlotBytes(4);
    // Without a thumbnail the body starts right after the head and the summary. With one it would
    // start later by the thumbnail's size.
    const size_t body = kSlotHeadSize + kSlotInfoSize;
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + body, first.end()), std::vector<uint8_t>(second.begin() + body, second.end()));
}

TEST_F(CoreSaveTest, SlotOfAnotherScriptIsRefusedWithoutAWord)
{
    ASSERT_TRUE(core.SaveGame(1));
    std::vector<uint8_t> file = SlotBytes(1);
    // The script digest opens the file, so one flipped bit there makes the slot belong to another
    // script, although everything after it is intact.
    file[0] ^= 1;
    dir.Write(u"save/no001", file);
    ChangeGame();
    const std::vector<uint8_t> before = GameState();
    MessageBoxRecorder boxes;
    EXPECT_FALSE(core.LoadGame(1));
    EXPECT_FALSE(core.LoadGame(77));   // no such file
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(GameState(), before);
}

// Every cut of the file: before the digest ends the load is refused silently,
// after it with the damaged-data message; the running game never changes.
TEST_F(CoreSaveTest, TruncatedSlotLeavesTheRunningGameUntouched)
{
    // Gives the file a thumbnail, so that some of the cuts fall inside it.
    core.thumbnailPixels.assign(8, 1);
    ASSERT_TRUE(core.SaveGame(1));
    const std::vector<uint8_t> file = SlotBytes(1);
    ChangeGame();
    const std::vector<uint8_t> before = GameState();
    for (size_t n = 0; n < file.size(); ++n) {
        dir.Write(u"save/no001", std::vector<uint8_t>(file.begin(), file.begin() + ptrdiff_t(n)));
        MessageBoxRecorder boxes;
        ASSERT_FALSE(core.LoadGame(1)) << "loaded a slot cut to " << n << " bytes";
        ASSERT_EQ(GameState(), before) << "a slot cut to " << n << " bytes changed the game";
        // With fewer bytes than the digest the slot cannot be matched to this script and counts as
        // foreign. From the full digest on it is known to be ours, so what is missing is damage.
        if (n < kScriptDigestSize) {
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u) << n;
            EXPECT_EQ(boxes.boxes[0].text, kDamaged);
        }
    }
    dir.Write(u"save/no001", file);
    // The uncut file still loads, so the refusals above came from the cuts alone.
    EXPECT_TRUE(core.LoadGame(1));
}

TEST_F(CoreSaveTest, SizeFieldOutsideTheFileIsDamage)
{
    ASSERT_TRUE(core.SaveGame(1));
    // A negative size, zero, one byte less than the 592 of the summary, and a size far beyond the
    // end of the file. The field lies at offset 32, right behind the digest, which stays valid, so
    // each case gets the message.
    for (int32_t size : {-1, 0, 591, 0x7FFFFFFF}) {
        std::vector<uint8_t> file = SlotBytes(1);
        ByteBuilder patched;
        patched.bytes(file).patch32(32, uint32_t(size));
        dir.Write(u"save/no005", patched.data());
        MessageBoxRecorder boxes;
        EXPECT_FALSE(core.LoadGame(5)) << size;
        EXPECT_EQ(boxes.boxes.size(), 1u) << size;
    }
}

// A game state the game never runs in is damage, not a moment to resume.
TEST_F(CoreSaveTest, GameStateThatCannotBeIsDamage)
{
    ASSERT_TRUE(core.SaveGame(1));
    ChangeGame();
    const std::vector<uint8_t> before = GameState();
    // The game state is the first int32 of the body here.
    const size_t state = kSlotHeadSize + kSlotInfoSize;   // no thumbnail, no camera part
    for (int32_t value : {-1, 5, 10, 0x7FFFFFFF}) {
        ByteBuilder patched;
        patched.bytes(SlotBytes(1)).patch32(state, uint32_t(value));
        dir.Write(u"save/no006", patched.data());
        MessageBoxRecorder boxes;
        EXPECT_FALSE(core.LoadGame(6)) << value;
        EXPECT_EQ(boxes.boxes.size(), 1u) << value;
        EXPECT_EQ(GameState(), before) << value;
    }
}

TEST_F(CoreSaveTest, FailedWriteKeepsThePreviousSlot)
{
    ASSERT_TRUE(core.SaveGame(1));
    const std::vector<uint8_t> old = SlotBytes(1);
    const std::vector<uint8_t> oldState = GameState();
    ChangeGame();

    // The disk fills up halfway through the temporary file.
    SetSaveFileWriter([](std::u16string_view path, const std::vector<uint8_t>& bytes) {
        // The system data must be written properly, or SaveGame would fail before it reached the
        // slot.
        if (path.find(u"common.dat") != std::u16string_view::npos) return platform::WriteFileAtomic(path, bytes);
        platform::File f;
        if (f.Open(std::u16string(path) + u".tmp", platform::File::Mode::Write)) f.Write(bytes.data(), bytes.size() / 2);
        return false;
    });
    MessageBoxRecorder boxes;
    EXPECT_FALSE(core.SaveGame(1));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"データの保存に失敗しました。");
    SetSaveFileWriter(nullptr);
    EXPECT_EQ(SlotBytes(1), old);

    // A part that cannot be written (a layer name too long to read back) is refused the same way.
    GetObjectManager().CreateLayer(kLayerFixed, std::u16string(300, u'x').c_str(), 0, 0, 0);
    // The name is set on the node itself, so the last layer is certain to carry all 300 units when
    // the save runs.
    GetObjectManager().GetLayerNode(GetObjectManager().CountLayers() - 1)->name = std::u16string(300, u'x');
    EXPECT_FALSE(core.SaveGame(1));
    EXPECT_EQ(SlotBytes(1), old);

    // The slot kept through both failures is still a complete one and brings back the moment
    // before ChangeGame.
    ASSERT_TRUE(core.LoadGame(1));
    EXPECT_EQ(GameState(), oldState);
}

TEST_F(CoreSaveTest, LayerWithAFailedImageRefusesTheSave)
{
    // State -2 marks a layer whose image failed to load. The refusal comes after the system data
    // was written, so common.dat exists at the end while the slot file does not.
    GetObjectManager().GetLayerNode(1)->state = -2;
    MessageBoxRecorder boxes;
    EXPECT_FALSE(core.SaveGame(1));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"読み込みに失敗した画像があるため、データを保存することが出来ません。");
    EXPECT_FALSE(platform::FileExists(dir / u"save/no001"));
    EXPECT_TRUE(platform::FileExists(dir / u"save/common.dat"));
}

// A child process saves two moments in turn and is killed at some moment;
// the slot is then one of the two, whole, and loads.
TEST_F(CoreSaveTest, KilledWhileSavingLeavesOldOrNewSlot)
{
    ASSERT_TRUE(core.SaveGame(1));
    const std::vector<uint8_t> first = GameState();
    ChangeGame();
    const std::vector<uint8_t> second = GameState();
    const std::vector<uint8_t> firstFile = SlotBytes(1);

    // Deterministic deaths at points inside the temporary file's write.
    for (size_t cut : {size_t(0), size_t(1), size_t(40), size_t(700), firstFile.size() - 1, firstFile.size()}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SetSaveFileWriter([cut](std::u16string_view path, const std::vector<uint8_t>& bytes) {
                if (path.find(u"common.dat") != std::u16string_view::npos) return platform::WriteFileAtomic(path, bytes);
                platform::File f;
                if (f.Open(std::u16string(path) + u".tmp", platform::File::Mode::Write))
                    f.Write(bytes.data(), std::min(cut, bytes.size()));
                // SIGKILL cannot be caught, so no cleanup runs and the return below only satisfies
                // the signature.
                raise(SIGKILL);
                return false;
            });
            core.SaveGame(1);
            // Reached only if the writer was never called for the slot. The child then ends
            // normally, without running the parent's test teardown, and the WIFSIGNALED check
            // fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(SlotBytes(1), firstFile) << cut;
    }

    // Deaths at random moments of real saves.
    for (int round = 0; round < 12; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The loop has no exit; the child saves the two moments in turn until the parent kills
            // it.
            for (int i = 0;; ++i) {
                if (i % 2) ChangeGame();
                else *GetSystemParameter().script.ReferRegister(0) = 7;
                core.SaveGame(1);
            }
        }
        // The wait grows from 200 to 7900 microseconds over the twelve rounds, so that the kill
        // lands at different stages of a save.
        usleep(useconds_t(200 + round * 700));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        MessageBoxRecorder boxes;
        // Which of the moments is in the slot depends on timing, so only a load without complaint
        // is required.
        ASSERT_TRUE(core.LoadGame(1)) << round;
        EXPECT_TRUE(boxes.boxes.empty());
    }
    (void)first;
    (void)second;
}

TEST_F(CoreSaveTest, SystemDataKeepsSettingsAndReadMarksAcrossRuns)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.textSpeed = 0.75f;
    sp.autoEx = 1;
    sp.lastSlot = 12;
    sp.script.MarkTextRead(1);
    sp.chart.MarkChartAllReached();
    GetWindowManager().ToggleHold(MakeWindowId("mesg"));
    ASSERT_TRUE(core.SaveSystemData());
    const std::vector<uint8_t> stored = ReadBytes(dir / u"save/common.dat");

    // The next run: everything at its defaults, then the system data read.
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleScript(kStageScript, image, error));
    ProcessWide<CSystemParameter>::Reset();
    // Fetched again because the reset replaced the object that sp refers to. Script and chart are
    // loaded before the system data, whose read marks and chart flags apply to them.
    CSystemParameter& next = GetSystemParameter();
    ASSERT_TRUE(next.script.InitFromBytes(image));
    ASSERT_TRUE(next.script.CodeDigest(next.scriptDigest));
    ValueDocument chart;
    ASSERT_TRUE(chart.LoadText("{ page: [ { block: [ { id: 1 } { id: 2 } ] line: [ { source: 1 destination: 2 } ] } ] }"));
    next.chart.LoadChartTree(chart.Root());
    ASSERT_TRUE(core.LoadSystemData());
    EXPECT_EQ(next.textSpeed, 0.75f);
    EXPECT_EQ(next.autoEx, 1);
    EXPECT_EQ(next.lastSlot, 12);
    EXPECT_TRUE(next.script.IsTextRead(1));
    EXPECT_NE(next.chart.pages[0].blocks[1].flags & kChartReached, 0);
    // Writing back what was just read must give the same bytes, which also covers parts that have
    // no check of their own above.
    ASSERT_TRUE(core.SaveSystemData());
    EXPECT_EQ(ReadBytes(dir / u"save/common.dat"), stored);

    // A failed write leaves the file as it was.
    next.textSpeed = 0.1f;
    SetSaveFileWriter([](std::u16string_view, const std::vector<uint8_t>&) { return false; });
    EXPECT_FALSE(core.SaveSystemData());
    EXPECT_FALSE(core.SaveGame(1));   // the system data comes first
    SetSaveFileWriter(nullptr);
    EXPECT_EQ(ReadBytes(dir / u"save/common.dat"), stored);
}

// The museum's playlists lie between the window holds and the chart flags.
TEST_F(CoreSaveTest, PlaylistsPartHasItsPlaceInTheSystemData)
{
    // With no callbacks the part is left out altogether, which gives the file to compare with.
    core.writePlaylists = nullptr;
    core.readPlaylists = nullptr;
    ASSERT_TRUE(core.SaveSystemData());
    std::vector<uint8_t> without = ReadBytes(dir / u"save/common.dat");
    std::vector<uint8_t> read;
    core.writePlaylists = [](ByteWriter& out) {
        for (uint8_t b : {0xA1, 0xA2, 0xA3}) out.U8(b);
    };
    // Must take exactly the three bytes the writer put out, since the chart flags are read from
    // where it stops.
    core.readPlaylists = [&](ByteReader& in) { return in.Bytes(3, read); };
    ASSERT_TRUE(core.SaveSystemData());
    const std::vector<uint8_t> with = ReadBytes(dir / u"save/common.dat");
    // The chart part of the stage: int32 block count 2, then 2 + 1 flag bytes.
    const size_t chart = without.size() - 7;
    without.insert(without.begin() + ptrdiff_t(chart), {0xA1, 0xA2, 0xA3});
    EXPECT_EQ(with, without);
    ASSERT_TRUE(core.LoadSystemData());
    EXPECT_EQ(read, (std::vector<uint8_t>{0xA1, 0xA2, 0xA3}));
}

TEST_F(CoreSaveTest, QuickSaveAndLoadActionsRestoreTheScene)
{
    core.systemButtons.Insert(3, MakeSystemButton(3), 32);
    core.systemButtons.Insert(4, MakeSystemButton(4), 33);
    const std::vector<uint8_t> saved = GameState();
    core.QuickSaveAction();
    EXPECT_EQ(sounds, std::vector<std::u16string>{u"done"});
    ChangeGame();
    GetSystemParameter().gameState = 1;
    core.QuickLoadAction();
    EXPECT_EQ(GameState(), saved);
    EXPECT_EQ(sounds.size(), 2u);

    // A damaged quick slot: "cancel" and the game stays.
    const std::vector<uint8_t> quick = SlotBytes(-1);
    // 100 bytes are past the 32 of the digest, so the slot is recognised as this script's and then
    // found damaged.
    dir.Write(u"save/no-01", std::vector<uint8_t>(quick.begin(), quick.begin() + 100));
    ChangeGame();
    GetSystemParameter().gameState = 1;
    // Taken after the game state is set, so that it is exactly what the refused load has to leave
    // behind.
    const std::vector<uint8_t> changed = GameState();
    MessageBoxRecorder boxes;
    core.QuickLoadAction();
    EXPECT_EQ(sounds.back(), u"cancel");
    EXPECT_EQ(GameState(), changed);
}

} // namespace
