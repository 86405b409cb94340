#pragma once
// The two tables of unlockable extra content: the CG gallery read from
// "cg.dat" (pictures in groups and pages, unlocked by name) and the scene
// list read from "scene.dat" (scenes for replay, marked as seen). Their
// flags are kept in the system data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"

struct GalleryEntry {
    uint8_t unlocked = 0;             // remembered result of IsEntryUnlocked
    uint8_t flag = 0;                 // from the file
    std::vector<int32_t> names;       // name indices that must all be unlocked
    std::vector<std::vector<int32_t>> variants;
};

struct GalleryName {
    uint8_t unlocked = 0;
    std::u16string name;              // as stored, a leading "*" included
};

using GalleryPage = std::vector<GalleryEntry>;
using GalleryGroup = std::vector<GalleryPage>;

// Flags read from a stream, not yet applied (empty when the stored count
// did not match and the defaults stay).
struct StagedFlags {
    bool apply = false;
    std::vector<uint8_t> bytes;
};

// "cg.dat" bytes into groups and names; false (outputs untouched) when the
// data is truncated.
bool ParseGalleryData(const uint8_t* data, size_t size, std::vector<GalleryGroup>& groups, std::vector<GalleryName>& names);
void WriteGalleryData(ByteWriter& out, const std::vector<GalleryGroup>& groups, const std::vector<GalleryName>& names);

// The flags part shared by both tables: int32 count, then one byte each. A
// stored count that differs from `expected` skips the stored bytes.
bool ParseFlagsPart(ByteReader& in, size_t expected, StagedFlags& staged);

class CCGGallery {
public:
    virtual ~CCGGallery() = default;
    virtual bool Load(const char16_t* fileName);
    virtual void WriteFlags(ByteWriter& out) const;
    virtual bool ReadFlags(ByteReader& in);
    virtual bool UnlockName(std::u16string_view name);
    virtual void UnlockAll();
    virtual bool PageHasUnlocked(int32_t group, int32_t page);
    virtual bool SelectPage(int32_t group, int32_t page);
    virtual bool PreviousPage();
    virtual bool NextPage();
    virtual void ClearSelection();
    virtual bool PreviousEntry();
    virtual bool NextEntry();
    virtual GalleryEntry* GetVariantEntry(int32_t group, int32_t page, int32_t entry);
    virtual GalleryEntry* CurrentEntry();
    virtual const char16_t* NameText(int32_t i) const;
    virtual int32_t GroupCount() const;
    virtual int32_t CurrentEntryIndex() const { return currentEntry; }
    virtual int32_t PageCount(int32_t group) const;
    virtual int32_t EntryCount() const;
    virtual int32_t PageUnlockedCount(int32_t group, int32_t page, int32_t& total);
    virtual int32_t GroupPercent(int32_t group);
    virtual int32_t TotalPercent();

    // Load from bytes already in memory.
    bool LoadBytes(const uint8_t* data, size_t size);
    bool IsEntryUnlocked(GalleryEntry& entry);
    bool ParseFlags(ByteReader& in, StagedFlags& staged) const { return ParseFlagsPart(in, names.size(), staged); }
    void ApplyFlags(const StagedFlags& staged);

    int32_t CurrentGroup() const { return currentGroup; }
    int32_t CurrentPage() const { return currentPage; }

    std::vector<GalleryGroup> groups;
    std::vector<GalleryName> names;

private:
    GalleryPage* FindPage(int32_t group, int32_t page);
    // Steps (group, page) forwards or backwards over all pages; false when
    // there are none.
    bool StepPage(int32_t direction, int32_t& group, int32_t& page) const;

    int32_t currentGroup = -1;
    int32_t currentPage = -1;
    int32_t currentEntry = -1;
};

struct ThumbnailItem {
    uint8_t seen = 0;
    std::u16string names[3];
};

struct ThumbnailRange {
    int32_t first = 0;
    int32_t count = 0;
};

class CThumbnail {
public:
    virtual ~CThumbnail() = default;
    virtual bool Load(const char16_t* fileName);
    virtual void WriteFlags(ByteWriter& out) const;
    virtual bool ReadFlags(ByteReader& in);
    virtual void MarkSeen(std::u16string_view name);
    virtual void MarkAllSeen();
    virtual bool IsSeen(std::u16string_view name) const;
    virtual int32_t IsEntrySeen(int32_t i) const;
    virtual int32_t AnySeen(int32_t group, int32_t item) const;
    virtual int32_t GroupCount() const { return int32_t(groups.size()); }
    virtual int32_t ItemCount(int32_t group) const;
    virtual int32_t ItemRange(int32_t group, int32_t item, int32_t& count) const;
    virtual int32_t GetEntry(int32_t i, std::u16string* name1, std::u16string* name2, std::u16string* name3) const;
    virtual int32_t SeenCount(int32_t group, int32_t item) const;
    virtual int32_t SeenPercent() const;

    // Load from the text already in memory (UTF-8).
    void LoadText(std::string_view text);
    bool ParseFlags(ByteReader& in, StagedFlags& staged) const { return ParseFlagsPart(in, entries.size(), staged); }
    void ApplyFlags(const StagedFlags& staged);

    std::vector<ThumbnailItem> entries;
    std::vector<std::vector<ThumbnailRange>> groups;

private:
    const ThumbnailRange* FindItem(int32_t group, int32_t item) const;
};
