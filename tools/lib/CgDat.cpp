/*
 * Converts the gallery data between its bytes and an editable text. Building reads the text one
 * line at a time into nested groups, pages and entries plus a flat list of names, and serialises
 * them only when every line was accepted. Each item goes into the most recently started parent, so
 * the order of lines carries the structure. Showing parses the bytes into the same structures and
 * prints them, putting its own remarks behind '#' so that building ignores them.
 */
#include "tools/lib/CgDat.h"

#include <charconv>

#include "base/ByteStream.h"
#include "platform/Text.h"
#include "core/Gallery.h"

namespace {

// Narrows the view without copying, so the result lives only as long as the text behind it. A '\r'
// is dropped at the end only.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Blank-separated integers; false on anything else.
bool ParseIndices(std::string_view text, std::vector<int32_t>& out)
{
    // Blank text gives an empty list and counts as success, the same as "-".
    out.clear();
    text = Trim(text);
    if (text == "-") return true;   // an empty list written out
    while (!text.empty()) {
        size_t end = text.find_first_of(" \t");
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = text.substr(0, end);
        int32_t v = 0;
        const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
        // The whole token must be a number that fits: "3x" stops early, and "1 -" fails at its
        // second token, since "-" means an empty list only when alone.
        if (ec != std::errc() || ptr != token.data() + token.size()) return false;
        out.push_back(v);
        text = Trim(text.substr(end));
    }
    return true;
}

// An empty list becomes "-" so that it stays visible and reads back as a list with no items.
std::string IndexList(const std::vector<int32_t>& list)
{
    std::string s;
    for (int32_t v : list) s += (s.empty() ? "" : " ") + std::to_string(v);
    return s.empty() ? "-" : s;
}

} // namespace

bool BuildCgDat(std::string_view text, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<GalleryGroup> groups;
    std::vector<GalleryName> names;
    int32_t lineNumber = 0;
    // Captures lineNumber by reference, so the message names the line being read when it is
    // called.
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without '\n' is still handled; the emptied text then ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view body = Trim(line);
        // Tested before comments are cut off, because a '#' on a name line belongs to the name.
        if (body.substr(0, 5) == "name " || body == "name") {
            if (names.size() >= 0xFFFF) return fail("more than 65535 names");
            // The name is the rest of the untrimmed line, blanks included.
            std::string_view rest = line.substr(line.find("name") + 4);
            // Removes just the one separator: "name  A" with two blanks gives " A". A bare "name"
            // gives an empty name, which still takes up an index.
            if (!rest.empty()) rest.remove_prefix(1);
            const std::u16string name = WideFromUtf8(rest);
            if (name.find(u'\0') != std::u16string::npos) return fail("a name holds a NUL");
            names.push_back(GalleryName{0, name});
            continue;
        }
        body = Trim(body.substr(0, body.find('#')));
        if (body.empty()) continue;
        if (body == "group") {
            if (groups.size() >= 0xFF) return fail("more than 255 groups");
            groups.emplace_back();
        } else if (body == "page") {
            // A page needs a group, and an entry needs a page in the newest group: starting a
            // group means starting a page again before the next entry.
            if (groups.empty()) return fail("page before any group");
            if (groups.back().size() >= 0xFF) return fail("more than 255 pages in a group");
            groups.back().emplace_back();
        } else if (body.substr(0, 5) == "entry" && (body.size() == 5 || body[5] == ' ' || body[5] == '\t')) {
            if (groups.empty() || groups.back().empty()) return fail("entry before any page");
            if (groups.back().back().size() >= 0xFF) return fail("more than 255 entries in a page");
            std::string_view rest = body.substr(5);
            std::vector<std::string_view> parts;
            // "entry 1 : 3 4 : 5 | -" splits into "1", "3 4" and "5 | -" apart from blanks. The
            // piece after the last ':' is added below the loop, so parts is never empty.
            for (size_t colon; (colon = rest.find(':')) != std::string_view::npos; rest.remove_prefix(colon + 1))
                parts.push_back(rest.substr(0, colon));
            parts.push_back(rest);
            if (parts.size() > 3) return fail("too many ':' in an entry");
            GalleryEntry entry;
            std::vector<int32_t> flag;
            // Read as a 32-bit list first, so that 256 or -1 is refused here and not cut down to a
            // byte.
            if (!ParseIndices(parts[0], flag) || flag.size() != 1 || flag[0] < 0 || flag[0] > 255)
                return fail("an entry needs one flag from 0 to 255");
            entry.flag = uint8_t(flag[0]);
            if (parts.size() > 1 && !ParseIndices(parts[1], entry.names)) return fail("bad name index");
            // A blank third part means no variants, while "-" means one variant that is empty.
            if (parts.size() > 2 && !Trim(parts[2]).empty()) {
                std::string_view variants = parts[2];
                for (;;) {
                    const size_t bar = variants.find('|');
                    std::vector<int32_t> variant;
                    if (!ParseIndices(variants.substr(0, bar), variant)) return fail("bad variant index");
                    entry.variants.push_back(std::move(variant));
                    // Checked after the push, so the piece behind the last bar is kept as well.
                    if (bar == std::string_view::npos) break;
                    variants.remove_prefix(bar + 1);
                }
            }
            // Name indices are not compared with the number of names, since name lines may come
            // after the entries that use them.
            if (entry.names.size() > 255 || entry.variants.size() > 255) return fail("more than 255 items in a list");
            for (const auto& v : entry.variants)
                if (v.size() > 255) return fail("more than 255 items in a list");
            groups.back().back().push_back(std::move(entry));
        } else {
            return fail("unknown item '" + std::string(body) + "'");
        }
    }
    ByteWriter writer;
    WriteGalleryData(writer, groups, names);
    out = writer.Take();
    return true;
}

