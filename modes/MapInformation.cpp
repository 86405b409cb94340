/*
 * Reads the map information file into records and works out from script variables which icons
 * stand at which place. MapInfoReader checks counts and texts against the remaining bytes,
 * ParseMapInfo hands back a whole result or an empty one, and Keep moves it into the configuration
 * and looks up the variables. SelectTimeZone then has to run at each entry, because it fills the
 * icon lists that PlaceIcons returns. Without a file, AddResultVariable supplies the result
 * variables instead and the other lists stay empty.
 */
#include "modes/MapInformation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/ByteStream.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "platform/Text.h"
#include "core/Script.h"
#include "core/SystemParameter.h"
#include "platform/FileSystem.h"

namespace {

// Reads the file's fields in order; the first fault ends the reading and
// names itself in reason.
class MapInfoReader {
public:
    MapInfoReader(const uint8_t* data, size_t size) : in_(data, size), data_(data) {}

    bool Read(MapInfoFile& out)
    {
        if (in_.Remaining() < sizeof kMapInfoMagic) return Fail(u"ファイルが途中で終わっています");
        if (std::memcmp(data_, kMapInfoMagic, sizeof kMapInfoMagic) != 0) return Fail(u"識別子が違います");
        in_.Skip(sizeof kMapInfoMagic);
        if (!Text(out.timeZoneVariable)) return false;
        uint8_t n = 0;
        if (!Count(n, 4)) return false;
        out.timeZones.resize(n);
        for (int32_t& zone : out.timeZones) in_.I32(zone);
        if (!Texts(out.iconNames)) return false;
        if (!Count(n, 6)) return false;
        out.places.resize(n);
        for (MapPlaceRecord& place : out.places) {
            uint16_t x = 0, y = 0;
            uint8_t positions = 0;
            // Six bytes are the reserved byte, two 16-bit coordinates and the position count. The
            // check is repeated per place because the positions of the places before it may have
            // used up the room that Count found.
            if (!Need(6)) return false;
            in_.U8(place.reserved), in_.U16(x), in_.U16(y);
            place.x = int16_t(x), place.y = int16_t(y);
            if (!Count(positions, 8)) return false;
            place.iconPositions.resize(positions);
            for (MapIconPosition& p : place.iconPositions) in_.I32(p.x), in_.I32(p.y);
        }
        // The smallest choice is 3 bytes: two empty texts, which are a terminator each, and a
        // stage count of 0.
        if (!Count(n, 3)) return false;
        out.choices.resize(n);
        for (MapInfoFile::Choice& choice : out.choices) {
            uint8_t stages = 0;
            if (!Text(choice.variableA) || !Text(choice.variableB) || !Count(stages, 5)) return false;
            choice.stages.resize(stages);
            for (MapStage& stage : choice.stages) {
                uint8_t entries = 0;
                if (!Need(4)) return false;
                in_.I32(stage.threshold);
                if (!Count(entries, 2)) return false;
                stage.entries.resize(entries);
                for (uint16_t& entry : stage.entries) in_.U16(entry);
            }
        }
        return Texts(out.resultVariables);
    }

    size_t Position() const { return in_.Position(); }
    const std::u16string& Reason() const { return reason_; }

private:
    bool Fail(const char16_t* reason)
    {
        reason_ = reason;
        return false;
    }
    bool Need(size_t bytes) { return in_.Remaining() >= bytes || Fail(u"ファイルが途中で終わっています"); }
    // A count byte below 128, and room for that many items of at least
    // itemSize bytes each.
    bool Count(uint8_t& n, size_t itemSize)
    {
        if (!Need(1)) return false;
        in_.U8(n);
        if (n > kMapInfoMaxCount) return Fail(u"個数が128以上です");
        return in_.Fits(n, itemSize) || Fail(u"ファイルが途中で終わっています");
    }
    // A zero-terminated text of at most 255 bytes before the terminator.
    bool Text(std::string& out)
    {
        const uint8_t* at = data_ + in_.Position();
        // The window holds the longest text and its terminator, 256 bytes. No zero in a full
        // window means the text is too long; none in a shorter one means the file ended first.
        const size_t window = std::min(in_.Remaining(), kMapInfoMaxText + 1);
        const void* zero = std::memchr(at, 0, window);
        if (!zero) return Fail(window > kMapInfoMaxText ? u"名前が255バイトを超えています" : u"ファイルが途中で終わっています");
        const size_t length = size_t(static_cast<const uint8_t*>(zero) - at);
        out.assign(reinterpret_cast<const char*>(at), length);
        in_.Skip(length + 1);
        return true;
    }
    bool Texts(std::vector<std::string>& out)
    {
        uint8_t n = 0;
        if (!Count(n, 1)) return false;
        out.resize(n);
        for (std::string& text : out)
            if (!Text(text)) return false;
        return true;
    }

    ByteReader in_;
    const uint8_t* data_;
    std::u16string reason_;
};

} // namespace

