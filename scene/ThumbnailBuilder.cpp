/*
 * Turns layer texts into thumbnails on worker threads and settles them from a poll. Entries gain
 * their layers through the AddThumbnail functions; QueueThumbnailJob then takes a semaphore slot,
 * starts a worker running the set's build function or BuildThumbnail, and in a later poll joins it
 * and turns its result into the entry's state. A success gives its slot back in that same poll, a
 * failure one poll later. The entries must stay in place while workers run, since the workers hold
 * references to them; WaitThumbnailJobs ends that period.
 */
#include "scene/ThumbnailBuilder.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "core/SystemParameter.h"
#include "platform/FileSystem.h"
#include "scene/ObjectManager.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number at the start of the text (an optional sign, then digits;
// 0 when there are none), as the C library reads one.
int32_t LeadingDecimal(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int64_t value = 0;
    // Clamping at each digit keeps the 64-bit value from overflowing on long input; -99999999999
    // gives -2147483647.
    for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
    return int32_t(negative ? -value : value);
}

// A name that ends in digits with a small 'c' before them ("ev01c02").
bool EndsInCutinNumber(std::u16string_view text)
{
    size_t i = text.size();
    while (i > 0 && IsDigit(text[i - 1])) --i;
    // For ev01c02 the scan stops at 5 and finds the c at 4; a text of digits alone stops at 0 and
    // is refused.
    return i < text.size() && i > 0 && text[i - 1] == u'c';
}

// A file name made unique per call, beside the final one.
std::u16string TemporaryName(const std::u16string& path)
{
    static std::atomic<uint32_t> counter{0};
    return path + FormatText(u".%u.tmp", counter.fetch_add(1));
}

// The reduced pixels (rows bottom-up, rw x rh) into the entry's image, top
// rows aligned, as much as both hold.
void CopyReduced(const std::vector<uint8_t>& pixels, int32_t rw, int32_t rh, UDIB& image)
{
    // The smaller size bounds both buffers, while the source stride stays rw. With rh 90, target
    // row 0 reads source row 89.
    const int32_t w = std::min(rw, image.Width()), h = std::min(rh, image.Height());
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(image.PixelRow(y), pixels.data() + size_t(rh - 1 - y) * size_t(rw) * 4, size_t(w) * 4);
}

bool SaveCacheFile(const UDIB& image, const std::u16string& path)
{
    // Written under another name first, so a failed save leaves no partial picture at the path
    // later runs load from.
    const std::u16string temporary = TemporaryName(path);
    if (SaveGraphicsFile(image, temporary) && platform::RenameFile(temporary, path)) return true;
    platform::RemoveFile(temporary);
    LogWrite(1, u"BuildThumbnail : cacheファイルが書き込めません : %s\n", path);
    return false;
}

} // namespace

void AddThumbnailLayer(ThumbnailEntry& entry, std::u16string_view text)
{
    ThumbnailLayerSpec spec;
    // The bu prefix is tested first, so such a text becomes a bust-up even as the entry's first
    // layer. bu01,120,-30 gives name bu01, x 120 and y -30, the number reader stopping at the
    // comma.
    const bool bustup = text.size() >= 2 && (text[0] == u'b' || text[0] == u'B') && (text[1] == u'u' || text[1] == u'U');
    if (bustup) {
        spec.type = kLayerBustup;
        const size_t comma = text.find(u',');
        spec.name = std::u16string(text.substr(0, comma));
        if (comma != std::u16string_view::npos) {
            const std::u16string_view rest = text.substr(comma + 1);
            spec.x = LeadingDecimal(rest);
            const size_t second = rest.find(u',');
            if (second != std::u16string_view::npos) spec.y = LeadingDecimal(rest.substr(second + 1));
        }
    } else if (!entry.layers.empty()) {
        spec.type = kLayerParts;
        const size_t colon = text.find(u':');
        if (colon != std::u16string_view::npos) {
            // The part after the colon just picks the type and is dropped from the name: ev01:c02
            // becomes a cut-in named ev01.
            if (colon + 1 < text.size() && (text[colon + 1] == u'c' || text[colon + 1] == u'C')) spec.type = kLayerCutin;
            spec.name = std::u16string(text.substr(0, colon));
        } else {
            if (EndsInCutinNumber(text)) spec.type = kLayerCutin;
            spec.name = std::u16string(text);
        }
    } else {
        spec.type = kLayerBase;
        spec.name = std::u16string(text);
    }
    entry.layers.push_back(std::move(spec));
}

