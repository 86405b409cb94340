/*
 * Lists a slot file or the system data file as text by walking its bytes in stored order. A Walker
 * reads a field per call and prints it, so the sequence of calls in each Show function is itself
 * the file layout; moving a call shifts the fields after it. The first failure is kept in the
 * Walker and silences later output, which lets the code run on without testing each read. Finish
 * turns that state into the result, the message and the offset.
 */
#include "tools/lib/SaveFile.h"

#include <cstdio>
#include <cstring>

#include "base/ByteStream.h"
#include "core/SaveSlot.h"
#include "platform/Text.h"

namespace {

// Walks the bytes part by part, listing each field; the first read that does
// not fit stops the walk.
class Walker {
public:
    // Keeps a reference to listing and appends to it, so the string has to outlive the Walker and
    // is not cleared first.
    Walker(const std::vector<uint8_t>& bytes, std::string& listing) : in_(bytes), listing_(listing) {}

    bool Failed() const { return failed_; }
    size_t FailedAt() const { return failedAt_; }
    const std::string& Reason() const { return reason_; }
    size_t Remaining() const { return in_.Remaining(); }
    ByteReader& Reader() { return in_; }

    void Begin(const char* part)
    {
        partName_ = part;
        partStart_ = in_.Position();
        Line("[%s] at %zu\n", part, partStart_);
    }
    void End()
    {
        // After a failure the position no longer marks the end of the part, so no size is printed.
        if (!failed_) Line("  (%s: %zu bytes)\n", partName_.c_str(), in_.Position() - partStart_);
    }

    int32_t I32(const char* name)
    {
        // The read comes before the check, so after a failure the return value has no meaning;
        // loops driven by such a value also test Failed().
        int32_t v = 0;
        if (Check(in_.I32(v), name)) Line("  %s = %d\n", name, v);
        return v;
    }
    uint32_t Hex(const char* name)
    {
        uint32_t v = 0;
        if (Check(in_.U32(v), name)) Line("  %s = 0x%08x\n", name, v);
        return v;
    }
    uint8_t U8(const char* name)
    {
        uint8_t v = 0;
        if (Check(in_.U8(v), name)) Line("  %s = %u\n", name, unsigned(v));
        return v;
    }
    float F32(const char* name)
    {
        float v = 0;
        if (Check(in_.F32(v), name)) Line("  %s = %g\n", name, double(v));
        return v;
    }
    void Skip(const char* name, size_t n)
    {
        if (Check(in_.Skip(n), name)) Line("  %s: %zu bytes\n", name, n);
    }
    // int32 count, then count items of itemSize bytes.
    int32_t Counted(const char* name, size_t itemSize)
    {
        int32_t n = 0;
        // Returns 0 when the count itself is refused. Otherwise the item bytes are stepped over
        // and only their number is listed: 3 items of 24 bytes print as 3 x 24.
        if (!Check(in_.Count(n, itemSize), name)) return 0;
        Check(in_.Skip(size_t(n) * itemSize), name);
        if (!failed_) Line("  %s: %d x %zu bytes\n", name, n, itemSize);
        return n;
    }
    std::u16string Units(const char* name)
    {
        // The count is in UTF-16 units, 2 bytes each, not in bytes: a text of 5 units takes 4 + 10
        // bytes.
        int32_t n = 0;
        std::u16string text;
        if (Check(in_.Count(n, 2), name) && Check(in_.Units(size_t(n), text), name))
            Line("  %s = \"%s\"\n", name, Utf8FromWide(text).c_str());
        return text;
    }
    bool Fail(const char* why)
    {
        if (!failed_) {
            failed_ = true;
            failedAt_ = in_.Position();
            reason_ = why;
        }
        return false;
    }
    template <class... Args>
    void Line(const char* format, Args... args)
    {
        if (failed_) return;
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format, args...);
        listing_ += buffer;
    }

private:
    bool Check(bool ok, const char* name)
    {
        if (failed_) return false;
        if (!ok) {
            failed_ = true;
            failedAt_ = in_.Position();
            reason_ = std::string(name) + " does not fit";
        }
        return ok;
    }

    ByteReader in_;
    std::string& listing_;
    bool failed_ = false;
    size_t failedAt_ = 0;
    std::string reason_;
    std::string partName_;
    size_t partStart_ = 0;
};

