/*
 * Reads two tables of unlockable content, keeps their flags and answers what may be shown.
 * Pictures come from bytes: groups hold pages, pages hold entries, and an entry lists the names it
 * depends on, so unlocking a name opens entries indirectly. Scenes come from text lines, kept as a
 * flat list with ranges over it. Load a table before reading its flags, because flags are matched
 * to it by count and position and a load starts them afresh. Picture browsing moves one shared
 * selection, which a successful load clears.
 */
#include "core/Gallery.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/Text.h"
#include "platform/FileSystem.h"

namespace {

bool ReadIndexList(ByteReader& in, std::vector<int32_t>& out)
{
    uint8_t n;
    // Room for all n values is checked before the list grows, so the reads below need no check.
    if (!in.U8(n) || !in.Fits(n, 4)) return false;
    out.resize(n);
    for (int32_t& v : out) in.I32(v);
    return true;
}

void WriteIndexList(ByteWriter& out, const std::vector<int32_t>& list)
{
    out.U8(uint8_t(list.size()));
    for (int32_t v : list) out.I32(v);
}

// Rounds down, so 100 appears only when nothing is left: 199 of 200 gives 99. An empty whole gives
// 0.
int32_t Percent(int64_t part, int64_t whole)
{
    return whole <= 0 ? 0 : int32_t(part * 100 / whole);
}

bool IsSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t';
}

} // namespace

// Everything goes into local tables first, since truncated data may be noticed only at the last
// name. Bytes after that name are ignored.
bool ParseGalleryData(const uint8_t* data, size_t size, std::vector<GalleryGroup>& groupsOut, std::vector<GalleryName>& namesOut)
{
    ByteReader in(data, size);
    std::vector<GalleryGroup> groups;
    std::vector<GalleryName> names;
    uint8_t groupCount;
    if (!in.U8(groupCount)) return false;
    groups.resize(groupCount);
    for (GalleryGroup& group : groups) {
        uint8_t pageCount;
        if (!in.U8(pageCount)) return false;
        group.resize(pageCount);
        for (GalleryPage& page : group) {
            uint8_t entryCount;
            if (!in.U8(entryCount)) return false;
            page.resize(entryCount);
            for (GalleryEntry& entry : page) {
                uint8_t variantCount;
                if (!in.U8(entry.flag) || !ReadIndexList(in, entry.names) || !in.U8(variantCount)) return false;
                entry.variants.resize(variantCount);
                for (auto& variant : entry.variants)
                    if (!ReadIndexList(in, variant)) return false;
            }
        }
    }
    uint16_t nameCount;
    if (!in.U16(nameCount)) return false;
    names.resize(nameCount);
    for (GalleryName& name : names) {
        for (;;) {
            uint16_t unit;
            if (!in.U16(unit)) return false;
            if (unit == 0) break;
            name.name.push_back(char16_t(unit));
        }
        // A leading star marks a name that is unlocked from the start. It stays in the text, so
        // UnlockName and NameText have to step over it.
        name.unlocked = !name.name.empty() && name.name[0] == u'*';
    }
    groupsOut = std::move(groups);
    namesOut = std::move(names);
    return true;
}

// Mirrors ParseGalleryData, so a change of layout must be made in both. Unlocked states go through
// WriteFlags instead. Group, page, entry and variant counts must fit in a byte.
void WriteGalleryData(ByteWriter& out, const std::vector<GalleryGroup>& groups, const std::vector<GalleryName>& names)
{
    out.U8(uint8_t(groups.size()));
    for (const GalleryGroup& group : groups) {
        out.U8(uint8_t(group.size()));
        for (const GalleryPage& page : group) {
            out.U8(uint8_t(page.size()));
            for (const GalleryEntry& entry : page) {
                out.U8(entry.flag);
                WriteIndexList(out, entry.names);
                out.U8(uint8_t(entry.variants.size()));
                for (const auto& variant : entry.variants) WriteIndexList(out, variant);
            }
        }
    }
    out.U16(uint16_t(names.size()));
    for (const GalleryName& name : names) {
        out.Units(name.name);
        out.U16(0);
    }
}

