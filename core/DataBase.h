#pragma once
// The variable databases (table sets of numeric tables read from CSV files
// that a value-tree document lists) and the achievement table, with their
// parts of the system data and of a save slot.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "base/ValueTree.h"

// Where a newly unlocked achievement is announced (the notice banner).
class IAchievementNotice {
public:
    virtual ~IAchievementNotice() = default;
    virtual void ShowAchievement(std::u16string_view name) = 0;
};

// Cells of one table set read from a stream, checked, not yet applied.
struct StagedTableCells {
    std::vector<std::vector<double>> tables;   // per table with "data": rows x cells, row by row
};

// Achievement flags read from a stream, not yet applied.
struct StagedAchievements {
    std::vector<std::pair<ValueNode*, bool>> flags;
};

class UDataBase {
public:
    UDataBase() = default;
    UDataBase(const UDataBase&) = delete;
    UDataBase& operator=(const UDataBase&) = delete;

    // Reads the database document: every string member of every object member
    // of the root is read as a CSV table of the anm resources and replaced by
    // the table. False for a null name; an unreadable document leaves no
    // tables and gives true.
    bool LoadVariableDatabase(const char16_t* fileName);
    // Builds a table from CSV text (code page 932); the table is named `name`.
    static ValueNode* TableFromCsv(std::string_view text, const char* memberName, std::u16string_view fileName);
    // Copies "init" over "data" in every table of "private"; false when the
    // set is missing or not an object.
    bool ResetPrivateTables();

    // The cells of a table set ("common" or "private").
    void WriteTableCells(ByteWriter& out, const char* set) const;
    bool ParseTableCells(ByteReader& in, const char* set, StagedTableCells& staged) const;
    void ApplyTableCells(const char* set, const StagedTableCells& staged);
    bool ReadTableCells(ByteReader& in, const char* set);

    // Reads the achievement document; every achievement gets "unlock" false.
    bool LoadAchievementDb(const char16_t* fileName);
    void WriteAchievements(ByteWriter& out) const;
    bool ParseAchievements(ByteReader& in, StagedAchievements& staged) const;
    static void ApplyAchievements(const StagedAchievements& staged);
    bool ReadAchievements(ByteReader& in);
    // Unlocks the achievement and announces it, once.
    void UnlockAchievement(std::u16string_view identifier);
    bool IsAchievementUnlocked(std::u16string_view identifier) const;

    // The table set (an object) or null.
    ValueNode* FindSet(const char* set) const;
    // The first table of the set whose "name" is the given one, or null.
    ValueNode* FindTable(const char* set, std::string_view nameUtf8) const;

    bool variableDbLoaded = false;
    bool achievementDbLoaded = false;
    ValueDocument variableDb;
    ValueDocument achievementDb;
    IAchievementNotice* notice = nullptr;
};