void AddThumbnailLayersFromIds(const std::vector<int32_t>& ids, ThumbnailEntry& entry)
{
    const CCGGallery& gallery = GetSystemParameter().gallery;
    for (int32_t id : ids)
        if (const char16_t* name = gallery.NameText(id)) AddThumbnailLayer(entry, name);
}

bool AddThumbnailLayersFromText(ThumbnailEntry& entry, std::u16string_view text)
{
    if (text.empty()) return false;
    size_t i = 0;
    // Running to i equal to the size gives a trailing comma one last, empty item; size + 1 is the
    // end mark.
    while (i <= text.size()) {
        size_t next;
        std::u16string_view item;
        if (i < text.size() && text[i] == u'"') {
            const size_t close = text.find(u'"', i + 1);
            // An unclosed quote takes the rest of the text. Quotes let a bust-up keep its commas:
            // ev01,"bu01,120,-30" gives two layers.
            item = text.substr(i + 1, close == std::u16string_view::npos ? std::u16string_view::npos : close - i - 1);
            const size_t comma = close == std::u16string_view::npos ? close : text.find(u',', close + 1);
            next = comma == std::u16string_view::npos ? text.size() + 1 : comma + 1;
        } else {
            const size_t comma = text.find(u',', i);
            item = text.substr(i, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - i);
            next = comma == std::u16string_view::npos ? text.size() + 1 : comma + 1;
        }
        if (!item.empty()) AddThumbnailLayer(entry, item);
        i = next;
    }
    return true;
}

bool AddThumbnailLayersFromList(ThumbnailEntry& entry, int32_t a, int32_t b)
{
    const CThumbnail& list = GetSystemParameter().thumbnails;
    int32_t count = 0;
    const int32_t first = list.ItemRange(a, b, count);
    std::u16string text;
    if (first < 0 || count <= 0 || list.GetEntry(first, nullptr, &text, nullptr) < 0) return false;
    return AddThumbnailLayersFromText(entry, text);
}

bool IsSafeCacheName(std::u16string_view name)
{
    if (name.empty()) return false;
    if (name.find_first_of(u"/\\:") != std::u16string_view::npos) return false;
    if (name.find(u"..") != std::u16string_view::npos) return false;
    return true;
}

bool ComposeThumbnailLayers(UDIB& target, const ThumbnailEntry& entry)
{
    if (entry.layers.empty()) return false;
    CVKXXObjectManagerBasic manager;
    manager.SetFlags(kDrawOffscreen);
    bool first = true;
    for (const ThumbnailLayerSpec& spec : entry.layers) {
        // The first layer goes to 0,0 whatever position its text gave.
        manager.CreateLayer(spec.type, spec.name.c_str(), first ? 0 : spec.x, first ? 0 : spec.y, 0);
        first = false;
    }
    manager.DrawNodeTree(manager.TopSentinel(), target, 0, 0, manager.Flags());
    return true;
}

bool BuildThumbnail(ThumbnailEntry& entry)
{
    // Tried before the name check, which concerns cache names alone, so a name with separators can
    // still load here.
    if (LoadImageByName(entry.name.c_str(), entry.image)) return true;
    if (!IsSafeCacheName(entry.name)) {
        LogWrite(1, u"BuildThumbnail : 使用できないcache名です : %s\n", entry.name);
        return false;
    }
    std::u16string path;
    if (!GetSystemParameter().EnsureCacheFolder(path, entry.name)) return false;
    if (entry.image.LoadFile(path)) return true;

    const ThumbnailGeometry* g = entry.geometry;
    // The negated comparison refuses a NaN ratio too.
    if (!g || !(g->ratio > 0.01f)) return false;
    UDIB full;
    if (!entry.image.CreateFilled(g->reducedWidth, g->reducedHeight, 0) ||
        !full.CreateFilled(g->fullWidth, g->fullHeight, 0))
        return false;
    if (!ComposeThumbnailLayers(full, entry)) return false;
    std::vector<uint8_t> pixels;
    if (!MakeReducedImage(full, g->ratio, pixels)) return false;
    const Size screen = GetGraphicsScreenSize();
    const int32_t rw = int32_t(g->ratio * float(screen.cx)), rh = int32_t(g->ratio * float(screen.cy));
    // CopyReduced relies on rw and rh, so the buffer must match them exactly: ratio 0.25 on a 1280
    // x 720 screen needs 320 x 180 x 4 = 230400 bytes.
    if (pixels.size() != size_t(rw) * size_t(rh) * 4) return false;
    CopyReduced(pixels, rw, rh, entry.image);
    return SaveCacheFile(entry.image, path);
}

