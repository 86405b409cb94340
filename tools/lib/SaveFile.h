#pragma once
// Listings of the stored save files, shared by "vkxx-tool save show" and the
// tests: a slot file "save\no%03d" or the system data "common.dat", section
// by section with each part's offset, length and fields.
//
// Some parts hold as many entries as the game's configuration has (windows,
// per-character voice volumes) or exist only with a configured database;
// SaveLayout says what the game has. The walk stops at the first byte that
// does not fit the layout and says where. The chart's flags close both files
// and take what remains (their number depends on the chart's lines too).
#include <cstdint>
#include <string>
#include <vector>

struct SaveLayout {
    int32_t windows = 3;          // "mesg", "game", "info"
    int32_t voiceEntries = 0;     // per-character voice volumes
    bool camera = true;           // the camera part opens the slot body
    bool tables = false;          // a variable database with "common" and "private" sets
    bool achievements = false;    // an achievement database
    int32_t autoSelectBytes = 2;
};

// False with the offset of the first byte that does not fit (badOffset) and
// the reason; the listing then holds everything up to there.
bool ShowSlotFile(const std::vector<uint8_t>& bytes, const SaveLayout& layout, std::string& listing, std::string& error,
                  size_t& badOffset);
bool ShowSystemDataFile(const std::vector<uint8_t>& bytes, const SaveLayout& layout, std::string& listing,
                        std::string& error, size_t& badOffset);
