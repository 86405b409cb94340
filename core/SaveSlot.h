#pragma once
// The core's own fields of a save slot file "save\no%03d": the head (script
// digest, the size s of thumbnail + summary, the thumbnail pixels) and the
// slot summary SaveSlotInfo of 592 bytes that the save and load screen shows
// without reading the rest. After them come the parts of their owners, in
// the order the core fixes (CoreSave.cpp).
//
// Every file is written whole into memory first and then written over the
// old one through the save-file writer (a temporary renamed over the file),
// so a failed save leaves the previous file as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "platform/Clock.h"

constexpr size_t kScriptDigestSize = 32;
constexpr int32_t kSlotInfoSize = 592;
constexpr size_t kSlotDateUnits = 16;
constexpr size_t kSlotTimeUnits = 16;
constexpr size_t kSlotMessageUnits = 256;
// Longest summary message: one unit of the field is kept for its terminator.
constexpr size_t kSlotMessageMaxText = kSlotMessageUnits - 1;
// Offset of the thumbnail: digest and size field.
constexpr size_t kSlotHeadSize = kScriptDigestSize + 4;

struct SaveSlotInfo {
    std::u16string date;      // "%04d/%02d/%02d", empty when the clock cannot be read
    std::u16string time;      // "%02d:%02d:%02d"
    int32_t register0 = 0;
    int32_t register1 = 0;
    int32_t chartPosition = -1;
    int32_t labelIndex = -1;
    std::u16string message;   // lines separated by "\n"

    // The date and time fields from a local time.
    void SetTime(const platform::LocalTime& t);
    // 592 bytes; texts cut to their field less one unit for the terminator.
    void Write(ByteWriter& out) const;
    // The texts up to their first 0 unit within the field.
    bool Read(ByteReader& in);
    bool operator==(const SaveSlotInfo&) const = default;
};

// The head of a slot file as far as the summary.
struct SaveSlotHead {
    std::string digest;              // 32 characters
    int32_t size = 0;                // 592 + thumbnail bytes
    std::vector<uint8_t> thumbnail;
    SaveSlotInfo info;
};

// Reads digest, size, thumbnail and summary. False, with the reason, when
// the bytes stop early or the size is not 592 + t with t bytes present.
bool ReadSaveSlotHead(ByteReader& in, SaveSlotHead& head, std::string* error = nullptr);

// A history message cleaned for the summary: "\A", "\B" and "\n" kept as
// they stand, any other backslash pair removed, "<...>" markup removed.
std::u16string CleanSummaryText(std::u16string_view text);
// Appends a line ("\n" between lines) unless the field would then pass
// kSlotMessageMaxText units; false (field unchanged) when it does not fit.
bool AppendSummaryLine(std::u16string& field, std::u16string_view line);

// "ssYYMMDD_HHMMSS_NNN": two digits each of the year, month, day, hour,
// minute and second, and the counter in three digits (at least).
std::u16string SnapshotFileName(const platform::LocalTime& t, int32_t counter);

// Writes a save file whole. The default is platform::WriteFileAtomic; tests
// put in a writer that fails, or one that dies halfway.
using SaveFileWriter = std::function<bool(std::u16string_view path, const std::vector<uint8_t>& bytes)>;
bool WriteSaveFile(std::u16string_view path, const std::vector<uint8_t>& bytes);
// Null restores the default.
void SetSaveFileWriter(SaveFileWriter writer);