void WearLists(Walker& w, const char* name)
{
    const int32_t lists = w.I32(name);
    if (lists < 0) w.Fail("a negative count");
    // Each list is a count and that many bytes. Testing Failed() here stops a huge false count at
    // the first list that does not fit.
    for (int32_t i = 0; i < lists && !w.Failed(); ++i) w.Counted("  list", 1);
}

void Tables(Walker& w)
{
    const int32_t tables = w.I32("tables");
    for (int32_t t = 0; t < tables && !w.Failed(); ++t) {
        const int32_t rows = w.I32("  rows");
        const int32_t cells = w.I32("  cells");
        // The signs are tested first because a negative count cast to size_t becomes huge. Fits
        // comes before the multiplication by 8 below, which could overflow for large counts; 3
        // rows of 4 cells take 96 bytes.
        if (rows < 0 || cells < 0 || !w.Reader().Fits(size_t(rows) * size_t(cells), 8)) {
            w.Fail("table cells do not fit");
            return;
        }
        w.Skip("  values", size_t(rows) * size_t(cells) * 8);
    }
}

bool Finish(Walker& w, std::string& error, size_t& badOffset)
{
    if (!w.Failed() && w.Remaining() != 0) {
        w.Fail("bytes after the last part");
    }
    if (!w.Failed()) return true;
    badOffset = w.FailedAt();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "byte %zu: ", badOffset);
    error = buffer + w.Reason();
    return false;
}

} // namespace

bool ShowSlotFile(const std::vector<uint8_t>& bytes, const SaveLayout& layout, std::string& listing, std::string& error,
                  size_t& badOffset)
{
    Walker w(bytes, listing);
    w.Begin("head");
    // A second reader over the same bytes, so that a failed head read leaves the Walker at offset
    // 0 for the field-by-field walk.
    ByteReader head(bytes);
    SaveSlotHead h;
    std::string why;
    if (!ReadSaveSlotHead(head, h, &why)) {
        // Walk again field by field to find the byte.
        w.Skip("script digest", kScriptDigestSize);
        const int32_t size = w.I32("size");
        // Has to come before the thumbnail length is computed: a size of 500 would give -92, which
        // as size_t is enormous.
        if (!w.Failed() && size < kSlotInfoSize) w.Fail("the size field is below 592");
        if (!w.Failed()) w.Skip("thumbnail", size_t(size - kSlotInfoSize));
        if (!w.Failed()) w.Fail("the summary is cut short");
        return Finish(w, error, badOffset);
    }
    w.Line("  script digest = %s\n", h.digest.c_str());
    w.Line("  size = %d (thumbnail %zu bytes)\n", h.size, h.thumbnail.size());
    // Moves the Walker past everything the head reader consumed; the parts below start there.
    w.Reader() = head;
    w.Line("[summary] at %zu\n", kSlotHeadSize + h.thumbnail.size());
    w.Line("  date = \"%s\"\n  time = \"%s\"\n", Utf8FromWide(h.info.date).c_str(), Utf8FromWide(h.info.time).c_str());
    w.Line("  register 0 = %d\n  register 1 = %d\n  chart position = 0x%08x\n  label = %d\n", h.info.register0,
           h.info.register1, uint32_t(h.info.chartPosition), h.info.labelIndex);
    w.Line("  message = \"%s\"\n", Utf8FromWide(h.info.message).c_str());

    w.Begin("system parameters");
    // The layout has to agree with the game that wrote the file: a wrong camera flag shifts the
    // fields after it by 36 bytes.
    if (layout.camera) w.Skip("camera", 36);
    w.I32("game state");
    w.Units("scene text");
    w.U8("new game");
    w.F32("free-sight value");
    w.I32("view mode");
    w.I32("dress character");
    WearLists(w, "worn lists");
    if (layout.tables) Tables(w);
    w.End();

    w.Begin("script machine");
    w.I32("pc");
    w.I32("frame base");
    w.Counted("locals", 4);
    w.Counted("temporaries", 4);
    w.Counted("game variables", 4);
    w.I32("last message");
    w.I32("history start");
    w.I32("history next");
    w.Skip("history", 50 * 4);
    w.Counted("options", 24);
    w.I32("choice value");
    w.I32("skip mark");
    w.U8("skip mark active");
    w.End();

    w.Begin("core");
    w.U8("backlog offset");
    w.I32("music index");
    w.Counted("sound list", 4);
    w.Counted("background voices", 8);
    w.Counted("voice pans", 8);
    w.End();

    w.Begin("layers");
    w.U8("colour operations");
    w.Skip("colour operation values", 16);
    // Layers follow one another without a count; type 255 ends them. With empty texts a filter
    // takes 17 bytes, a plain layer 97, and a part or cut-in 126.
    for (int32_t n = 0; !w.Failed(); ++n) {
        const int32_t type = w.I32("type");
        if (type == 255) break;
        if (n > 4096) {
            w.Fail("too many layers");
            break;
        }
        w.U8("  state");
        w.I32("  p1");
        w.I32("  p2");
        w.Units("  name");
        if (type >= 224 && type <= 254) continue;   // filters have no object
        w.Skip("  object", 80);
        if (type == 2 || type == 11) {   // parts, and cut-ins (parts too)
            w.Units("  part");
            w.U8("  playing");
            w.Skip("  part state", 24);
        }
    }
    w.End();

    w.Begin("windows");
    // Here a window takes 4 bytes; the system data file keeps 1 byte per window.
    for (int32_t i = 0; i < layout.windows; ++i) w.I32("hide word");
    w.End();

    w.Begin("chart");
    w.I32("page");
    w.Hex("block");
    w.I32("blocks");
    // Takes the rest of the file, so a layout that does not match the game can show up as an odd
    // flags size here rather than as an error.
    w.Skip("flags", w.Remaining());
    w.End();
    return Finish(w, error, badOffset);
}

