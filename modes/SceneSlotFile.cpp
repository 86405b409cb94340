/*
 * Turns a composed scene into one flat run of bytes and back. WriteSceneSlot puts out the fields
 * in a fixed order with tags between the sections, and ReadSceneSlot takes them in the same order
 * through a SlotParser, which shares the reader's position and the caller's error text. Each
 * parser step returns false at the first problem, and that ends the whole read. Writing checks
 * nothing, so a change to the field order or to a size on one side must be made on the other as
 * well.
 */
#include "modes/SceneSlotFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Smallest stored sizes, for checking counts against the bytes left.
constexpr size_t kTextBlockMinimum = 8 * 4;                 // seven fields and the line count
// Character, state, position and switch count take 4 bytes each, 16 in all. With 100 bytes left,
// an order count of 7 is refused because it needs at least 112.
constexpr size_t kOrderRecordMinimum = 4 * 4;               // with no switch
// Six box and style fields and two colours make 32 bytes; a text block without lines adds 32, so a
// message takes at least 64.
constexpr size_t kFreeMessageMinimum = 8 * 4 + kTextBlockMinimum;

// The fields go out in the order of the array in SlotParser::TextBlock. A line's length is counted
// in UTF-16 units, not bytes: "ab" is stored as the count 2 followed by 4 bytes.
void WriteTextBlock(ByteWriter& out, const SlotTextBlock& block)
{
    out.I32(block.charWidth);
    out.I32(block.linePitch);
    out.I32(block.originX);
    out.I32(block.originY);
    out.I32(block.caretColumn);
    out.I32(block.caretLine);
    out.I32(block.vertical);
    out.I32(int32_t(block.lines.size()));
    for (const std::u16string& line : block.lines) {
        out.I32(int32_t(line.size()));
        out.Units(line);
    }
}

bool WithinLimit(int32_t v) { return v >= -kSlotCoordinateLimit && v <= kSlotCoordinateLimit; }

// Holds references only, so the reader and the error text must outlive it. Checks are chained with
// ||, so nothing more is read after a step has failed.
class SlotParser {
public:
    SlotParser(ByteReader& in, std::string& error) : in_(in), error_(error) {}

    // Returns false so that a check can report and leave in one statement. The position is the
    // reader's at the time of the call, so it may lie just past the value that was refused.
    bool Fail(std::string what)
    {
        error_ = std::move(what) + " (at byte " + std::to_string(in_.Position()) + ")";
        return false;
    }
    bool I32(int32_t& v, const char* what) { return in_.I32(v) || Fail(std::string("file ends in ") + what); }
    bool U32(uint32_t& v, const char* what) { return in_.U32(v) || Fail(std::string("file ends in ") + what); }
    // The sign is tested before the cast, since -1 would become a huge size_t. Callers size their
    // vectors only after this check, so a damaged count cannot ask for more items than the
    // remaining bytes could hold.
    bool Count(int32_t& n, size_t itemSize, const char* what)
    {
        if (!in_.I32(n)) return Fail(std::string("file ends in ") + what);
        if (n < 0 || !in_.Fits(size_t(n), itemSize))
            return Fail(std::string(what) + " " + std::to_string(n) + " more than the bytes left can hold");
        return true;
    }
    bool Tag(std::string_view tag)
    {
        return CheckSectionTag(in_, tag) || Fail("no section tag \"" + std::string(tag) + "\"");
    }
    bool Geometry(int32_t v, const char* what)
    {
        return WithinLimit(v) || Fail(std::string(what) + " " + std::to_string(v) + " out of range");
    }