// On failure listing keeps its old content, as the text is built separately and moved in at the
// end.
bool ShowCgDat(const std::vector<uint8_t>& bytes, std::string& listing)
{
    std::vector<GalleryGroup> groups;
    std::vector<GalleryName> names;
    if (!ParseGalleryData(bytes.data(), bytes.size(), groups, names)) return false;
    std::string s = "# " + std::to_string(groups.size()) + " groups, " + std::to_string(names.size()) + " names\n";
    for (size_t g = 0; g < groups.size(); ++g) {
        s += "group  # " + std::to_string(g) + ", " + std::to_string(groups[g].size()) + " pages\n";
        for (size_t p = 0; p < groups[g].size(); ++p) {
            s += "  page  # " + std::to_string(g) + "." + std::to_string(p) + ", " + std::to_string(groups[g][p].size()) +
                 " entries\n";
            for (size_t e = 0; e < groups[g][p].size(); ++e) {
                const GalleryEntry& entry = groups[g][p][e];
                // The names part is always written, as "-" when empty; without it the variants
                // would be read back as names.
                s += "    entry " + std::to_string(entry.flag) + " : " + IndexList(entry.names);
                for (size_t v = 0; v < entry.variants.size(); ++v) s += (v ? " | " : " : ") + IndexList(entry.variants[v]);
                // From here to the end of the line is a remark for the reader: the entry's number
                // and the names behind its indices. An index outside the list prints as "(no name
                // 7)".
                s += "  # " + std::to_string(e);
                for (int32_t i : entry.names)
                    s += " " + (i >= 0 && size_t(i) < names.size() ? Utf8FromWide(names[size_t(i)].name) : "(no name " + std::to_string(i) + ")");
                s += "\n";
            }
        }
    }
    // An entry refers to a name by its position, so the names have to be printed in their stored
    // order.
    for (const GalleryName& name : names) s += "name " + Utf8FromWide(name.name) + "\n";
    listing = std::move(s);
    return true;
}
