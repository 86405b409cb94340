/*
 * Turns the text form of a slot file into its bytes and prints the bytes back as text. Building
 * feeds the text line by line through SlotTextReader, which fills a SceneSlotFile for
 * WriteSceneSlot to encode; showing lets ReadSceneSlot decode the bytes and then prints the fields
 * in an order the builder accepts. The dress state is encoded by CSystemParameter, so both
 * directions hold its fields in a scratch object of that type. Line order matters while reading:
 * line entries go to the text block opened last, and wear lines need the buinfo line first.
 */
#include "tools/lib/SceneSlotText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/SystemParameter.h"
#include "modes/SceneSlotFile.h"
#include "tools/lib/TextTokens.h"

namespace {

// The whole string has to be used up: "1.5" passes, while "1.5x" leaves end one character short
// and fails. strtof alone would accept the second and ignore the tail.
bool ParseFloat(const std::string& text, float& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

std::string FloatText(float v)
{
    // Nine significant digits are enough for a finite 32-bit float to read back as the same value.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(v));
    return buffer;
}

std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) out += digits[bytes[i] >> 4], out += digits[bytes[i] & 15];
    return out;
}

// Appends to out and may leave the bytes before a bad digit there, so a caller has to drop out
// when this fails. An empty text succeeds with no bytes.
bool ParseHex(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

// The wear lists' lengths as a dress state stores them: it names no
// configuration, so the listing's scratch table takes this shape.
bool StoredWearShape(ByteReader in, std::vector<size_t>& items)
{
    int32_t lists;
    // The reader is a copy, so measuring does not move the caller's position. The 12 bytes stepped
    // over come before the list count.
    if (!in.Skip(12) || !in.Count(lists, 4)) return false;
    for (int32_t c = 0; c < lists; ++c) {
        int32_t n;
        // One byte is stored per item, so n is both the item count and the number of bytes to
        // pass.
        if (!in.Count(n, 1) || !in.Skip(size_t(n))) return false;
        items.push_back(size_t(n));
    }
    return true;
}

// Holds what carries over from line to line: the open text block, the dress values so far and
// whether buinfo was met. An instance serves one Read, because nothing here is reset at its start.
class SlotTextReader {
public:
    SlotTextReader(size_t thumbnailRowBytes, size_t thumbnailBytes)
        : rowBytes_(thumbnailRowBytes), thumbnailBytes_(thumbnailBytes) {}

    bool Read(std::string_view text, SceneSlotFile& file, std::string& error)
    {
        std::istringstream lines{std::string(text)};
        std::string line;
        // Blank lines give no tokens and are skipped but still counted, so the number in an error
        // matches the text.
        for (int number = 1; std::getline(lines, line); ++number) {
            std::vector<Token> t;
            std::string why;
            if (!Tokenize(line, t, why) || (!t.empty() && !Line(t, file, why))) {
                error = "line " + std::to_string(number) + ": " + why;
                return false;
            }
        }
        // Rows were checked for width one by one, so the size test after this catches a wrong
        // number of rows.
        if (file.thumbnail.empty()) file.thumbnail.assign(thumbnailBytes_, 0);
        if (file.thumbnail.size() != thumbnailBytes_) {
            error = "the thumbnail has " + std::to_string(file.thumbnail.size()) + " bytes, " +
                    std::to_string(thumbnailBytes_) + " expected";
            return false;
        }
        if (!dressSeen_) {
            error = "no buinfo line: the file ends with the dress state";
            return false;
        }
        // Encoded only now, because wear lines may follow the buinfo line up to the end of the
        // text.
        ByteWriter dress;
        scratch_.WriteDressState(dress);
        file.dressState = dress.Take();
        return true;
    }

private:
    // Tokens from..to (the end when to is past it) as numbers.
    bool Ints(const std::vector<Token>& t, size_t from, std::vector<int32_t>& out, std::string& why, size_t to = SIZE_MAX)
    {
        // The bound to is exclusive: Ints(t, 1, v, why, 3) reads tokens 1 and 2. Numbers are added
        // to what out already holds.
        for (size_t i = from; i < t.size() && i < to; ++i) {
            auto n = t[i].kind == Token::Word ? ParseInt(t[i].text) : std::nullopt;
            if (!n) {
                why = "expected a number, not " + (t[i].kind == Token::Word ? t[i].text : Quote(t[i].value));
                return false;
            }
            out.push_back(*n);
        }
        return true;
    }
    bool Fixed(const std::vector<Token>& t, size_t count, std::vector<int32_t>& out, std::string& why)
    {
        // The keyword is token 0, hence count + 1. The exact count is what lets the callers index
        // v without further tests.
        if (t.size() != count + 1) {
            why = t[0].text + ": expected " + std::to_string(count) + " values";
            return false;
        }
        return Ints(t, 1, out, why);
    }
    static bool Block(const std::vector<int32_t>& v, SlotTextBlock& block)
    {
        // Needs seven values, which the callers get from Fixed. ListBlock prints them in this same
        // order, so the two have to change together.
        block.charWidth = v[0], block.linePitch = v[1], block.originX = v[2], block.originY = v[3];
        block.caretColumn = v[4], block.caretLine = v[5], block.vertical = v[6];
        return true;
    }

    bool Line(const std::vector<Token>& t, SceneSlotFile& file, std::string& why)
    {
        // A line that begins with a quoted string gets an empty key, matches no keyword and ends
        // at the unknown-line error.
        const std::string& key = t[0].kind == Token::Word ? t[0].text : std::string();
        std::vector<int32_t> v;
        if (key == "thumb") {
            std::vector<uint8_t> row;
            if (t.size() != 2 || t[1].kind != Token::Word || !ParseHex(t[1].text, row) || row.size() != rowBytes_) {
                why = "thumb: expected one row of " + std::to_string(rowBytes_) + " bytes in hexadecimal";
                return false;
            }
            file.thumbnail.insert(file.thumbnail.end(), row.begin(), row.end());
            return true;
        }
        if (key == "background") {
            if (!Fixed(t, 4, v, why)) return false;
            file.background = 0;
            // The first value goes to the lowest byte: "background 1 2 3 4" gives 0x04030201.
            for (size_t i = 0; i < 4; ++i) file.background |= uint32_t(uint8_t(v[i])) << (8 * i);
            return true;
        }
        if (key == "order") {
            SlotOrderRecord r;
            if (t.size() < 4 || t[3].kind != Token::Word || !ParseFloat(t[3].text, r.position)) {
                why = "order: expected character, state, position and the switches";
                return false;
            }
            // Token 3 is the float parsed above, so the integers are read around it: tokens 1 and
            // 2 into v, those from 4 on, possibly none, into the switches.
            if (!Ints(t, 1, v, why, 3) || !Ints(t, 4, r.switches, why)) return false;
            r.character = v[0], r.state = v[1];
            file.order.push_back(std::move(r));
            return true;
        }
        if (key == "window") {
            if (!Fixed(t, 1, v, why)) return false;
            file.windowSize = v[0];
            return true;
        }
        if (key == "name" || key == "text") {
            if (!Fixed(t, 7, v, why)) return false;
            block_ = key == "name" ? &file.name : &file.text;
            return Block(v, *block_);
        }
        if (key == "free") {
            if (!Fixed(t, 8, v, why)) return false;
            SlotFreeMessage f;
            f.style = v[0], f.sizeCode = v[1], f.x = v[2], f.y = v[3], f.width = v[4], f.height = v[5];
            f.textColour = uint32_t(v[6]), f.edgeColour = uint32_t(v[7]);
            file.freeMessages.push_back(std::move(f));
            // Growing freeMessages can move its elements and leave block_ pointing at a freed one,
            // so it is cleared. A line entry directly after free is therefore refused until a
            // lines line opens the new block.
            block_ = nullptr;
            return true;
        }
        if (key == "lines") {
            if (file.freeMessages.empty()) {
                why = "lines: no free message before it";
                return false;
            }
            if (!Fixed(t, 7, v, why)) return false;
            block_ = &file.freeMessages.back().lines;
            return Block(v, *block_);
        }
        if (key == "line") {
            if (t.size() != 2 || t[1].kind != Token::String || !block_) {
                why = "line: expected one string after a name, text or lines line";
                return false;
            }
            block_->lines.push_back(t[1].value);
            return true;
        }
        if (key == "buinfo") {
            if (t.size() != 4 || t[1].kind != Token::Word || !ParseFloat(t[1].text, scratch_.freeSightValue)) {
                why = "buinfo: expected free-sight value, view mode and dress character";
                return false;
            }
            if (!Ints(t, 2, v, why)) return false;
            scratch_.viewMode = v[0], scratch_.dressCharacter = v[1];
            dressSeen_ = true;
            return true;
        }
        if (key == "wear") {
            if (!dressSeen_) {
                why = "wear: no buinfo line before it";
                return false;
            }
            if (!Ints(t, 1, v, why)) return false;
            // Tested before the cast to uint8_t below, which would turn 256 into 0 without notice.
            if (std::any_of(v.begin(), v.end(), [](int32_t b) { return b < 0 || b > 255; })) {
                why = "wear: each worn value is a byte";
                return false;
            }
            // A bare "wear" adds an empty list, which keeps the lists after it at their index.
            std::vector<WearItem> list(v.size());
            for (size_t i = 0; i < v.size(); ++i) list[i].worn = uint8_t(v[i]);
            scratch_.wearTable.push_back(std::move(list));
            return true;
        }
        why = "unknown line " + (t[0].kind == Token::Word ? t[0].text : Quote(t[0].value));
        return false;
    }

    size_t rowBytes_;
    size_t thumbnailBytes_;
    SlotTextBlock* block_ = nullptr;
    CSystemParameter scratch_;
    bool dressSeen_ = false;
};

void ListBlock(std::string& out, const char* key, const SlotTextBlock& b)
{
    out += std::string(key);
    for (int32_t v : {b.charWidth, b.linePitch, b.originX, b.originY, b.caretColumn, b.caretLine, b.vertical})
        out += " " + std::to_string(v);
    out += "\n";
    for (const std::u16string& line : b.lines) out += "line " + Quote(line) + "\n";
}

std::string ColourText(uint32_t v)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", unsigned(v));
    return buffer;
}

} // namespace

