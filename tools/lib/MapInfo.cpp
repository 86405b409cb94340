/*
 * Turns the line-based text form into the binary map information file and back. Building splits
 * each line with Tokenize, lets the first word choose which list of a MapInfoFile grows, and
 * writes the bytes only after all lines have passed. Lines that belong to a parent, such as pos
 * and stage, attach to the last place or choice, so line order carries meaning. Showing goes
 * through ParseMapInfo, and Quote spells each name so that Tokenize turns it back into the same
 * stored bytes.
 */
#include "tools/lib/MapInfo.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "base/ByteStream.h"
#include "platform/Text.h"
#include "modes/MapInformation.h"

namespace {

// One item of a line. The quoted flag is kept because keywords and numbers have to be bare words
// while names have to be quoted; the text alone could not tell the two apart.
struct Token {
    std::string text;   // a word, or the stored bytes of a quoted name
    bool quoted = false;
};

// Splits a line into words and quoted names; false with the reason.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& error)
{
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == ';') break;
        Token token;
        if (c != '"') {
            // A word also ends at a quote or semicolon with no blank before it: zone 5;note gives
            // the words zone and 5. When nothing ends it, substr clamps the overlong length to the
            // end of the line.
            const size_t end = line.find_first_of(" \t\r;\"", i);
            token.text = std::string(line.substr(i, end - i));
            i = end == std::string_view::npos ? line.size() : end;
            out.push_back(std::move(token));
            continue;
        }
        // A quoted name: UTF-8 runs go to code page 932, "\xNN" is a stored byte.
        token.quoted = true;
        // Text waiting for conversion. It is converted as a whole run, because a UTF-8 character
        // can span several bytes and one byte of it could not be converted alone.
        std::string run;
        auto flush = [&]() {
            std::string stored;
            if (!CodePageFromWide(kCodePage932, WideFromUtf8(run), stored)) {
                error = "\"" + run + "\" has no code page 932 form";
                return false;
            }
            token.text += stored;
            run.clear();
            return true;
        };
        for (++i;; ++i) {
            if (i >= line.size()) {
                error = "a name without its closing quote";
                return false;
            }
            if (line[i] == '"') break;
            if (line[i] != '\\') {
                run += line[i];
                continue;
            }
            if (++i >= line.size()) continue;
            if (line[i] == '"' || line[i] == '\\') {
                run += line[i];
            } else if (line[i] == 'x' && i + 2 < line.size()) {
                unsigned value = 0;
                const auto [ptr, ec] = std::from_chars(line.data() + i + 1, line.data() + i + 3, value, 16);
                // Both digits have to be consumed: for \x4 followed by the closing quote,
                // from_chars stops after one digit and ptr falls short of the expected end.
                if (ec != std::errc() || ptr != line.data() + i + 3) {
                    error = "\\x needs two hexadecimal digits";
                    return false;
                }
                // The pending run goes in first so that the raw byte lands after the text written
                // before it: a\x41b is stored as a, then 0x41, then b.
                if (!flush()) return false;
                token.text += char(value);
                i += 2;
            } else {
                error = "unknown escape in a name";
                return false;
            }
        }
        ++i;
        if (!flush()) return false;
        out.push_back(std::move(token));
    }
    return true;
}

// A decimal or "0x" hexadecimal integer with an optional sign, within [low, high].
bool ParseNumber(const Token& token, int64_t low, int64_t high, int64_t& value)
{
    // A quoted "5" is refused, so a name cannot stand in for a number. The empty test also has to
    // come before front().
    if (token.quoted || token.text.empty()) return false;
    std::string_view s = token.text;
    const bool negative = s.front() == '-';
    if (s.front() == '-' || s.front() == '+') s.remove_prefix(1);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2), base = 16;
    uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    // The cap of 2^32 on the magnitude keeps the negation below within int64_t, whatever 64-bit
    // value was typed. The pointer test refuses trailing characters, as in 12a, and the unsigned
    // parse refuses a second sign, as in +-5.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || magnitude > (uint64_t(1) << 32)) return false;
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return value >= low && value <= high;
}

// Names are stored with a closing zero byte and no length, which is why BuildMapInfo refuses a NUL
// inside one.
void WriteText(ByteWriter& out, const std::string& text)
{
    out.Bytes(text.data(), text.size());
    out.U8(0);
}