    bool TextBlock(SlotTextBlock& block, const char* what)
    {
        int32_t* fields[] = {&block.charWidth, &block.linePitch, &block.originX,  &block.originY,
                             &block.caretColumn, &block.caretLine, &block.vertical};
        for (int32_t* f : fields)
            if (!I32(*f, what)) return false;
        if (block.charWidth < 0 || block.linePitch < 0) return Fail(std::string(what) + ": negative character size");
        for (int32_t v : {block.charWidth, block.linePitch, block.originX, block.originY})
            if (!Geometry(v, what)) return false;
        // Line counts and lengths stay within the limit too: a caret or glyph
        // position is one of them times a character size.
        int32_t lines;
        if (!Count(lines, 4, "line count") || !Geometry(lines, "line count")) return false;
        block.lines.assign(size_t(lines), {});
        for (std::u16string& line : block.lines) {
            int32_t n;
            if (!Count(n, 2, "line length") || !Geometry(n, "line length") || !in_.Units(size_t(n), line)) return false;
        }
        // The caret stays on the lines read.
        const int32_t lastLine = std::max<int32_t>(lines - 1, 0);
        // With three lines stored, a caret line of 7 becomes 2. With no lines, both line and
        // column end up 0.
        block.caretLine = std::clamp(block.caretLine, 0, lastLine);
        // Must follow the clamp of the caret line, which is used as an index here. The column may
        // equal the length, which puts the caret behind the last character.
        const int32_t length = lines > 0 ? int32_t(block.lines[size_t(block.caretLine)].size()) : 0;
        block.caretColumn = std::clamp(block.caretColumn, 0, length);
        return true;
    }

    // Null characters means that only the file's own consistency is checked; the counts and switch
    // values are then not compared with a configuration.
    bool Order(std::vector<SlotOrderRecord>& order, const std::vector<SlotCharacterShape>* characters)
    {
        int32_t n;
        if (!Count(n, kOrderRecordMinimum, "order count")) return false;
        if (characters && size_t(n) != characters->size())
            return Fail("order count " + std::to_string(n) + ", " + std::to_string(characters->size()) +
                        " characters configured");
        order.assign(size_t(n), {});
        std::vector<uint8_t> seen(size_t(n), 0);
        for (SlotOrderRecord& r : order) {
            if (!I32(r.character, "an order record")) return false;
            if (r.character < 1 || r.character > n)
                return Fail("character number " + std::to_string(r.character) + " outside 1.." + std::to_string(n));
            // The old mark is tested and then set. As n records hold n different numbers within
            // 1..n, each character appears exactly once: with three records, 2, 1, 2 fails at the
            // third.
            if (seen[size_t(r.character - 1)]++) return Fail("character " + std::to_string(r.character) + " stored twice");
            if (!I32(r.state, "an order record") || !in_.F32(r.position)) return Fail("file ends in an order record");
            // Written as a negated comparison so that NaN, for which each ordered comparison is
            // false, is refused too.
            if (!(std::fabs(r.position) <= kSlotPositionLimit))
                return Fail("position " + std::to_string(r.position) + " out of range");
            int32_t s;
            if (!Count(s, 4, "switch count")) return false;
            // Switches() indexes the vector up to kSwitchCount, so the exact count has to be
            // settled before it is called.
            if (characters && s != int32_t(kSwitchCount))
                return Fail("switch count " + std::to_string(s) + ", " + std::to_string(kSwitchCount) + " configured");
            r.switches.assign(size_t(s), 0);
            for (int32_t& v : r.switches)
                if (!I32(v, "the switches")) return false;
            // The shape is looked up by the stored character number, not by the record's place in
            // the order.
            if (characters && !Switches(r, (*characters)[size_t(r.character - 1)])) return false;
        }
        return true;
    }

    bool Switches(const SlotOrderRecord& r, const SlotCharacterShape& shape)
    {
        const int32_t pose = r.switches[kSwitchPose];
        for (size_t j = 0; j < kSwitchCount; ++j) {
            int32_t options;
            if (j == kSwitchFace) {
                // The face is one of the stored pose's faces.
                const bool known = pose >= 0 && size_t(pose) < shape.faces.size();
                // The stored pose selects the face count: with faces {5, 3}, pose 1 allows faces 0
                // to 2. A pose without an entry gives 0 options, so only face 0 passes.
                options = known ? shape.faces[size_t(pose)] : 0;
            } else {
                options = shape.options[j];
            }
            const int32_t v = r.switches[j];
            // A switch without options holds 0.
            if (v < 0 || (v >= options && v != 0))
                return Fail("switch " + std::to_string(j) + " of character " + std::to_string(r.character) + " is " +
                            std::to_string(v) + ", " + std::to_string(options) + " options");
        }
        return true;
    }