// A different count is no error: with 120 names and a stored count of 100, the 100 bytes are
// skipped and the result is true, leaving the reader behind this part.
bool ParseFlagsPart(ByteReader& in, size_t expected, StagedFlags& staged)
{
    int32_t count;
    if (!in.Count(count, 1)) return false;
    staged.apply = size_t(count) == expected;
    if (!staged.apply) {
        staged.bytes.clear();
        return in.Skip(size_t(count));
    }
    return in.Bytes(size_t(count), staged.bytes);
}

bool CCGGallery::Load(const char16_t* fileName)
{
    std::vector<uint8_t> bytes;
    if (!fileName || !platform::ReadWholeFile(fileName, bytes)) return false;
    if (LoadBytes(bytes.data(), bytes.size())) return true;
    LogWrite(0, u"CCGGallery::Load : ファイルが壊れています : %s\n", fileName);
    return false;
}

// On failure the old tables and the selection stay in use. On success the selection is cleared,
// because its indices pointed into the replaced groups.
bool CCGGallery::LoadBytes(const uint8_t* data, size_t size)
{
    if (!ParseGalleryData(data, size, groups, names)) return false;
    ClearSelection();
    return true;
}

void CCGGallery::WriteFlags(ByteWriter& out) const
{
    out.I32(int32_t(names.size()));
    for (const GalleryName& name : names) out.U8(name.unlocked);
}

void CCGGallery::ApplyFlags(const StagedFlags& staged)
{
    if (!staged.apply) return;
    for (size_t i = 0; i < names.size() && i < staged.bytes.size(); ++i) names[i].unlocked = staged.bytes[i];
}

// Parsing into a staged copy first means that a broken stream leaves all flags as they were.
bool CCGGallery::ReadFlags(ByteReader& in)
{
    StagedFlags staged;
    if (!ParseFlags(in, staged)) return false;
    ApplyFlags(staged);
    return true;
}

// Compares without regard to case, past a leading star, with the whole text or the part before the
// first colon: a stored "*ev01:a" is found by "ev01:a" and by "EV01". Only the first match is
// unlocked, so file order decides between names that share the part before the colon.
bool CCGGallery::UnlockName(std::u16string_view name)
{
    for (GalleryName& stored : names) {
        std::u16string_view text(stored.name);
        if (!text.empty() && text[0] == u'*') text.remove_prefix(1);
        const size_t colon = text.find(u':');
        if (EqualsNoCase(text, name) || (colon != std::u16string_view::npos && EqualsNoCase(text.substr(0, colon), name))) {
            stored.unlocked = 1;
            return true;
        }
    }
    return false;
}

void CCGGallery::UnlockAll()
{
    for (GalleryName& name : names) name.unlocked = 1;
}

// An entry without names counts as unlocked. Success is remembered in the entry, failure is not,
// so a later unlock is noticed. An index outside the names keeps the entry locked, even after
// UnlockAll.
bool CCGGallery::IsEntryUnlocked(GalleryEntry& entry)
{
    if (entry.unlocked) return true;
    for (int32_t index : entry.names) {
        if (index < 0 || size_t(index) >= names.size()) {
            LogWrite(1, u"CCGGallery::IsEntryUnlocked : 名前の番号が範囲外です : %d\n", index);
            return false;
        }
        if (!names[size_t(index)].unlocked) return false;
    }
    entry.unlocked = 1;
    return true;
}

GalleryPage* CCGGallery::FindPage(int32_t group, int32_t page)
{
    if (group < 0 || size_t(group) >= groups.size()) return nullptr;
    if (page < 0 || size_t(page) >= groups[size_t(group)].size()) return nullptr;
    return &groups[size_t(group)][size_t(page)];
}