bool ParseMapInfo(const uint8_t* data, size_t size, MapInfoFile& out, std::u16string& reason, size_t& consumed)
{
    out = MapInfoFile{};
    MapInfoReader reader(data, data ? size : 0);
    if (!reader.Read(out)) {
        out = MapInfoFile{};
        reason = reader.Reason();
        consumed = 0;
        return false;
    }
    consumed = reader.Position();
    return true;
}

UEXMapConfiguration::UEXMapConfiguration(CScript* script) : script_(script) {}

UEXMapConfiguration::~UEXMapConfiguration() = default;

CScript& UEXMapConfiguration::Script() const { return script_ ? *script_ : GetSystemParameter().script; }

int32_t* UEXMapConfiguration::Refer(const std::string& cp932Name) const
{
    const std::u16string name = WideFromAnsi(cp932Name);
    return Script().ReferVariable(name.c_str());
}

// Also forgets variables added through AddResultVariable. Both loaders call it first, so a failed
// load leaves an empty configuration and not the former one.
void UEXMapConfiguration::Clear()
{
    loaded = false;
    currentZone = -1;
    placeIcons.clear();
    timeZoneVariable = nullptr;
    timeZones.clear();
    iconNames.clear();
    places.clear();
    choices.clear();
    resultVariables.clear();
}

bool UEXMapConfiguration::Load(std::u16string_view path)
{
    Clear();
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return false;
    // Never more than the largest file the format can describe.
    const int64_t fileSize = file.Size();
    std::vector<uint8_t> bytes(fileSize >= 0 ? std::min(size_t(fileSize), kMapInfoMaxBytes) : kMapInfoMaxBytes);
    size_t size = 0;
    // A read may deliver less than asked for, so reading goes on until the buffer is full or a
    // read gives nothing; that also finds the length when Size() was negative.
    while (size < bytes.size()) {
        const size_t got = file.Read(bytes.data() + size, bytes.size() - size);
        if (got == 0) break;
        size += got;
    }
    bytes.resize(size);
    std::u16string reason;
    if (Keep(bytes.data(), bytes.size(), reason)) return true;
    LogWrite(0, u"UEXMapConfiguration::Load : マップ情報ファイルを読めません : %s : %s\n", std::u16string(path).c_str(),
             reason.c_str());
    return false;
}

bool UEXMapConfiguration::LoadFromBytes(const uint8_t* data, size_t size)
{
    Clear();
    std::u16string reason;
    if (Keep(data, size, reason)) return true;
    LogWrite(0, u"UEXMapConfiguration::Load : マップ情報ファイルを読めません : %s\n", reason.c_str());
    return false;
}

// Expects a cleared object, because the lists are appended to. Nothing is changed when parsing
// fails.
bool UEXMapConfiguration::Keep(const uint8_t* data, size_t size, std::u16string& reason)
{
    MapInfoFile file;
    size_t consumed = 0;
    if (!ParseMapInfo(data, size, file, reason, consumed)) return false;
    // Variables are referred only once the whole file is known to be sound,
    // in the order the file names them.
    timeZoneVariable = Refer(file.timeZoneVariable);
    timeZones = std::move(file.timeZones);
    iconNames.reserve(file.iconNames.size());
    for (const std::string& name : file.iconNames) iconNames.push_back(WideFromAnsi(name));
    places = std::move(file.places);
    choices.reserve(file.choices.size());
    for (MapInfoFile::Choice& c : file.choices) {
        MapChoiceRecord& record = choices.emplace_back();
        record.variableA = Refer(c.variableA);
        record.variableB = Refer(c.variableB);
        record.stages = std::move(c.stages);
    }
    for (const std::string& name : file.resultVariables) resultVariables.push_back(Refer(name));
    // One list per place, so that SelectTimeZone can turn place numbers into indexes. Once loaded
    // is set, AddResultVariable refuses further variables.
    placeIcons.resize(places.size());
    loaded = true;
    return true;
}

