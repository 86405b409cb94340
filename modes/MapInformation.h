#pragma once
// The map information file "VKX MAP INFO r3": the places of the map, the time
// zones of the game day, the characters that can be met (choice records with
// stages) and the script variables that receive the player's choice. The map
// mode reads it once and asks it, at every entry, which icon stands where.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/DIB.h"

class CScript;

struct MapIconPosition {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const MapIconPosition&, const MapIconPosition&) = default;
};

struct MapPlaceRecord {
    uint8_t reserved = 0;   // read and kept, no effect
    int16_t x = 0;
    int16_t y = 0;
    // A triangle: with n icons at the place, icon k sits at n(n - 1)/2 + k.
    std::vector<MapIconPosition> iconPositions;
    friend bool operator==(const MapPlaceRecord&, const MapPlaceRecord&) = default;
};

struct MapStage {
    int32_t threshold = 0;
    // One per time zone: low byte the place number (1 to P, 0 nowhere), high
    // byte the icon number (1 to I, 0 no icon image).
    std::vector<uint16_t> entries;
    friend bool operator==(const MapStage&, const MapStage&) = default;
};

// The file as stored, names still in their code page; what the loader and the
// tool's listing share.
struct MapInfoFile {
    struct Choice {
        std::string variableA;   // progress: its value selects the stage
        std::string variableB;   // closed: the record counts only while it is 0
        std::vector<MapStage> stages;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    std::string timeZoneVariable;
    std::vector<int32_t> timeZones;
    std::vector<std::string> iconNames;
    std::vector<MapPlaceRecord> places;
    std::vector<Choice> choices;
    std::vector<std::string> resultVariables;
    friend bool operator==(const MapInfoFile&, const MapInfoFile&) = default;
};

constexpr char kMapInfoMagic[16] = "VKX MAP INFO r3";
// Counts are one byte below this; texts at most 255 bytes before their 0.
constexpr uint32_t kMapInfoMaxCount = 127;
constexpr size_t kMapInfoMaxText = 255;
// The largest file the format can describe; bytes beyond are never read.
constexpr size_t kMapInfoMaxBytes =
    16 + (kMapInfoMaxText + 1) + 1 + kMapInfoMaxCount * 4 + 1 + kMapInfoMaxCount * (kMapInfoMaxText + 1) + 1 +
    kMapInfoMaxCount * (6 + kMapInfoMaxCount * 8) + 1 +
    kMapInfoMaxCount * (2 * (kMapInfoMaxText + 1) + 1 + kMapInfoMaxCount * (5 + kMapInfoMaxCount * 2)) + 1 +
    kMapInfoMaxCount * (kMapInfoMaxText + 1);

// Reads the file's fields in order, every count and length checked against
// the bytes that remain. False with the reason (for the log) when the bytes
// are not a whole file; consumed is where the file ends (bytes after it are
// not part of it).
bool ParseMapInfo(const uint8_t* data, size_t size, MapInfoFile& out, std::u16string& reason, size_t& consumed);

// One icon standing at a place in the current time zone.
struct MapPlaceIcon {
    int16_t choice = 0;   // choice number, 1-based in file order
    UDIB icon;
};

struct MapChoiceRecord {
    int32_t* variableA = nullptr;
    int32_t* variableB = nullptr;
    std::vector<MapStage> stages;
};

class UEXMapConfiguration {
public:
    // Variables are looked up in this script machine; null: the one of the
    // global system parameters.
    explicit UEXMapConfiguration(CScript* script = nullptr);
    virtual ~UEXMapConfiguration();
    UEXMapConfiguration(const UEXMapConfiguration&) = delete;
    UEXMapConfiguration& operator=(const UEXMapConfiguration&) = delete;

    // Reads the file from disk, relative to the working folder. False (and
    // nothing kept) when it is missing or not a whole file.
    bool Load(std::u16string_view path);
    // The same over bytes already in memory.
    bool LoadFromBytes(const uint8_t* data, size_t size);
    bool IsLoaded() const { return loaded; }

    // Resets the result variables to -1, finds the current zone and fills the
    // place icons; false when the time is outside every zone or an icon fails.
    bool SelectTimeZone();
    // Icon n (1-based) into target; "null" is a transparent 1 x 1 image.
    bool IconImage(int32_t n, UDIB& target) const;
    // A result variable from the configuration, when no file is loaded.
    bool AddResultVariable(const char16_t* name, int32_t index);

    // ---- Lookups of the map mode ----
    int32_t PlaceCount() const { return int32_t(places.size()); }
    int32_t TimeZoneCount() const { return int32_t(timeZones.size()); }
    int32_t IconCount() const { return int32_t(iconNames.size()); }
    // False (0, 0) when i is not a place.
    bool PlacePosition(int32_t i, int32_t& x, int32_t& y) const;
    // Position k of the n icons at place i (entry n(n - 1)/2 + k); false (0, 0)
    // when the place or its triangle does not reach that far.
    bool IconPosition(int32_t i, int32_t n, int32_t k, int32_t& x, int32_t& y) const;
    // The icons at place i (those of place 0 when i is out of range; an empty
    // list without places).
    const std::vector<MapPlaceIcon>& PlaceIcons(int32_t i) const;
    std::vector<MapPlaceIcon>& PlaceIcons(int32_t i);
    int32_t* FirstResultVariable() const { return resultVariables.empty() ? nullptr : resultVariables[0]; }
    int32_t* TimeZoneVariable() const { return timeZoneVariable; }
    int32_t CurrentZone() const { return currentZone; }
    // The map mode's decision: into the first result variable when there is
    // one, then no current zone until the next entry.
    void StoreResult(int32_t value);

    // The loaded records, for tests and tools.
    const std::vector<int32_t>& TimeZones() const { return timeZones; }
    const std::vector<std::u16string>& IconNames() const { return iconNames; }
    const std::vector<MapPlaceRecord>& Places() const { return places; }
    const std::vector<MapChoiceRecord>& Choices() const { return choices; }
    const std::vector<int32_t*>& ResultVariables() const { return resultVariables; }

private:
    int32_t* Refer(const std::string& cp932Name) const;
    CScript& Script() const;
    void Clear();
    // Parses the bytes and keeps their records; false with the reason.
    bool Keep(const uint8_t* data, size_t size, std::u16string& reason);

    CScript* script_;
    bool loaded = false;
    int32_t currentZone = -1;
    std::vector<std::vector<MapPlaceIcon>> placeIcons;
    int32_t* timeZoneVariable = nullptr;
    std::vector<int32_t> timeZones;
    std::vector<std::u16string> iconNames;
    std::vector<MapPlaceRecord> places;
    std::vector<MapChoiceRecord> choices;
    std::vector<int32_t*> resultVariables;
    std::vector<MapPlaceIcon> noIcons_;   // the icon list when there are no places
};