// A name as the builder reads it back: UTF-8 when the stored bytes are plain
// code page 932 text, otherwise printable ASCII and "\xNN" for the rest.
std::string Quote(const std::string& stored)
{
    // The bytes count as text only if decoding and encoding again gives exactly the same bytes. A
    // sequence that decodes but encodes differently would change when the listing is built again,
    // so it takes the escaped form.
    std::u16string wide;
    std::string again;
    const bool text = WideFromCodePage(kCodePage932, stored, wide) && CodePageFromWide(kCodePage932, wide, again) &&
                      again == stored;
    const std::string shown = text ? Utf8FromWide(wide) : stored;
    std::string out = "\"";
    for (const char c : shown) {
        const auto u = uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F || (!text && u >= 0x80)) {
            // Control bytes are escaped in both forms, since a raw line break would split the
            // line. High bytes are escaped only in the non-text form; in the text form they belong
            // to UTF-8 characters and pass through. The buffer holds the backslash, the x, two
            // digits and the final NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

// Parses into a local object and assigns out only at the end, so a failure leaves out untouched.
// The first bad line ends the build.
bool BuildMapInfo(std::string_view text, std::vector<uint8_t>& out, std::string& error)
{
    MapInfoFile file;
    bool haveTimeZone = false;
    int32_t lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    std::vector<Token> tokens;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string reason;
        if (!Tokenize(line, tokens, reason)) return fail(reason);
        if (tokens.empty()) continue;
        const std::string keyword = tokens[0].quoted ? std::string() : tokens[0].text;
        const size_t args = tokens.size() - 1;
        auto name = [&](size_t i, std::string& to) {
            if (!tokens[i].quoted) return fail(keyword + ": a quoted name expected");
            // Measured on the stored code page 932 bytes, not on the UTF-8 that was typed: 100
            // full-width kana take 300 bytes of UTF-8 but 200 stored, and pass.
            if (tokens[i].text.size() > kMapInfoMaxText) return fail("a name longer than 255 bytes");
            if (tokens[i].text.find('\0') != std::string::npos) return fail("a name holds a NUL byte");
            to = tokens[i].text;
            return true;
        };
        auto number = [&](size_t i, int64_t low, int64_t high, auto& to) {
            int64_t v = 0;
            if (!ParseNumber(tokens[i], low, high, v))
                return fail(keyword + ": \"" + tokens[i].text + "\" is not a number from " + std::to_string(low) +
                            " to " + std::to_string(high));
            to = static_cast<std::remove_reference_t<decltype(to)>>(v);
            return true;
        };
        auto room = [&](size_t size, const char* what) {
            // Called before a list grows, with its present size: at 126 one more is allowed, at
            // 127 it is refused. The counts thus fit the single byte they are stored in.
            return size < kMapInfoMaxCount || fail(std::string("more than 127 ") + what);
        };
        constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min(), kMax32 = std::numeric_limits<int32_t>::max();
        if (keyword == "timezone" && args == 1) {
            if (haveTimeZone) return fail("a second timezone line");
            haveTimeZone = true;
            if (!name(1, file.timeZoneVariable)) return false;
        } else if (keyword == "zone" && args == 1) {
            if (!room(file.timeZones.size(), "time zones")) return false;
            if (!number(1, kMin32, kMax32, file.timeZones.emplace_back())) return false;
        } else if (keyword == "icon" && args == 1) {
            if (!room(file.iconNames.size(), "icons") || !name(1, file.iconNames.emplace_back())) return false;
        } else if (keyword == "place" && (args == 2 || (args == 4 && tokens[3].text == "reserved" && !tokens[3].quoted))) {
            if (!room(file.places.size(), "places")) return false;
            MapPlaceRecord& place = file.places.emplace_back();
            if (!number(1, -32768, 32767, place.x) || !number(2, -32768, 32767, place.y)) return false;
            if (args == 4 && !number(4, 0, 255, place.reserved)) return false;
        } else if (keyword == "pos" && args == 2) {
            if (file.places.empty()) return fail("pos before any place");
            auto& positions = file.places.back().iconPositions;
            if (!room(positions.size(), "icon positions in a place")) return false;
            MapIconPosition& p = positions.emplace_back();
            if (!number(1, kMin32, kMax32, p.x) || !number(2, kMin32, kMax32, p.y)) return false;
        } else if (keyword == "choice" && args == 2) {
            if (!room(file.choices.size(), "choices")) return false;
            MapInfoFile::Choice& choice = file.choices.emplace_back();
            if (!name(1, choice.variableA) || !name(2, choice.variableB)) return false;
        } else if (keyword == "stage" && args >= 1) {
            if (file.choices.empty()) return fail("stage before any choice");
            auto& stages = file.choices.back().stages;
            if (!room(stages.size(), "stages in a choice")) return false;
            if (args - 1 > kMapInfoMaxCount) return fail("more than 127 entries in a stage");
            MapStage& stage = stages.emplace_back();
            if (!number(1, kMin32, kMax32, stage.threshold)) return false;
            for (size_t i = 2; i < tokens.size(); ++i) {
                const std::string& entry = tokens[i].text;
                const size_t colon = entry.find(':');
                // Each half is wrapped as an unquoted Token so that ParseNumber can check it; an
                // empty half, as in 3: or :2, is refused there. A second colon lands in the icon
                // half and fails as a number.
                const Token placeToken{entry.substr(0, colon == std::string::npos ? entry.size() : colon), false};
                const Token iconToken{colon == std::string::npos ? std::string() : entry.substr(colon + 1), false};
                int64_t p = 0, c = 0;
                if (tokens[i].quoted || colon == std::string::npos || !ParseNumber(placeToken, 0, 255, p) ||
                    !ParseNumber(iconToken, 0, 255, c))
                    return fail("stage: \"" + entry + "\" is not a PLACE:ICON entry (each 0 to 255)");
                // Place in the low byte, icon in the high byte: 3:2 becomes 2 << 8 | 3 = 515.
                // ShowMapInfo splits it the same way.
                stage.entries.push_back(uint16_t(c << 8 | p));
            }
        } else if (keyword == "result" && args == 1) {
            if (!room(file.resultVariables.size(), "result variables")) return false;
            if (!name(1, file.resultVariables.emplace_back())) return false;
        } else {
            return fail("unknown line \"" + std::string(line) + "\"");
        }
    }

    // The order of these writes is the file format. Each list is preceded by its one-byte count,
    // and nested lists follow directly inside their parent's record.
    ByteWriter w;
    w.Bytes(kMapInfoMagic, sizeof kMapInfoMagic);
    WriteText(w, file.timeZoneVariable);
    w.U8(uint8_t(file.timeZones.size()));
    for (int32_t zone : file.timeZones) w.I32(zone);
    w.U8(uint8_t(file.iconNames.size()));
    for (const std::string& icon : file.iconNames) WriteText(w, icon);
    w.U8(uint8_t(file.places.size()));
    for (const MapPlaceRecord& place : file.places) {
        // The reserved byte comes first in the stored record although the text form puts it last,
        // after the coordinates.
        w.U8(place.reserved);
        w.U16(uint16_t(place.x));
        w.U16(uint16_t(place.y));
        w.U8(uint8_t(place.iconPositions.size()));
        for (const MapIconPosition& p : place.iconPositions) w.I32(p.x), w.I32(p.y);
    }
    w.U8(uint8_t(file.choices.size()));
    for (const MapInfoFile::Choice& choice : file.choices) {
        WriteText(w, choice.variableA);
        WriteText(w, choice.variableB);
        w.U8(uint8_t(choice.stages.size()));
        for (const MapStage& stage : choice.stages) {
            w.I32(stage.threshold);
            w.U8(uint8_t(stage.entries.size()));
            for (uint16_t entry : stage.entries) w.U16(entry);
        }
    }
    w.U8(uint8_t(file.resultVariables.size()));
    for (const std::string& result : file.resultVariables) WriteText(w, result);
    out = w.Take();
    return true;
}

bool ShowMapInfo(const std::vector<uint8_t>& bytes, std::string& listing, std::string& error)
{
    MapInfoFile file;
    std::u16string reason;
    size_t consumed = 0;
    if (!ParseMapInfo(bytes.data(), bytes.size(), file, reason, consumed)) {
        error = Utf8FromWide(reason);
        return false;
    }
    // A parse that succeeds but stops early is refused too, since the listing could not reproduce
    // the extra bytes.
    if (consumed != bytes.size()) {
        error = std::to_string(bytes.size() - consumed) + " bytes after the end of the file";
        return false;
    }
    std::string s = "; map information file\n";
    s += "timezone " + Quote(file.timeZoneVariable) + "\n";
    for (int32_t zone : file.timeZones) s += "zone " + std::to_string(zone) + "\n";
    for (size_t i = 0; i < file.iconNames.size(); ++i)
        s += "icon " + Quote(file.iconNames[i]) + "    ; icon " + std::to_string(i + 1) + "\n";
    for (size_t i = 0; i < file.places.size(); ++i) {
        const MapPlaceRecord& place = file.places[i];
        s += "place " + std::to_string(place.x) + " " + std::to_string(place.y);
        if (place.reserved != 0) s += " reserved " + std::to_string(place.reserved);
        s += "    ; place " + std::to_string(i + 1) + "\n";
        for (const MapIconPosition& p : place.iconPositions)
            s += "  pos " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    for (size_t i = 0; i < file.choices.size(); ++i) {
        const MapInfoFile::Choice& choice = file.choices[i];
        s += "choice " + Quote(choice.variableA) + " " + Quote(choice.variableB) + "    ; choice " +
             std::to_string(i + 1) + "\n";
        for (const MapStage& stage : choice.stages) {
            s += "  stage " + std::to_string(stage.threshold);
            for (uint16_t entry : stage.entries)
                s += " " + std::to_string(entry & 0xFF) + ":" + std::to_string(entry >> 8);
            s += "\n";
        }
    }
    for (const std::string& result : file.resultVariables) s += "result " + Quote(result) + "\n";
    listing = std::move(s);
    return true;
}