int32_t CCGGallery::PageUnlockedCount(int32_t group, int32_t page, int32_t& total)
{
    total = 0;
    GalleryPage* p = FindPage(group, page);
    if (!p) return 0;
    total = int32_t(p->size());
    int32_t unlocked = 0;
    for (GalleryEntry& entry : *p) unlocked += IsEntryUnlocked(entry);
    return unlocked;
}

bool CCGGallery::PageHasUnlocked(int32_t group, int32_t page)
{
    int32_t total;
    return PageUnlockedCount(group, page, total) > 0;
}

// Adds up entries before dividing instead of averaging the pages: one page with 1 of 1 and another
// with 0 of 3 give 25, not 50.
int32_t CCGGallery::GroupPercent(int32_t group)
{
    int64_t unlocked = 0, total = 0;
    for (int32_t p = 0; p < PageCount(group); ++p) {
        int32_t n;
        unlocked += PageUnlockedCount(group, p, n);
        total += n;
    }
    return Percent(unlocked, total);
}

int32_t CCGGallery::TotalPercent()
{
    int64_t unlocked = 0, total = 0;
    for (int32_t g = 0; g < GroupCount(); ++g)
        for (int32_t p = 0; p < PageCount(g); ++p) {
            int32_t n;
            unlocked += PageUnlockedCount(g, p, n);
            total += n;
        }
    return Percent(unlocked, total);
}

// False has two meanings: for a missing page the selection is unchanged, while for a page with
// nothing unlocked the page is selected and the entry stays -1.
bool CCGGallery::SelectPage(int32_t group, int32_t page)
{
    if (!FindPage(group, page)) return false;
    currentGroup = group;
    currentPage = page;
    currentEntry = -1;
    return NextEntry();
}

// direction must be 1 or -1. Wraps at both ends and passes over empty groups. With groups of 2, 0
// and 1 pages, a step forward from group 0 page 1 tries page 2, then page 0 of the empty group 1,
// and ends at group 2 page 0.
bool CCGGallery::StepPage(int32_t direction, int32_t& group, int32_t& page) const
{
    size_t pagesInAll = 0;
    for (const GalleryGroup& g : groups) pagesInAll += g.size();
    // Without at least one page the loop below would never find a place to stop.
    if (pagesInAll == 0) return false;
    int32_t g = currentGroup, p = currentPage;
    // Without a selection, a step forward lands on the first page; a step backwards starts behind
    // the last page of group 0.
    if (g < 0 || size_t(g) >= groups.size()) {
        g = 0;
        p = direction > 0 ? -1 : int32_t(groups[0].size());
    }
    for (;;) {
        p += direction;
        if (p >= 0 && size_t(p) < groups[size_t(g)].size()) break;
        g = direction > 0 ? (size_t(g) + 1 >= groups.size() ? 0 : g + 1) : (g == 0 ? int32_t(groups.size()) - 1 : g - 1);
        p = direction > 0 ? -1 : int32_t(groups[size_t(g)].size());
    }
    group = g;
    page = p;
    return true;
}

bool CCGGallery::NextPage()
{
    int32_t g, p;
    if (!StepPage(1, g, p)) return false;
    SelectPage(g, p);
    return true;
}

bool CCGGallery::PreviousPage()
{
    int32_t g, p;
    if (!StepPage(-1, g, p)) return false;
    currentGroup = g;
    currentPage = p;
    // One behind the last entry, so that PreviousEntry begins with the last one. If nothing is
    // unlocked the index stays there and CurrentEntry gives null.
    currentEntry = int32_t(groups[size_t(g)][size_t(p)].size());
    PreviousEntry();
    return true;
}

void CCGGallery::ClearSelection()
{
    currentGroup = -1;
    currentPage = -1;
    currentEntry = -1;
}

bool CCGGallery::NextEntry()
{
    GalleryPage* page = FindPage(currentGroup, currentPage);
    if (!page) return false;
    for (int32_t i = currentEntry + 1; i >= 0 && size_t(i) < page->size(); ++i)
        if (IsEntryUnlocked((*page)[size_t(i)])) {
            currentEntry = i;
            return true;
        }
    return false;
}