bool ShowSceneSlot(const std::vector<uint8_t>& bytes, int32_t thumbWidth, int32_t thumbHeight, std::string& out,
                   std::string& error)
{
    const size_t rowBytes = size_t(thumbWidth) * 4, thumbnailBytes = rowBytes * size_t(thumbHeight);
    CSystemParameter scratch;
    SceneSlotRules rules;
    rules.thumbnailBytes = thumbnailBytes;
    rules.readDressState = [&](ByteReader& in) {
        std::vector<size_t> shape;
        // Measuring works on a copy of in; ReadDressState then consumes the real reader with the
        // table already holding one element per stored item.
        if (!StoredWearShape(in, shape)) return false;
        scratch.wearTable.clear();
        for (size_t n : shape) scratch.wearTable.emplace_back(n);
        return scratch.ReadDressState(in);
    };
    SceneSlotFile file;
    ByteReader in(bytes);
    if (!ReadSceneSlot(in, rules, file, error)) return false;

    for (size_t row = 0; row < file.thumbnail.size(); row += rowBytes)
        out += "thumb " + Hex(file.thumbnail.data() + row, rowBytes) + "\n";
    out += "background";
    // The shift binds tighter than the mask, so this cuts out byte i: 0x04030201 prints as "1 2 3
    // 4".
    for (int i = 0; i < 4; ++i) out += " " + std::to_string(file.background >> (8 * i) & 0xFF);
    out += "\n";
    for (const SlotOrderRecord& r : file.order) {
        out += "order " + std::to_string(r.character) + " " + std::to_string(r.state) + " " + FloatText(r.position);
        for (int32_t v : r.switches) out += " " + std::to_string(v);
        out += "\n";
    }
    out += "window " + std::to_string(file.windowSize) + "\n";
    ListBlock(out, "name", file.name);
    ListBlock(out, "text", file.text);
    for (const SlotFreeMessage& f : file.freeMessages) {
        out += "free";
        for (int32_t v : {f.style, f.sizeCode, f.x, f.y, f.width, f.height}) out += " " + std::to_string(v);
        out += " " + ColourText(f.textColour) + " " + ColourText(f.edgeColour) + "\n";
        // Has to follow its own free line, since the builder attaches lines to the message added
        // last.
        ListBlock(out, "lines", f.lines);
    }
    out += "buinfo " + FloatText(scratch.freeSightValue) + " " + std::to_string(scratch.viewMode) + " " +
           std::to_string(scratch.dressCharacter) + "\n";
    for (const std::vector<WearItem>& list : scratch.wearTable) {
        out += "wear";
        for (const WearItem& item : list) out += " " + std::to_string(item.worn);
        out += "\n";
    }
    return true;
}


// out is replaced only after the whole text was read without error; on failure it keeps its old
// content.
bool BuildSceneSlot(std::string_view text, int32_t thumbWidth, int32_t thumbHeight, std::vector<uint8_t>& out,
                    std::string& error)
{
    const size_t rowBytes = size_t(thumbWidth) * 4;
    SceneSlotFile file;
    SlotTextReader reader(rowBytes, rowBytes * size_t(thumbHeight));
    if (!reader.Read(text, file, error)) return false;
    ByteWriter writer;
    WriteSceneSlot(writer, file);
    out = writer.Take();
    return true;
}
