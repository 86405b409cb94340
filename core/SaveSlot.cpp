/*
 * Reads and writes the leading part of a save slot file and prepares the texts shown in its
 * summary. Write and Read of SaveSlotInfo must keep the same field order and widths, because the
 * format has no tags. ReadSaveSlotHead builds on Read, and whole files go out through one
 * replaceable writer.
 */
#include "core/SaveSlot.h"

#include "base/Format.h"
#include "platform/FileSystem.h"

namespace {

// A text in a fixed field of units: cut to units - 1, zero filled.
void WriteField(ByteWriter& out, std::u16string_view text, size_t units)
{
    const size_t n = std::min(text.size(), units - 1);
    out.Units(text.substr(0, n));
    for (size_t i = n; i < units; ++i) out.U16(0);
}

bool ReadField(ByteReader& in, size_t units, std::u16string& text)
{
    std::u16string raw;
    if (!in.Units(units, raw)) return false;
    // Without a zero unit find gives npos and the full field is kept. The reader has passed all
    // units either way, so the next field lines up.
    const size_t end = raw.find(u'\0');
    text = raw.substr(0, end);
    return true;
}

SaveFileWriter& Writer()
{
    static SaveFileWriter writer;
    return writer;
}

} // namespace

void SaveSlotInfo::SetTime(const platform::LocalTime& t)
{
    date = FormatText(u"%04d/%02d/%02d", t.year, t.month, t.day);
    time = FormatText(u"%02d:%02d:%02d", t.hour, t.minute, t.second);
}

// The three texts take 16 + 16 + 256 units, or 576 bytes, and the four numbers 16 more, which
// makes kSlotInfoSize.
void SaveSlotInfo::Write(ByteWriter& out) const
{
    WriteField(out, date, kSlotDateUnits);
    WriteField(out, time, kSlotTimeUnits);
    out.I32(register0);
    out.I32(register1);
    out.I32(chartPosition);
    out.I32(labelIndex);
    WriteField(out, message, kSlotMessageUnits);
}

bool SaveSlotInfo::Read(ByteReader& in)
{
    // Filled aside first, so a short read leaves this object unchanged.
    SaveSlotInfo r;
    if (!ReadField(in, kSlotDateUnits, r.date) || !ReadField(in, kSlotTimeUnits, r.time) || !in.I32(r.register0) ||
        !in.I32(r.register1) || !in.I32(r.chartPosition) || !in.I32(r.labelIndex) ||
        !ReadField(in, kSlotMessageUnits, r.message))
        return false;
    *this = std::move(r);
    return true;
}

// Fills head as it goes, so after a failure it may be partly overwritten.
bool ReadSaveSlotHead(ByteReader& in, SaveSlotHead& head, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    std::vector<uint8_t> digest;
    if (!in.Bytes(kScriptDigestSize, digest)) return fail("the script digest is cut short");
    head.digest.assign(digest.begin(), digest.end());
    if (!in.I32(head.size)) return fail("the size field is cut short");
    // Must precede the subtraction below, which would otherwise go negative and become a huge
    // size_t. A size of 1592 means 1000 thumbnail bytes.
    if (head.size < kSlotInfoSize) return fail("the size field is below 592");
    if (size_t(head.size) > in.Remaining()) return fail("the size field passes the end of the file");
    if (!in.Bytes(size_t(head.size - kSlotInfoSize), head.thumbnail)) return fail("the thumbnail is cut short");
    if (!head.info.Read(in)) return fail("the summary is cut short");
    return true;
}

// For example "\Aab\x<b>c" becomes "\Aabc". A lone backslash at the end is kept.
std::u16string CleanSummaryText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const char16_t next = text[i + 1];
            if (next == u'A' || next == u'B' || next == u'n') out.append(text.substr(i, 2));
            ++i;
        } else if (c == u'<') {
            const size_t close = text.find(u'>', i + 1);
            // An unclosed "<" drops the rest of the text.
            if (close == std::u16string_view::npos) break;
            i = close;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool AppendSummaryLine(std::u16string& field, std::u16string_view line)
{
    // The separator counts towards the limit: after 200 units a line of 54 fits, one of 55 does
    // not.
    const size_t separator = field.empty() ? 0 : 1;
    if (field.size() + separator + line.size() > kSlotMessageMaxText) return false;
    if (separator) field.push_back(u'\n');
    field.append(line);
    return true;
}

std::u16string SnapshotFileName(const platform::LocalTime& t, int32_t counter)
{
    return FormatText(u"ss%02d%02d%02d_%02d%02d%02d_%03d", t.year % 100, t.month, t.day, t.hour, t.minute, t.second,
                      counter);
}

bool WriteSaveFile(std::u16string_view path, const std::vector<uint8_t>& bytes)
{
    if (Writer()) return Writer()(path, bytes);
    return platform::WriteFileAtomic(path, bytes);
}

void SetSaveFileWriter(SaveFileWriter writer) { Writer() = std::move(writer); }