bool CCGGallery::PreviousEntry()
{
    GalleryPage* page = FindPage(currentGroup, currentPage);
    if (!page) return false;
    // Without a current entry the search starts from the end of the page.
    const int32_t start = currentEntry < 0 ? int32_t(page->size()) : currentEntry;
    for (int32_t i = std::min(start, int32_t(page->size())) - 1; i >= 0; --i)
        if (IsEntryUnlocked((*page)[size_t(i)])) {
            currentEntry = i;
            return true;
        }
    return false;
}

GalleryEntry* CCGGallery::GetVariantEntry(int32_t group, int32_t page, int32_t entry)
{
    GalleryPage* p = FindPage(group, page);
    if (!p || entry < 0 || size_t(entry) >= p->size()) return nullptr;
    return &(*p)[size_t(entry)];
}

GalleryEntry* CCGGallery::CurrentEntry()
{
    return GetVariantEntry(currentGroup, currentPage, currentEntry);
}

// Points into the stored name, past its star, and is good only until the names change.
const char16_t* CCGGallery::NameText(int32_t i) const
{
    if (i < 0 || size_t(i) >= names.size()) return nullptr;
    const std::u16string& name = names[size_t(i)].name;
    return name.c_str() + (!name.empty() && name[0] == u'*' ? 1 : 0);
}

int32_t CCGGallery::GroupCount() const
{
    return int32_t(groups.size());
}

int32_t CCGGallery::PageCount(int32_t group) const
{
    return group < 0 || size_t(group) >= groups.size() ? 0 : int32_t(groups[size_t(group)].size());
}

int32_t CCGGallery::EntryCount() const
{
    if (currentGroup < 0 || size_t(currentGroup) >= groups.size()) return 0;
    const GalleryGroup& g = groups[size_t(currentGroup)];
    return currentPage < 0 || size_t(currentPage) >= g.size() ? 0 : int32_t(g[size_t(currentPage)].size());
}

bool CThumbnail::Load(const char16_t* fileName)
{
    std::vector<uint8_t> bytes;
    if (!fileName || !platform::ReadWholeFile(fileName, bytes)) return false;
    LoadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

// A line holds a group number, an item number and up to three names. Only changes of the numbers
// matter, not their values: "7 1 a", "7 1 b", "7 2 c", "9 1 d" become group 0 with ranges (first
// 0, count 2) and (first 2, count 1), and group 1 with (first 3, count 1). A group number that
// comes back later opens a new group.
void CThumbnail::LoadText(std::string_view text)
{
    entries.clear();
    groups.clear();
    // The UTF-8 byte order mark would otherwise become part of the first group number.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool first = true;
    int32_t lastGroup = 0, lastItem = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.remove_suffix(1);
        if (line.empty()) continue;
        bool anySeparator = false;
        for (char c : line) anySeparator |= IsSeparator(c);
        // A line of one bare word ends the list; whatever follows it is not read.
        if (!anySeparator) break;
        std::vector<std::string_view> fields;
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && IsSeparator(line[i])) ++i;
            const size_t start = i;
            while (i < line.size() && !IsSeparator(line[i])) ++i;
            if (i > start) fields.push_back(line.substr(start, i - start));
        }
        if (fields.size() < 3) continue;   // no scene name: nothing to list
        const int32_t group = WideToInt(WideFromUtf8(fields[0]));
        const int32_t item = WideToInt(WideFromUtf8(fields[1]));
        // first is needed because lastGroup starts at 0: a file whose first group is 0 would
        // otherwise open no range, and the count below needs one.
        if (first || group != lastGroup) {
            groups.emplace_back();
            groups.back().push_back(ThumbnailRange{int32_t(entries.size()), 0});
        } else if (item != lastItem) {
            groups.back().push_back(ThumbnailRange{int32_t(entries.size()), 0});
        }
        first = false;
        lastGroup = group;
        lastItem = item;
        ThumbnailItem entry;
        for (size_t n = 0; n < 3 && n + 2 < fields.size(); ++n) entry.names[n] = WideFromUtf8(fields[n + 2]);
        entries.push_back(std::move(entry));
        ++groups.back().back().count;
    }
}