// The result variables are reset and the icon lists emptied before anything can fail, so a false
// return does not leave the previous entry's answer behind.
bool UEXMapConfiguration::SelectTimeZone()
{
    for (int32_t* variable : resultVariables)
        if (variable) *variable = -1;
    for (auto& list : placeIcons) list.clear();

    currentZone = -1;
    if (timeZoneVariable) {
        // The variable must equal a zone's value exactly; among equal values the first zone wins.
        const auto found = std::find(timeZones.begin(), timeZones.end(), *timeZoneVariable);
        if (found != timeZones.end()) currentZone = int32_t(found - timeZones.begin());
    }
    // Having no zones, as when no file is loaded, is a success with empty lists. Dropping the
    // variable makes TimeZoneVariable() null, and the map mode then uses its untimed base images.
    if (timeZones.empty()) {
        timeZoneVariable = nullptr;
        return true;
    }
    if (currentZone == -1) {
        // Without the variable there is no time to report: -1 stands for it.
        LogWrite(0, u"現在は設定されたtime zone外なので処理は中断 : %d\n", timeZoneVariable ? *timeZoneVariable : -1);
        return false;
    }

    for (size_t c = 0; c < choices.size(); ++c) {
        const MapChoiceRecord& choice = choices[c];
        if (!choice.variableA || !choice.variableB || *choice.variableB != 0) continue;
        const int32_t progress = *choice.variableA;
        // The stage in force is the one before the first threshold above the progress, or the
        // first stage when the progress is still below it. With thresholds 10, 20, 30: progress 5
        // and 10 give stage 0, 25 gives stage 1, and 30 finds no later threshold, so the choice is
        // left out.
        const auto later = std::find_if(choice.stages.begin(), choice.stages.end(),
                                        [progress](const MapStage& s) { return s.threshold > progress; });
        if (later == choice.stages.end()) continue;
        const MapStage& stage = later == choice.stages.begin() ? *later : *(later - 1);
        // A stage too short for the current zone places the choice nowhere.
        const uint16_t entry = size_t(currentZone) < stage.entries.size() ? stage.entries[size_t(currentZone)] : 0;
        // Entry 0x0203 is icon 2 at place 3, list index 2. The high byte is read as signed, so
        // 0x80 and above turn negative and are refused by IconImage.
        const int32_t iconNumber = int8_t(entry >> 8);
        const int32_t placeNumber = entry & 0xFF;
        UDIB icon;
        // The icon is loaded before the place is looked at, so an icon that fails ends the
        // selection even for an entry with place 0.
        if (iconNumber != 0 && !IconImage(iconNumber, icon)) return false;
        if (placeNumber >= 1 && size_t(placeNumber) <= placeIcons.size()) {
            MapPlaceIcon& placed = placeIcons[size_t(placeNumber - 1)].emplace_back();
            // c counts skipped choices too, so the number stays the record's place in the file.
            placed.choice = int16_t(c + 1);
            placed.icon = std::move(icon);
        }
    }
    return true;
}

bool UEXMapConfiguration::IconImage(int32_t n, UDIB& target) const
{
    if (n < 1 || size_t(n) > iconNames.size()) {
        LogWrite(0, u"指定されたicon番号は無効です : %d\n", n);
        return false;
    }
    const std::u16string& name = iconNames[size_t(n - 1)];
    if (EqualsNoCase(name, u"null")) return target.CreateFilled(1, 1, 0);
    return LoadImageByName(name.c_str(), target);
}

bool UEXMapConfiguration::AddResultVariable(const char16_t* name, int32_t index)
{
    if (loaded || !name || index < 0) return false;
    int32_t* variable = Script().ReferVariable(name);
    if (!variable) return false;
    // Slots below index that were not given yet stay null; SelectTimeZone and StoreResult pass
    // over null ones.
    if (resultVariables.size() < size_t(index) + 1) resultVariables.resize(size_t(index) + 1, nullptr);
    resultVariables[size_t(index)] = variable;
    return true;
}

bool UEXMapConfiguration::PlacePosition(int32_t i, int32_t& x, int32_t& y) const
{
    x = y = 0;
    if (i < 0 || size_t(i) >= places.size()) return false;
    x = places[size_t(i)].x;
    y = places[size_t(i)].y;
    return true;
}

bool UEXMapConfiguration::IconPosition(int32_t i, int32_t n, int32_t k, int32_t& x, int32_t& y) const
{
    x = y = 0;
    if (i < 0 || size_t(i) >= places.size() || n < 1 || k < 0 || k >= n) return false;
    const auto& positions = places[size_t(i)].iconPositions;
    // Rows of 1, 2, 3 positions follow one another: icon k = 1 of 3 is entry 3 + 1 = 4. 64 bits
    // keep the product from overflowing for a large n.
    const uint64_t at = uint64_t(n) * uint64_t(n - 1) / 2 + uint64_t(k);
    if (at >= positions.size()) return false;
    x = positions[size_t(at)].x;
    y = positions[size_t(at)].y;
    return true;
}

const std::vector<MapPlaceIcon>& UEXMapConfiguration::PlaceIcons(int32_t i) const
{
    if (placeIcons.empty()) return noIcons_;
    return i >= 0 && size_t(i) < placeIcons.size() ? placeIcons[size_t(i)] : placeIcons[0];
}

std::vector<MapPlaceIcon>& UEXMapConfiguration::PlaceIcons(int32_t i)
{
    // The caller may have written to the shared empty list through an earlier reference, so it is
    // emptied again. as_const picks the const overload; a plain call would recurse without end.
    noIcons_.clear();
    return const_cast<std::vector<MapPlaceIcon>&>(std::as_const(*this).PlaceIcons(i));
}

void UEXMapConfiguration::StoreResult(int32_t value)
{
    if (int32_t* variable = FirstResultVariable()) *variable = value;
    // The icon lists stay filled until SelectTimeZone runs again.
    currentZone = -1;
}