    bool FreeMessages(std::vector<SlotFreeMessage>& messages)
    {
        int32_t m;
        if (!Count(m, kFreeMessageMinimum, "free message count")) return false;
        messages.assign(size_t(m), {});
        for (SlotFreeMessage& f : messages) {
            int32_t* fields[] = {&f.style, &f.sizeCode, &f.x, &f.y, &f.width, &f.height};
            for (int32_t* p : fields)
                if (!I32(*p, "a free message")) return false;
            for (int32_t v : {f.x, f.y, f.width, f.height})
                if (!Geometry(v, "free message box")) return false;
            if (f.width < 0 || f.height < 0) return Fail("free message box of negative size");
            if (!U32(f.textColour, "a free message") || !U32(f.edgeColour, "a free message") ||
                !TextBlock(f.lines, "a free message's lines"))
                return false;
        }
        return true;
    }

private:
    ByteReader& in_;
    std::string& error_;
};

} // namespace

bool WriteSectionTag(ByteWriter& out, std::string_view tag)
{
    out.Bytes(tag.data(), tag.size());
    return true;
}

bool CheckSectionTag(ByteReader& in, std::string_view tag)
{
    std::vector<uint8_t> bytes;
    // The four-iterator std::equal compares lengths as well as contents, and the cast makes the
    // result independent of whether char is signed.
    return in.Bytes(tag.size(), bytes) && std::equal(bytes.begin(), bytes.end(), tag.begin(), tag.end(),
                                                     [](uint8_t b, char c) { return b == uint8_t(c); });
}

// The thumbnail and the dress state are stored without a length. The thumbnail must therefore have
// exactly the size that the reader's rules will name, or the sections after it are looked for in
// the wrong place.
void WriteSceneSlot(ByteWriter& out, const SceneSlotFile& file)
{
    out.Bytes(file.thumbnail);
    out.U32(file.background);
    WriteSectionTag(out, kSlotOrderTag);
    out.I32(int32_t(file.order.size()));
    for (const SlotOrderRecord& r : file.order) {
        out.I32(r.character);
        out.I32(r.state);
        out.F32(r.position);
        out.I32(int32_t(r.switches.size()));
        for (int32_t v : r.switches) out.I32(v);
    }
    WriteSectionTag(out, kSlotWindowTag);
    out.I32(file.windowSize);
    WriteTextBlock(out, file.name);
    WriteTextBlock(out, file.text);
    WriteSectionTag(out, kSlotFreeMessageTag);
    out.I32(int32_t(file.freeMessages.size()));
    for (const SlotFreeMessage& f : file.freeMessages) {
        for (int32_t v : {f.style, f.sizeCode, f.x, f.y, f.width, f.height}) out.I32(v);
        out.U32(f.textColour);
        out.U32(f.edgeColour);
        WriteTextBlock(out, f.lines);
    }
    WriteSectionTag(out, kSlotDressTag);
    out.Bytes(file.dressState);
}

bool ReadSceneSlot(ByteReader& in, const SceneSlotRules& rules, SceneSlotFile& out, std::string& error)
{
    SlotParser p(in, error);
    if (!in.Bytes(rules.thumbnailBytes, out.thumbnail)) return p.Fail("file ends in the thumbnail");
    if (!p.U32(out.background, "the background code")) return false;
    if (!p.Tag(kSlotOrderTag) || !p.Order(out.order, rules.characters)) return false;
    if (!p.Tag(kSlotWindowTag) || !p.I32(out.windowSize, "the message window size") ||
        !p.TextBlock(out.name, "the name") || !p.TextBlock(out.text, "the text"))
        return false;
    if (!p.Tag(kSlotFreeMessageTag) || !p.FreeMessages(out.freeMessages)) return false;
    if (!p.Tag(kSlotDressTag)) return false;
    const size_t start = in.Position();
    // The rules' callback moves a copy forward to find where the dress state ends. The original
    // reader then takes those bytes unparsed: a start of 5000 and an end of 5240 store 240 bytes.
    ByteReader dress = in;
    // An unset callback counts as a failed read, because calling an empty std::function would
    // throw.
    if (!rules.readDressState || !rules.readDressState(dress)) return p.Fail("the dress state does not read");
    const size_t length = dress.Position() - start;
    if (!in.Bytes(length, out.dressState)) return p.Fail("the dress state does not read");
    if (!in.AtEnd()) return p.Fail(std::to_string(in.Remaining()) + " bytes after the dress state");
    return true;
}