void CThumbnail::WriteFlags(ByteWriter& out) const
{
    out.I32(int32_t(entries.size()));
    for (const ThumbnailItem& entry : entries) out.U8(entry.seen);
}

void CThumbnail::ApplyFlags(const StagedFlags& staged)
{
    if (!staged.apply) return;
    for (size_t i = 0; i < entries.size() && i < staged.bytes.size(); ++i) entries[i].seen = staged.bytes[i];
}

bool CThumbnail::ReadFlags(ByteReader& in)
{
    StagedFlags staged;
    if (!ParseFlags(in, staged)) return false;
    ApplyFlags(staged);
    return true;
}

// Marks every entry with this first name, while UnlockName stops at one.
void CThumbnail::MarkSeen(std::u16string_view name)
{
    for (ThumbnailItem& entry : entries)
        if (EqualsNoCase(entry.names[0], name)) entry.seen = 1;
}

void CThumbnail::MarkAllSeen()
{
    for (ThumbnailItem& entry : entries) entry.seen = 1;
}

bool CThumbnail::IsSeen(std::u16string_view name) const
{
    for (const ThumbnailItem& entry : entries)
        if (EqualsNoCase(entry.names[0], name)) return entry.seen != 0;
    return false;
}

int32_t CThumbnail::IsEntrySeen(int32_t i) const
{
    return i < 0 || size_t(i) >= entries.size() ? -1 : entries[size_t(i)].seen;
}

// Null pointers skip a name. For an index out of range the strings are left alone and the result
// is -1.
int32_t CThumbnail::GetEntry(int32_t i, std::u16string* name1, std::u16string* name2, std::u16string* name3) const
{
    if (i < 0 || size_t(i) >= entries.size()) return -1;
    const ThumbnailItem& entry = entries[size_t(i)];
    if (name1) *name1 = entry.names[0];
    if (name2) *name2 = entry.names[1];
    if (name3) *name3 = entry.names[2];
    return entry.seen;
}

const ThumbnailRange* CThumbnail::FindItem(int32_t group, int32_t item) const
{
    if (group < 0 || size_t(group) >= groups.size()) return nullptr;
    const auto& items = groups[size_t(group)];
    return item < 0 || size_t(item) >= items.size() ? nullptr : &items[size_t(item)];
}

int32_t CThumbnail::ItemCount(int32_t group) const
{
    return group < 0 || size_t(group) >= groups.size() ? 0 : int32_t(groups[size_t(group)].size());
}

int32_t CThumbnail::ItemRange(int32_t group, int32_t item, int32_t& count) const
{
    const ThumbnailRange* range = FindItem(group, item);
    count = range ? range->count : 0;
    return range ? range->first : -1;
}

// The range needs no bounds check because LoadText builds it while adding the same entries to the
// list.
int32_t CThumbnail::SeenCount(int32_t group, int32_t item) const
{
    const ThumbnailRange* range = FindItem(group, item);
    if (!range) return 0;
    int32_t seen = 0;
    for (int32_t i = range->first; i < range->first + range->count; ++i) seen += entries[size_t(i)].seen != 0;
    return seen;
}

// Keeps a missing item (-1) apart from one with nothing seen (0).
int32_t CThumbnail::AnySeen(int32_t group, int32_t item) const
{
    if (!FindItem(group, item)) return -1;
    return SeenCount(group, item) > 0 ? 1 : 0;
}

int32_t CThumbnail::SeenPercent() const
{
    int64_t seen = 0;
    for (const ThumbnailItem& entry : entries) seen += entry.seen != 0;
    return Percent(seen, int64_t(entries.size()));
}
