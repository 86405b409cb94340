/*
 * Checks how layer text becomes layer specs, which names the cache accepts, how jobs move through
 * a worker set and what a real build leaves on disk. The job tests swap the set's build function
 * for one that blocks on an event, so worker counts can be checked at a fixed moment; the build
 * tests run the real builder in a temporary game folder. Both are driven by repeated
 * QueueThumbnailJob calls, which start queued entries, settle finished ones and raise done at the
 * end. An entry goes from queued to running, then to done, or through failed to accounted. The
 * entries belong to the fixture, so they outlive the job set working on them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFixtures.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Sync.h"
#include "scene/ObjectManager.h"
#include "scene/ThumbnailBuilder.h"
#include "support/TestSupport.h"

namespace {

std::string Show(std::u16string_view s) { return testing::PrintToString(std::u16string(s)); }

TEST(ThumbnailLayerSpecs, ParsedByKind)
{
    ThumbnailEntry entry;
    // The order matches the want table row by row. "bu0101,120,40" gives name bu0101 at 120, 40,
    // while a missing coordinate stays 0, as y does for "bu12, -5". "ev03c02" is a cut-in (11)
    // because digits follow the 'c'; "evc" has none and stays 2.
    for (const char16_t* text : {u"bg01", u"ev02", u"ev03c02", u"bu0101,120,40", u"BUab", u"bu12, -5", u"fx:c", u"fx:x",
                                 u"c12", u"evc", u"fx:C", u"EV04C03"})
        AddThumbnailLayer(entry, text);
    const std::vector<ThumbnailLayerSpec> want = {
        {u"bg01", 1, 0, 0},  {u"ev02", 2, 0, 0}, {u"ev03c02", 11, 0, 0}, {u"bu0101", 3, 120, 40}, {u"BUab", 3, 0, 0},
        {u"bu12", 3, -5, 0}, {u"fx", 11, 0, 0},  {u"fx", 2, 0, 0},       {u"c12", 11, 0, 0},      {u"evc", 2, 0, 0},
        // After ':' either case marks a cut-in; before trailing digits only a small 'c'.
        {u"fx", 11, 0, 0},   {u"EV04C03", 2, 0, 0},
    };
    ASSERT_EQ(entry.layers.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(entry.layers[i].name, want[i].name) << i;
        EXPECT_EQ(entry.layers[i].type, want[i].type) << i;
        EXPECT_EQ(entry.layers[i].x, want[i].x) << i;
        EXPECT_EQ(entry.layers[i].y, want[i].y) << i;
    }
    // A bust-up first stays a bust-up.
    ThumbnailEntry only;
    AddThumbnailLayer(only, u"bu0000");
    EXPECT_EQ(only.layers[0].type, 3);
}

TEST(ThumbnailLayerSpecs, ListTextWithQuotedItems)
{
    ThumbnailEntry entry;
    EXPECT_FALSE(AddThumbnailLayersFromText(entry, u""));
    // Commas inside quotes belong to the item, so the second item keeps its position 120, 40
    // instead of splitting into three layers. The last quote is never closed, and the rest of the
    // text still counts as an item.
    ASSERT_TRUE(AddThumbnailLayersFromText(entry, u"bg01,\"bu0101,120,40\",ev02c01,\"open"));
    std::vector<std::u16string> names;
    for (const auto& s : entry.layers) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"bg01", u"bu0101", u"ev02c01", u"open"}));
    EXPECT_EQ(entry.layers[1].x, 120);
    EXPECT_EQ(entry.layers[1].y, 40);
}

TEST(ThumbnailCacheNames, DataNamesStayInTheCacheFolder)
{
    for (const char16_t* bad : {u"", u"../x", u"..", u"a/b", u"a\\b", u"/etc/passwd", u"C:x", u"x..y"})
        EXPECT_FALSE(IsSafeCacheName(bad)) << Show(bad);
    for (const char16_t* good : {u"thumb01", u"chart_thumb1_2", u"a.b"}) EXPECT_TRUE(IsSafeCacheName(good)) << Show(good);
}

// Workers that wait for the test to let them go, counting how many run at once.
struct LatchedBuild {
    // Set once per test and expected to stay set: with six jobs, two workers start only after the
    // release and must pass straight through.
    platform::Event release{true, false};
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> started{0};

    ThumbnailJobSet::BuildFunction Function()
    {
        return [this](ThumbnailEntry& entry) {
            const int now = running.fetch_add(1) + 1;
            int seen = most.load();
            // Raises the recorded maximum without a lock. A failed exchange reloads seen, so the
            // loop ends either when this thread has stored its count or when another has stored
            // one at least as high.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            started.fetch_add(1);
            release.Wait();
            running.fetch_sub(1);
            return entry.key % 3 != 2;   // every third fails
        };
    }
};

// Polls until the set is done (or a generous number of polls passed).
void PollUntilDone(ThumbnailJobSet& set, LatchedBuild* latch = nullptr)
{
    uint8_t done = 0;
    // The limit turns a set that never finishes into a failed expectation on done instead of a
    // hang.
    for (int i = 0; i < 20000 && !done; ++i) {
        QueueThumbnailJob(set, nullptr, nullptr, done);
        if (latch) {
            EXPECT_LE(latch->running.load(), ThumbnailJobSet::kWorkers);
        }
        platform::SleepMilliseconds(1);
    }
    EXPECT_EQ(done, 1);
}

int CountState(const std::deque<ThumbnailEntry>& jobs, int32_t state)
{
    int n = 0;
    for (const auto& e : jobs) n += e.state.load() == state;
    return n;
}

// Queued entries keyed by their index, and the latch their workers wait on.
class ThumbnailJobs : public ::testing::Test {
protected:
    void Queue(size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            // A deque leaves existing entries where they are when it grows, so references to them
            // stay valid.
            ThumbnailEntry& e = jobs.emplace_back();
            e.key = int32_t(i);
            e.state = kThumbnailQueued;
        }
    }
    // Declared before jobs and therefore destroyed after them, so the event and counters outlast
    // the entries whose workers use them.
    LatchedBuild latch;
    std::deque<ThumbnailEntry> jobs;
};

TEST_F(ThumbnailJobs, AtMostFourWorkersAndEveryResultKept)
{
    Queue(6);
    ThumbnailJobSet set;
    set.build = latch.Function();
    set.SetJobs(&jobs);
    uint8_t done = 0;
    std::vector<size_t> progress;
    auto record = [](void* context, size_t index) { static_cast<std::vector<size_t>*>(context)->push_back(index); };
    // The poll that fills the four slots returns false, the five that find them all taken return
    // true, and the poll after everything is settled returns false again.
    EXPECT_FALSE(QueueThumbnailJob(set, &progress, record, done));
    EXPECT_EQ(CountState(jobs, kThumbnailRunning), 4);
    EXPECT_EQ(CountState(jobs, kThumbnailQueued), 2);
    EXPECT_EQ(set.semaphore.Count(), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(QueueThumbnailJob(set, &progress, record, done));
        EXPECT_EQ(CountState(jobs, kThumbnailRunning), 4);
        EXPECT_EQ(done, 0);
    }
    // Twenty fits four running entries on each of the five repeat polls, with none reported by the
    // poll that started them.
    EXPECT_EQ(progress.size(), 20u);
    while (latch.started.load() < 4) platform::SleepMilliseconds(1);
    // An entry is marked running before its worker has surely entered the build function, hence
    // the wait on started. That counter is raised after running, so with the latch closed, 4
    // started means exactly 4 running.
    EXPECT_EQ(latch.running.load(), 4);
    // Has to come before polling: workers held at the latch would keep done at 0 until the polls
    // ran out.
    latch.release.Set();
    PollUntilDone(set, &latch);
    EXPECT_LE(latch.most.load(), 4);
    EXPECT_EQ(latch.started.load(), 6);
    // Keys 2 and 5 failed: never reported as done.
    for (const auto& e : jobs) EXPECT_EQ(e.state.load(), e.key % 3 == 2 ? kThumbnailAccounted : kThumbnailDone) << e.key;
    // Failed jobs give their slots back too; otherwise the count would end at 2.
    EXPECT_EQ(set.semaphore.Count(), 4);
    EXPECT_EQ(set.held, 0);
    EXPECT_FALSE(QueueThumbnailJob(set, nullptr, nullptr, done));
    EXPECT_EQ(done, 1);
}

TEST_F(ThumbnailJobs, WaitingGivesEverySlotBack)
{
    Queue(2);
    ThumbnailJobSet set;
    set.build = latch.Function();
    set.SetJobs(&jobs);
    uint8_t done = 0;
    QueueThumbnailJob(set, nullptr, nullptr, done);
    EXPECT_EQ(set.semaphore.Count(), 2);
    // The latch must open before the wait, which would otherwise block on workers that cannot
    // finish.
    latch.release.Set();
    WaitThumbnailJobs(set);
    EXPECT_EQ(set.semaphore.Count(), 4);
    // Later polls settle nothing twice.
    QueueThumbnailJob(set, nullptr, nullptr, done);
    QueueThumbnailJob(set, nullptr, nullptr, done);
    EXPECT_EQ(set.semaphore.Count(), 4);
    EXPECT_EQ(done, 1);
}

TEST_F(ThumbnailJobs, ReleasingTheSetWaitsForItsWorkers)
{
    Queue(3);
    {
        ThumbnailJobSet set;
        // The sleep keeps the workers busy while the scope below closes. If destroying the set did
        // not wait for them, started would most likely still be under 3 at the checks.
        set.build = [this](ThumbnailEntry& entry) {
            platform::SleepMilliseconds(20);
            return latch.Function()(entry);
        };
        latch.release.Set();
        set.SetJobs(&jobs);
        uint8_t done = 0;
        QueueThumbnailJob(set, nullptr, nullptr, done);
    }
    EXPECT_EQ(latch.started.load(), 3);
    EXPECT_EQ(latch.running.load(), 0);
}

// A game folder with a 64 x 48 background and the screen at that size.
class ThumbnailBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        SetGraphicsScreenSize(64, 48);
        std::vector<uint8_t> pixels;
        // Bytes are stored blue, green, red, alpha: 40, 80, 120, 255 is 28, 50, 78, FF in hex and
        // reads back as 0xFF785028.
        for (int i = 0; i < 64 * 48; ++i) pixels.insert(pixels.end(), {40, 80, 120, 255});
        bg = game.Write(u"graphics/bg01.vks", GraphicsFixture(64, 48, 0, 0, 0, pixels).Build());
        // Lookups are read-only once the workers run.
        UDIB warm;
        ASSERT_TRUE(LoadImageByName(u"bg01", warm));
        // The thumbnail size agrees with the ratio: 64 x 0.25 = 16 and 48 x 0.25 = 12.
        geometry = ThumbnailGeometry{64, 48, 0.25f, 16, 12};
    }
    void TearDown() override
    {
        Reset();
        SetGraphicsScreenSize(800, 600);
    }
    static void Reset()
    {
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
    }
    // A fresh list with one queued entry.
    ThumbnailEntry& Add(const char16_t* name, std::vector<const char16_t*> layers)
    {
        // Destroys the previous entry, so a reference from an earlier Add must not be used after
        // the next one.
        list.clear();
        ThumbnailEntry& e = list.emplace_back();
        e.name = name;
        // Points at the fixture's own geometry, so a ratio changed after Add still reaches the
        // build.
        e.geometry = &geometry;
        e.state = kThumbnailQueued;
        for (const char16_t* l : layers) AddThumbnailLayer(e, l);
        return e;
    }
    // The list through a job set on the real builder; the entry's final state.
    int32_t Run()
    {
        ThumbnailJobSet set;
        set.SetJobs(&list);
        PollUntilDone(set);
        return list.back().state.load();
    }

    TempDir game;
    // Destroyed before game, so the working directory is let go before its folder is removed.
    ScopedCurrentDir cwd{game.path()};
    std::u16string bg;
    ThumbnailGeometry geometry;
    std::deque<ThumbnailEntry> list;
};

TEST_F(ThumbnailBuildTest, ComposedOnceThenReadFromTheCache)
{
    ThumbnailEntry& first = Add(u"scene_thumb01", {u"bg01"});
    ASSERT_EQ(Run(), kThumbnailDone);
    ASSERT_EQ(first.image.Width(), 16);
    ASSERT_EQ(first.image.Height(), 12);
    EXPECT_EQ(*first.image.PixelAt(3, 3), 0xFF785028u);
    EXPECT_TRUE(platform::FileExists(game / u"cache/scene_thumb01"));
    for (const auto& item : platform::ListDirectory(game / u"cache")) EXPECT_EQ(item.name, u"scene_thumb01");

    // Without the picture only the cache can give it.
    ASSERT_TRUE(platform::RemoveFile(bg));
    // Drops what the manager remembers of bg01. The failed load below proves the picture is really
    // gone, so the second thumbnail can only come from the cache file.
    ProcessWide<CResourceManager>::Reset();
    UDIB warm;
    EXPECT_FALSE(LoadImageByName(u"bg01", warm));
    ThumbnailEntry& second = Add(u"scene_thumb01", {u"bg01"});
    ASSERT_EQ(Run(), kThumbnailDone);
    EXPECT_EQ(*second.image.PixelAt(3, 3), 0xFF785028u);
}

TEST_F(ThumbnailBuildTest, AnExistingImageNeedsNoComposition)
{
    ThumbnailEntry& e = Add(u"bg01", {});
    // With no layers and a zero ratio a composition could not succeed, so a done state means the
    // image was loaded by name. Its width stays 64, not 16, and nothing is written to the cache.
    geometry.ratio = 0.0f;
    ASSERT_EQ(Run(), kThumbnailDone);
    EXPECT_EQ(e.image.Width(), 64);
    EXPECT_FALSE(platform::FileExists(game / u"cache/bg01"));
}

TEST_F(ThumbnailBuildTest, FailuresEndAccounted)
{
    const struct {
        const char* what;
        const char16_t* name;
        std::vector<const char16_t*> layers;
        float ratio;
    } cases[] = {
        {"ratio too small", u"t_small", {u"bg01"}, 0.01f},
        {"no layers", u"t_empty", {}, 0.25f},
        {"name leaves the cache folder", u"../escaped", {u"bg01"}, 0.25f},
    };
    for (const auto& c : cases) {
        geometry.ratio = c.ratio;
        Add(c.name, c.layers);
        EXPECT_EQ(Run(), kThumbnailAccounted) << c.what;
    }
    // This is where cache/../escaped would end up.
    EXPECT_FALSE(platform::FileExists(game / u"escaped"));
}

TEST_F(ThumbnailBuildTest, FailedBuildIsSeenAsFourThenGivenBack)
{
    geometry.ratio = 0.01f;
    Add(u"t_small", {u"bg01"});
    std::deque<ThumbnailEntry>& jobs = list;
    ThumbnailJobSet set;
    set.SetJobs(&jobs);
    uint8_t done = 0;
    QueueThumbnailJob(set, nullptr, nullptr, done);
    // Joining makes the outcome certain before the next poll. That poll leaves the entry failed
    // with its slot still taken (3 free); only the one after it accounts for the entry and returns
    // the slot (4 free).
    jobs[0].worker.Join();
    QueueThumbnailJob(set, nullptr, nullptr, done);
    EXPECT_EQ(jobs[0].state.load(), kThumbnailFailed);
    EXPECT_EQ(set.semaphore.Count(), 3);
    QueueThumbnailJob(set, nullptr, nullptr, done);
    EXPECT_EQ(jobs[0].state.load(), kThumbnailAccounted);
    EXPECT_EQ(set.semaphore.Count(), 4);
}

} // namespace
