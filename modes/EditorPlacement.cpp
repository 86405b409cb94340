/*
 * Tests points against boxes, builds bustup picture names, searches for a variant that has a
 * picture, and reads or stores the ngng choice of a character's wear. SearchBustupVariant tries
 * names through the probe its caller passes and changes nothing itself. CurrentNgngIndex and
 * SetDressChoice work on the caller's CSystemParameter, where a dressCharacter of 1 or more comes
 * before the wear table unless SetDressChoice is told to use the table only.
 */
#include "modes/EditorPlacement.h"

#include <algorithm>

#include "base/DIB.h"
#include "base/Format.h"
#include "base/ResourceManager.h"
#include "core/SystemParameter.h"

namespace {

// The ngng digit with which the under-wear variants are probed.
constexpr int32_t kProbeNgng = 5;

// The wear list of a character, null when it has none.
const std::vector<WearItem>* WearList(const CSystemParameter& sp, int32_t character)
{
    // An empty list counts as none, so callers may read item 0 once the pointer is not null.
    if (character < 0 || size_t(character) >= sp.wearTable.size()) return nullptr;
    const std::vector<WearItem>& items = sp.wearTable[size_t(character)];
    return items.empty() ? nullptr : &items;
}

} // namespace

bool BoxHolds(const DIBRect& box, int32_t x, int32_t y)
{
    // In 64 bits: a layout's box near the integer limit does not overflow.
    return x >= box.x && y >= box.y && int64_t(x) < int64_t(box.x) + box.width &&
           int64_t(y) < int64_t(box.y) + box.height;
}

std::u16string FormatBustupName(int32_t character, char16_t view, int32_t ngng, int32_t wear, int32_t underWear,
                                char16_t pose, int32_t face)
{
    // Character 3, view a, ngng 5, wear 2, underWear 1, pose b and face 7 give "bu03a5021b07"; the
    // body name is the same without the final 07.
    return FormatText(u"bu%02d%c%d%02d%d%c%02d", character, view, ngng, wear, underWear, pose, face);
}

std::u16string FormatBustupBodyName(int32_t character, char16_t view, int32_t ngng, int32_t wear, int32_t underWear,
                                    char16_t pose)
{
    return FormatText(u"bu%02d%c%d%02d%d%c", character, view, ngng, wear, underWear, pose);
}

bool IsPictureRegistered(const std::u16string& name)
{
    return GetResourceManager().Search(ResourceCategory::Graphics, name.c_str()) != nullptr;
}

BustupVariant SearchBustupVariant(const BustupVariantQuery& q, const PictureProbe& exists)
{
    BustupVariant result;
    // The first under-wear variant that has a picture with this pose letter (0: none).
    const auto underWearFor = [&](char16_t pose) {
        // Variants are numbered from 1 in the names, which leaves 0 free to mean none.
        for (int32_t c = 1; c <= q.underWearCount; ++c)
            if (exists(FormatBustupBodyName(q.character, q.view, kProbeNgng, q.wearId, c, pose))) return c;
        return 0;
    };
    struct Attempt {
        int32_t pose;
        char16_t letter;
    };
    // The letter the name of a pose carries; 0 for a pose the switch does not offer.
    const auto letterOf = [&](int32_t pose) {
        return pose >= 0 && size_t(pose) < q.poseLetters.size() ? q.poseLetters[size_t(pose)] : u'\0';
    };
    // The current pose, then the first two: the letters the name of the
    // pose found will carry.
    const Attempt attempts[] = {{q.pose, letterOf(q.pose)}, {0, letterOf(0)}, {1, letterOf(1)}};
    int32_t c = 0;
    char16_t letter = 0;
    for (const Attempt& a : attempts) {
        // A pose without a letter is passed over. When the current pose is 0 or 1 its attempt
        // comes up twice, which repeats probes but cannot change the outcome.
        if (a.letter == 0) continue;
        c = underWearFor(a.letter);
        if (c > 0) {
            result.pose = a.pose;
            letter = a.letter;
            break;
        }
    }
    if (c == 0) return result;
    result.found = true;
    // The result counts from 0, the picture name from 1.
    result.underWear = c - 1;
    const int32_t count = q.ngngTable ? int32_t(q.ngngTable->size()) : 0;
    // Searches upwards from the current index without going back to lower ones. With the table {3,
    // 5, 7} and index 1, a picture for 7 alone gives 2; no picture gives 3, one past the end,
    // while found stays true.
    int32_t n = std::max(q.ngngIndex, 0);
    for (; n < count; ++n)
        if (exists(FormatBustupBodyName(q.character, q.view, (*q.ngngTable)[size_t(n)], q.wearId, c, letter))) break;
    result.ngngIndex = std::min(n, count);
    return result;
}

int32_t NgngIndexOf(const std::vector<int32_t>& table, int32_t value)
{
    const auto it = std::find(table.begin(), table.end(), value);
    // A value not in the table gives 0, the same as a match at the first entry.
    return it == table.end() ? 0 : int32_t(it - table.begin());
}

int32_t CurrentNgngIndex(const CSystemParameter& sp, const std::vector<int32_t>& table, int32_t character,
                         int32_t wearId)
{
    const std::vector<WearItem>* items = WearList(sp, character);
    if (!items) return 0;
    if (sp.dressCharacter >= 1) return sp.dressCharacter - 1;
    // Checked before the first item is read, so a nude or unknown wear gives 0 whatever that item
    // holds.
    if (wearId < 0 || size_t(wearId) >= items->size() || (*items)[size_t(wearId)].nude != 0) return 0;
    const uint8_t first = (*items)[0].worn;
    // A non-zero worn in the first item applies to the whole list and is stored one higher, so
    // that 0 can mean not set: 6 stands for the value 5.
    return NgngIndexOf(table, first != 0 ? first - 1 : (*items)[size_t(wearId)].worn);
}

void SetDressChoice(CSystemParameter& sp, int32_t character, const std::vector<int32_t>& table, int32_t wearId,
                    int32_t ngngIndex, bool wearTableOnly)
{
    // An index one past the end, as the variant search may return, is ignored here.
    if (!WearList(sp, character) || ngngIndex < 0 || size_t(ngngIndex) >= table.size()) return;
    std::vector<WearItem>& items = sp.wearTable[size_t(character)];
    const int32_t d = table[size_t(ngngIndex)];
    if (!wearTableOnly && sp.dressCharacter >= 1) {
        sp.dressCharacter = (d + 1) & 0xFF;
        return;
    }
    // The range tests must precede the nude test, which indexes the list with wearId.
    if (items[0].worn != 0 || wearId < 0 || size_t(wearId) >= items.size() || items[size_t(wearId)].nude != 0)
        items[0].worn = uint8_t(d + 1);
    else
        items[size_t(wearId)].worn = uint8_t(d);
}
