#pragma once
// Scene thumbnails for the museum, the status chart page and the scene
// editor. A thumbnail is an existing image, a picture cached under "cache/"
// by an earlier run, or composed from a list of layers with a temporary
// layer manager (off-screen flags), reduced and written to the cache.
//
// Composition runs on worker threads, at most four at a time: each owner
// keeps a job set whose semaphore (count 4) admits the workers. The GUI
// thread polls the set once a frame without blocking (QueueThumbnailJob)
// and waits for every worker before it rebuilds its requests or goes away
// (WaitThumbnailJobs; the job set's destructor does it too).
//
// Threads: a worker writes only its own entry's image and result; the GUI
// thread reads the image only once the poll has moved the state to done,
// after the worker ended. The state is the one field both sides read.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DIB.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

// The owner's thumbnail sizes.
struct ThumbnailGeometry {
    int32_t fullWidth = 0;
    int32_t fullHeight = 0;
    float ratio = 0.0f;
    int32_t reducedWidth = 0;
    int32_t reducedHeight = 0;
};

// One layer of a composed thumbnail.
struct ThumbnailLayerSpec {
    std::u16string name;
    int32_t type = 0;   // layer type: 1 base image, 2 image, 3 bust-up, 11 cut-in
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const ThumbnailLayerSpec&, const ThumbnailLayerSpec&) = default;
};

enum ThumbnailState : int32_t {
    kThumbnailAccounted = -1,   // failed, its slot given back
    kThumbnailNone = 0,
    kThumbnailQueued = 1,
    kThumbnailRunning = 2,
    kThumbnailDone = 3,
    kThumbnailFailed = 4,       // failed, its slot not yet given back
};

struct ThumbnailEntry {
    std::u16string name;
    std::vector<ThumbnailLayerSpec> layers;
    const ThumbnailGeometry* geometry = nullptr;   // the owner's, not owned
    UDIB image;
    std::atomic<int32_t> state{kThumbnailNone};
    // The worker's own outcome (done or failed), read by the poll once the
    // worker has ended.
    std::atomic<int32_t> result{kThumbnailFailed};
    platform::Thread worker;
    int32_t key = 0;
};

// An owner's jobs: the semaphore that admits workers, the current entry
// list and the all-done flag.
class ThumbnailJobSet {
public:
    static constexpr int32_t kWorkers = 4;
    using BuildFunction = std::function<bool(ThumbnailEntry&)>;

    ThumbnailJobSet() = default;
    ~ThumbnailJobSet();
    ThumbnailJobSet(const ThumbnailJobSet&) = delete;
    ThumbnailJobSet& operator=(const ThumbnailJobSet&) = delete;

    // A new list (or none): waits for the workers of the old one first.
    void SetJobs(std::deque<ThumbnailEntry>* list);

    platform::Semaphore semaphore{kWorkers, kWorkers};
    std::deque<ThumbnailEntry>* jobs = nullptr;
    uint8_t done = 0;
    // Slots taken and not yet given back.
    int32_t held = 0;
    // What a worker runs (unset: BuildThumbnail).
    BuildFunction build;
};

using ThumbnailProgress = void (*)(void* context, size_t index);

// Parses one layer specification and appends it to the entry.
void AddThumbnailLayer(ThumbnailEntry& entry, std::u16string_view text);
// The CG gallery's names of the ids, each as a layer.
void AddThumbnailLayersFromIds(const std::vector<int32_t>& ids, ThumbnailEntry& entry);
// A comma-separated list; an item that begins with '"' runs to the next '"'.
// False when the text is empty.
bool AddThumbnailLayersFromText(ThumbnailEntry& entry, std::u16string_view text);
// The scene list's layer text of item b of group a (its first thumbnail name).
bool AddThumbnailLayersFromList(ThumbnailEntry& entry, int32_t a, int32_t b);

// One poll step, never blocking: queued entries start while slots are free,
// ended workers are settled and their slots given back. True when a worker
// ran or finished in this step; done receives the all-done flag.
bool QueueThumbnailJob(ThumbnailJobSet& set, void* context, ThumbnailProgress progress, uint8_t& done);
// Replays: a running worker is waited for in the poll after it started, so a
// thumbnail shows at the same frame however fast the machine is.
void SetDeterministicThumbnails(bool on);
// Waits for every worker and gives every held slot back.
void WaitThumbnailJobs(ThumbnailJobSet& set);

bool StartThumbnailThread(ThumbnailEntry& entry, const ThumbnailJobSet::BuildFunction& build);
// On the worker: the image by name, the cache file, or a composition that is
// reduced and cached. False when none of them gives a picture.
bool BuildThumbnail(ThumbnailEntry& entry);
bool ComposeThumbnailLayers(UDIB& target, const ThumbnailEntry& entry);
// A cache file name from data: false for an empty name, one holding a
// separator or "..", or an absolute path.
bool IsSafeCacheName(std::u16string_view name);
