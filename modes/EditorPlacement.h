#pragma once
// The scene editor's placement helpers that need no editor: bust-up picture
// names, the search for a picture that exists after the wear or the pose
// changed, and the dress choices in the wear table.
//
// A bust-up name is "bu" + character number (2 digits) + view letter + ngng
// digit + wear id (2 digits) + under-wear digit (counted from 1) + pose letter
// + face id (2 digits); its body, which the probes look for, is the name
// without the face.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CSystemParameter;
struct DIBRect;

// The point lies in the box (an empty box holds none).
bool BoxHolds(const DIBRect& box, int32_t x, int32_t y);

std::u16string FormatBustupName(int32_t character, char16_t view, int32_t ngng, int32_t wear, int32_t underWear,
                                char16_t pose, int32_t face);
std::u16string FormatBustupBodyName(int32_t character, char16_t view, int32_t ngng, int32_t wear, int32_t underWear,
                                    char16_t pose);

// Whether a picture of that name is registered; a miss writes the resource
// manager's level-2 line.
bool IsPictureRegistered(const std::u16string& name);
using PictureProbe = std::function<bool(const std::u16string& name)>;

// What the variant search starts from: the character, its view letter and
// wear id, the pose switch with its letters, the under-wear option count and
// the ngng table with the index the dress state gives.
struct BustupVariantQuery {
    int32_t character = 0;
    char16_t view = 0;
    int32_t wearId = 0;
    std::u16string_view poseLetters;
    int32_t pose = 0;
    int32_t underWearCount = 0;
    const std::vector<int32_t>* ngngTable = nullptr;
    int32_t ngngIndex = 0;
};

struct BustupVariant {
    bool found = false;
    int32_t pose = 0;        // pose switch value
    int32_t underWear = 0;   // under-wear switch value (the digit minus 1)
    // First ngng index from the query's on that has the picture; the table's
    // size when none has.
    int32_t ngngIndex = 0;
};

// Under-wear variants 1.. with ngng digit 5 for the current pose letter, then
// for pose 0 and pose 1 (the first two letters); with the variant found, the
// ngng values from the query's index upwards. Not found when none of them
// gives a picture (no third pose is tried); a pose beyond the letters is
// skipped.
BustupVariant SearchBustupVariant(const BustupVariantQuery& query, const PictureProbe& exists);

// Index of the first table entry equal to value; 0 when none is.
int32_t NgngIndexOf(const std::vector<int32_t>& table, int32_t value);
// The ngng index the dress state gives for a character (from 0) and wear id.
int32_t CurrentNgngIndex(const CSystemParameter& sp, const std::vector<int32_t>& table, int32_t character,
                         int32_t wearId);
// Writes table[ngngIndex] into the dress state: the common dress mode when it
// is on and wearTableOnly is false, else the wear table (item 0 when that one
// is worn, the wear id lies outside the list or the item is a nude one).
// Nothing for a character without a wear list or an index outside the table.
void SetDressChoice(CSystemParameter& sp, int32_t character, const std::vector<int32_t>& table, int32_t wearId,
                    int32_t ngngIndex, bool wearTableOnly);