bool StartThumbnailThread(ThumbnailEntry& entry, const ThumbnailJobSet::BuildFunction& build)
{
    if (entry.worker.IsRunning()) return false;
    entry.result.store(kThumbnailFailed);
    // The entry is captured by reference and must outlive the worker; the build function is
    // copied, so replacing the set's own does not affect a running worker.
    return entry.worker.Start([&entry, build] {
        const bool ok = build ? build(entry) : BuildThumbnail(entry);
        entry.result.store(ok ? kThumbnailDone : kThumbnailFailed);
    });
}

namespace {
std::atomic<bool> g_deterministic{false};
}

void SetDeterministicThumbnails(bool on) { g_deterministic.store(on); }

bool QueueThumbnailJob(ThumbnailJobSet& set, void* context, ThumbnailProgress progress, uint8_t& done)
{
    const bool wait = g_deterministic.load();
    // Once set, done stops the walk until SetJobs clears it.
    if (!set.jobs || set.jobs->empty() || set.done) {
        set.done = 1;
        done = 1;
        return false;
    }
    bool active = false;
    bool finished = true;
    size_t index = 0;
    for (ThumbnailEntry& entry : *set.jobs) {
        const size_t i = index++;
        switch (entry.state.load()) {
        case kThumbnailQueued:
            finished = false;
            if (set.semaphore.TryAcquire()) {
                ++set.held;
                entry.state.store(kThumbnailRunning);
                // If the start fails, the state stays running with a failed result, so the next
                // poll settles it through the same path as an ended worker.
                if (!StartThumbnailThread(entry, set.build)) entry.result.store(kThumbnailFailed);
            }
            break;
        case kThumbnailRunning:
            active = true;
            if (wait) entry.worker.Join();
            if (!entry.worker.IsRunning()) {
                // The worker ended: its own result decides the state.
                entry.worker.Join();
                if (entry.result.load() == kThumbnailDone) {
                    entry.state.store(kThumbnailDone);
                    if (set.semaphore.Release()) --set.held;
                } else {
                    entry.state.store(kThumbnailFailed);
                    // Keeps the polls coming, as the next one has to give the slot back in the
                    // failed case.
                    finished = false;
                }
            } else {
                finished = false;
            }
            if (progress) progress(context, i);
            break;
        case kThumbnailFailed:
            entry.state.store(kThumbnailAccounted);
            if (set.semaphore.Release()) --set.held;
            break;
        case kThumbnailDone:
        case kThumbnailAccounted:
            break;
        // An entry still in the none state keeps the set unfinished.
        default:
            finished = false;
            break;
        }
    }
    if (finished) set.done = 1;
    done = set.done;
    return active;
}

void WaitThumbnailJobs(ThumbnailJobSet& set)
{
    // Settled here, so that no later poll gives a slot back twice.
    if (set.jobs)
        for (ThumbnailEntry& entry : *set.jobs) {
            entry.worker.Join();
            const int32_t state = entry.state.load();
            // Failures skip straight to accounted because the loop below returns the slots in
            // bulk; queued entries stay queued and can start in a later poll.
            if (state == kThumbnailRunning)
                entry.state.store(entry.result.load() == kThumbnailDone ? kThumbnailDone : kThumbnailAccounted);
            else if (state == kThumbnailFailed)
                entry.state.store(kThumbnailAccounted);
        }
    while (set.held > 0 && set.semaphore.Release()) --set.held;
    set.held = 0;
}

// Walks the list through jobs, so the list must still exist when the set is destroyed, or be
// detached before with SetJobs(nullptr).
ThumbnailJobSet::~ThumbnailJobSet() { WaitThumbnailJobs(*this); }

void ThumbnailJobSet::SetJobs(std::deque<ThumbnailEntry>* list)
{
    // Must come before jobs changes, because the wait walks the old list, which therefore has to
    // exist until this call returns.
    WaitThumbnailJobs(*this);
    jobs = list;
    done = 0;
}
