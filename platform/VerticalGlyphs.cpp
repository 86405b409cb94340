/*
 * Walks a GSUB table from its features to their lookups and subtables, and builds a map from glyph
 * to vertical form. ReadVerticalSubstitutions gathers the lookup indices, and
 * ReadSingleSubstitution pairs the glyphs from ReadCoverage with their replacements. One Reader is
 * shared throughout and carries both the error flag and the work budget, so ok() is checked after
 * a batch of reads and Reset() called before moving on to independent data.
 */
#include "platform/VerticalGlyphs.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Big-endian reads that fail (and stay failed) past the end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t U16(size_t at)
    {
        // Testing at against size_ first keeps the subtraction from wrapping below zero.
        if (at > size_ || size_ - at < 2) {
            ok_ = false;
            return 0;
        }
        return uint32_t(data_[at]) << 8 | data_[at + 1];
    }
    uint32_t U32(size_t at) { return U16(at) << 16 | U16(at + 2); }
    bool ok() const { return ok_; }
    // Clears the error alone; budget keeps falling, so its 1,048,576 steps are shared by all
    // subtables of the table.
    void Reset() { ok_ = true; }
    // Work left: a hostile table whose subtables share one huge coverage
    // must not hold up the font's loading.
    size_t budget = size_t(1) << 20;

private:
    const uint8_t* data_;
    size_t size_;
    bool ok_ = true;
};

constexpr uint32_t Tag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

// Glyphs of a coverage table in coverage order.
std::vector<uint32_t> ReadCoverage(Reader& r, size_t at)
{
    std::vector<uint32_t> glyphs;
    const uint32_t format = r.U16(at);
    const uint32_t count = r.U16(at + 2);
    if (format == 1) {
        for (uint32_t i = 0; i < count && r.ok() && r.budget; ++i, --r.budget) glyphs.push_back(r.U16(at + 4 + size_t(i) * 2));
    } else if (format == 2) {
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            const size_t rec = at + 4 + size_t(i) * 6;
            const uint32_t first = r.U16(rec), last = r.U16(rec + 2), startIndex = r.U16(rec + 4);
            // A glyph's place in the list is its coverage index, so a range must start where the
            // last one ended: after glyphs 10 to 12 the next startIndex must be 3. Glyphs gathered
            // before the stop are kept.
            if (!r.ok() || last < first || startIndex != glyphs.size()) break;   // out of order: stop
            for (uint32_t g = first; g <= last && r.budget; ++g, --r.budget) glyphs.push_back(g);
        }
    }
    return glyphs;
}

// One single-substitution subtable into the map.
void ReadSingleSubstitution(Reader& r, size_t at, std::unordered_map<uint32_t, uint32_t>& out)
{
    const uint32_t format = r.U16(at);
    const std::vector<uint32_t> covered = ReadCoverage(r, at + r.U16(at + 2));
    if (!r.ok()) return;
    if (format == 1) {
        const uint32_t delta = r.U16(at + 4);
        // The mask makes the addition wrap at 16 bits, so a delta of 0xFFFE acts as -2 and glyph
        // 100 maps to 98. emplace keeps an existing entry, so the first subtable to map a glyph
        // wins.
        for (uint32_t g : covered) out.emplace(g, (g + delta) & 0xFFFF);
    } else if (format == 2) {
        const uint32_t count = r.U16(at + 4);
        for (uint32_t i = 0; i < count && i < covered.size(); ++i) {
            const uint32_t sub = r.U16(at + 6 + size_t(i) * 2);
            if (!r.ok()) return;
            out.emplace(covered[i], sub);
        }
    }
}

} // namespace

std::unordered_map<uint32_t, uint32_t> ReadVerticalSubstitutions(const uint8_t* gsub, size_t size)
{
    std::unordered_map<uint32_t, uint32_t> out;
    if (!gsub) return out;
    Reader r(gsub, size);
    if (r.U16(0) != 1) return out;
    const size_t features = r.U16(6), lookups = r.U16(8);
    const uint32_t featureCount = r.U16(features);
    if (!r.ok()) return out;

    // The lookups of every "vrt2" feature, or of every "vert" one without.
    std::vector<uint32_t> chosen;
    // "vert" is tried only when "vrt2" yielded no lookups, so the two sets are never mixed.
    for (uint32_t want : {Tag('v', 'r', 't', '2'), Tag('v', 'e', 'r', 't')}) {
        for (uint32_t i = 0; i < featureCount && r.ok(); ++i) {
            const size_t rec = features + 2 + size_t(i) * 6;
            if (r.U32(rec) != want) continue;
            const size_t feature = features + r.U16(rec + 4);
            const uint32_t n = r.U16(feature + 2);
            for (uint32_t k = 0; k < n && r.ok(); ++k) chosen.push_back(r.U16(feature + 4 + size_t(k) * 2));
        }
        if (!r.ok()) return out;
        if (!chosen.empty()) break;
    }
    // Several features can name the same lookup. Sorting brings duplicates together for unique,
    // and makes the lowest lookup index win where two map the same glyph.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

    const uint32_t lookupCount = r.U16(lookups);
    if (!r.ok()) return out;
    for (uint32_t index : chosen) {
        if (index >= lookupCount) continue;
        // A failed read in the previous lookup's header would otherwise make this one look damaged
        // too.
        r.Reset();
        const size_t lookup = lookups + r.U16(lookups + 2 + size_t(index) * 2);
        const uint32_t type = r.U16(lookup);
        const uint32_t subtables = r.U16(lookup + 4);
        for (uint32_t s = 0; s < subtables && r.ok(); ++s) {
            size_t sub = lookup + r.U16(lookup + 6 + size_t(s) * 2);
            uint32_t subType = type;
            if (type == 7) {   // an extension: the real subtable lies further on
                subType = r.U16(sub + 2);
                // The 32-bit offset counts from the extension subtable itself, so the real type
                // has to be read before sub moves.
                sub += r.U32(sub + 4);
            }
            if (r.ok() && subType == 1) ReadSingleSubstitution(r, sub, out);
            if (!r.ok()) r.Reset();   // pass over a damaged subtable
        }
    }
    return out;
}

} // namespace platform