bool ShowSystemDataFile(const std::vector<uint8_t>& bytes, const SaveLayout& layout, std::string& listing,
                        std::string& error, size_t& badOffset)
{
    Walker w(bytes, listing);
    w.Begin("system parameters");
    // Guards the iterator arithmetic; a shorter file prints no digest and fails at the Skip below.
    if (bytes.size() >= kScriptDigestSize)
        w.Line("  script digest = %s\n", std::string(bytes.begin(), bytes.begin() + kScriptDigestSize).c_str());
    w.Skip("script digest", kScriptDigestSize);
    w.I32("last slot");
    w.I32("slot order");
    w.I32("screen mode");
    w.U8("4:3");
    w.I32("effect level");
    w.I32("reserved");
    w.F32("auto speed");
    w.F32("text speed");
    w.Hex("message colour");
    w.Hex("effect bits");
    // One byte each, in stored order; a new name has to go at its place in the file, not simply at
    // the end of the list.
    for (const char* name : {"effect 1", "effect 2", "effect 3", "cut in", "auto ex", "effect 4", "effect 5",
                             "all effects", "stop skip at choices", "skip unread", "voice mode"})
        w.U8(name);
    w.Skip("auto select", size_t(layout.autoSelectBytes));
    WearLists(w, "wear lists");
    if (layout.tables) Tables(w);
    if (layout.achievements) {
        const int32_t n = w.I32("achievements");
        for (int32_t i = 0; i < n && !w.Failed(); ++i) {
            w.Counted("  id", 1);
            w.I32("  unlocked");
        }
    }
    w.End();

    w.Begin("script");
    w.Counted("option counters", 1);
    w.Counted("read flags", 1);
    w.Counted("global variables", 4);
    w.End();

    w.Begin("galleries");
    w.Counted("CG flags", 1);
    w.Counted("scene flags", 1);
    w.End();

    w.Begin("sound");
    w.F32("master");
    w.F32("music");
    w.F32("music attenuated");
    w.F32("effects");
    w.F32("loops");
    w.F32("voice");
    w.F32("background voice");
    w.Hex("voice switches");
    // Each entry takes 12 bytes, so voiceEntries = 10 covers 120 bytes.
    for (int32_t i = 0; i < layout.voiceEntries; ++i) {
        w.I32("  character");
        w.F32("  voice");
        w.F32("  background voice");
    }
    w.F32("other voices");
    w.F32("other background voices");
    w.End();

    w.Begin("window holds");
    for (int32_t i = 0; i < layout.windows; ++i) w.U8("hold");
    w.End();

    w.Begin("chart");
    w.I32("blocks");
    w.Skip("flags", w.Remaining());
    w.End();
    return Finish(w, error, badOffset);
}
