/*
 * Shows the script's message history as a fixed number of text lines with a scroll bar, and
 * replays the voices of a line the player picks. Open reads the layout once, prepares the lines
 * and starts at the newest entries; later scrolling goes through Wheel, which moves the top entry,
 * refills the lines and places the thumb. Update turns the cursor position into a hit code, stores
 * it and redraws on a change, and Decide acts on the stored code. Wheel stores a redraw code in
 * its place to have the new lines drawn.
 */
#include "screens/BackLog.h"

#include <algorithm>
#include <cmath>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"
#include "media/VoiceManager.h"
#include "screens/ConfirmKey.h"
#include "screens/HitTable.h"

namespace {

constexpr char16_t kSection[] = u"log screen";
// DrawLine puts a line's first row (the name) here; the text starts one
// line pitch below it.
constexpr int32_t kNameRow = 12;

// 0xAARRGGBB as a text image's 0x00BBGGRR.
uint32_t TextColorOf(uint32_t argb) { return (argb & 0xFFu) << 16 | (argb & 0xFF00u) | (argb >> 16 & 0xFFu); }

std::u16string ScriptText(const char16_t* text)
{
    // A null text becomes an empty one. The names are put into a copy, so the script's own text is
    // not changed.
    std::u16string out = text ? text : u"";
    GetSystemParameter().SubstituteNames(out);
    return out;
}

} // namespace

UBackLog::UBackLog()
    : replay_([](int32_t count, const char16_t* const* names) { GetVoiceManager().PlayList(count, names); })
{
}

// The division rounds down: 600 pixels over 7 lines give 85 each, and the last 5 rows belong to no
// line.
int32_t UBackLog::LineHeight() const { return GetSystemParameter().screenHeight / lines_; }

void UBackLog::LoadLayout()
{
    const ConfigSection* section = BindSection(kSection);
    LoadImageByKey(u"bar", bar_);
    LoadImageByKey(u"up button", upButton_);
    LoadImageByKey(u"down button", downButton_);
    LoadImageByKey(u"logo", logo_);
    LoadImageByName(ConfigValue(section, u"voice icon").AsText(), voiceIcon_);
    LoadImageByName(ConfigValue(section, u"voice frame").AsText(), voiceFrame_);
    // At least one line, because LineHeight divides by this and Open writes to the first line.
    lines_ = std::max(ConfigValue(section, u"lines").AsInt(), 1);
    highlightColor_ = ConfigValue(section, u"voice color").AsUnsigned();
    nameColor_ = ConfigValue(u"message window", u"name color").AsUnsigned();
    // The bar holds the thumb in its left half and the track in its right.
    const int32_t half = bar_.Width() / 2;
    // With an odd width the track takes the spare column: 41 pixels give a thumb of 20 and a track
    // of 21.
    bar_.cell = DIBRect{half, 0, bar_.Width() - half, bar_.Height()};
    // Both lists hold lines_ elements from here on; the loops index them up to lines_ without a
    // further check.
    lineTexts_.assign(size_t(lines_), UDIBText());
    lineVoices_.assign(size_t(lines_), {});
    SetLoaded();
}

void UBackLog::SetUpLines()
{
    CSystemParameter& sp = GetSystemParameter();
    const int32_t height = LineHeight();
    for (int32_t i = 0; i < lines_; ++i) {
        UDIBText& line = lineTexts_[size_t(i)];
        // A negative line length would turn into a huge unsigned one, hence the lower bound of 0.
        line.Init(&sp.defaultFont, sp.fontWidth, width_, height, uint32_t(std::max(sp.lineLength, 0)), sp.fontHeight);
        line.edge = sp.fontEdge;
        line.shadowOffset = sp.fontShadow;
        line.offsetX = leftPos_;
        line.offsetY = i * height;
        lineVoices_[size_t(i)].clear();
    }
}

bool UBackLog::Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop)
{
    if (!IsLoaded()) LoadLayout();
    BeginOpen(id, snapshot, canvas, backdrop);
    SetHitCode(kHitNone);

    const ConfigSection* section = GetSection();
    if (canvas) {
        if (snapshot) canvas->Copy(*snapshot);
        UDIB base;
        if (LoadImageByName(ConfigValue(section, u"base").AsText(), base)) canvas->Draw(kBlendOwn, 0, 0, base);
        canvas->FillBlend(nullptr, ConfigValue(section, u"back color").AsUnsigned());
    }
    leftPos_ = ConfigValue(section, u"left pos").AsInt();
    width_ = ConfigValue(section, u"width").AsInt();
    // Needs leftPos_ and width_, and must come before Wheel below, which writes text into these
    // lines.
    SetUpLines();

    entries_ = GetSystemParameter().script.HistoryCount();
    // With 25 entries and 10 lines the top is 15, so entries 15 to 24 show and the thumb ratio is
    // 0.4.
    maximumTop_ = top_ = std::max(entries_ - lines_, 0);
    replaying_ = 0;
    thumbRatio_ = entries_ == 0 || entries_ < lines_ ? 1.0 : double(lines_) / double(entries_);
    // A zero step moves nothing but still fills the lines, places the thumb and asks for a redraw.
    Wheel(0.0f);

    // Done after Wheel, which clears every line when the history is empty. The changed offsets
    // last until SetUpLines runs at the next Open.
    if (entries_ == 0) {
        const CSystemParameter& sp = GetSystemParameter();
        UDIBText& first = lineTexts_[0];
        first.offsetX = 0;
        first.offsetY = sp.screenHeight / 2 - LineHeight() / 2;
        first.DrawString(sp.screenWidth / 2, 0, kEmptyText, 1, 0);
    }
    return true;
}

void UBackLog::FillLines()
{
    const CScript& script = GetSystemParameter().script;
    const int32_t textTop = kNameRow + GetSystemParameter().fontHeight;
    for (int32_t i = 0; i < lines_; ++i) {
        UDIBText& line = lineTexts_[size_t(i)];
        std::vector<int32_t>& voices = lineVoices_[size_t(i)];
        const int32_t entry = top_ + i;
        if (entry >= entries_) {
            // With fewer entries than lines, the spare lines are emptied along with their voices,
            // so they can't be picked.
            line.Clear();
            voices.clear();
            continue;
        }
        // The history counts from its oldest entry, as the lines do.
        const ScriptMessage message = script.HistoryMessage(entry);
        // With a font height of 24 the text starts at 36, which leaves the row at 12 for the name.
        line.SetTextAndValue(textTop, ScriptText(script.GetText(message.text)));
        line.DrawAll();
        if (message.name >= 0) {
            if (const char16_t* name = script.GetName(message.name))
                line.DrawLine(ScriptText(name), TextColorOf(nameColor_));
        }
        voices = message.voices;
    }
}

void UBackLog::PlaceThumb()
{
    const int32_t height = bar_.Height();
    if (thumbRatio_ >= 1.0) {
        thumbTop_ = 0;
        thumbBottom_ = height;
        return;
    }
    // A ratio below 1 means there are more entries than lines, so entries_ is not zero. For a bar
    // of 400, 25 entries, 10 lines and top 15, the thumb runs from 240 to 400. The product is
    // taken in 64 bits so that it can't overflow.
    thumbTop_ = int32_t(int64_t(height) * top_ / entries_);
    thumbBottom_ = int32_t(thumbRatio_ * height + thumbTop_);
}

void UBackLog::Wheel(float step)
{
    // Rounds towards the older entries: -0.5 scrolls back one line, while 0.5 becomes 0 and only
    // refills.
    const double lines = std::floor(double(step));
    if (!(lines == 0.0)) {
        if ((top_ == 0 && lines < 0) || (top_ == maximumTop_ && lines > 0)) return;
        // Clamped before the conversion to int32_t, so a large step stops at an end: from top 3, a
        // page of 10 back gives 0.
        const int32_t next = int32_t(std::clamp(double(top_) + lines, 0.0, double(maximumTop_)));
        if (next == top_) return;
        top_ = next;
    }
    FillLines();
    PlaceThumb();
    SetHitCode(kHitRedraw);
}

int32_t UBackLog::CodeUnderPointer()
{
    const CSystemParameter& sp = GetSystemParameter();
    const int32_t x = sp.cursorX, y = sp.cursorY;
    if (upButton_.HitTest(x, y)) {
        upButton_.SetCell(kCellHover);
        return kUp;
    }
    if (downButton_.HitTest(x, y)) {
        downButton_.SetCell(kCellHover);
        return kDown;
    }
    if (x < bar_.offsetX || x >= bar_.offsetX + bar_.cell.width) {
        const int32_t height = LineHeight();
        if (x < 0 || x >= sp.screenWidth || height <= 0) return kHitNone;
        for (int32_t i = 0; i < lines_; ++i) {
            if (!lineVoices_[size_t(i)].empty() && y >= i * height && y < (i + 1) * height) return kLineFirst + i;
        }
        return kHitNone;
    }
    if (y < bar_.offsetY || y >= bar_.offsetY + bar_.Height()) return kHitNone;
    // The thumb itself gives no code, so paging with the key held on the track ends once the thumb
    // is under the cursor.
    if (y < bar_.offsetY + thumbTop_) return kPageBack;
    if (y >= bar_.offsetY + thumbBottom_) return kPageForward;
    return kHitNone;
}

bool UBackLog::Update(UDIB& target)
{
    upButton_.SetCell(kCellNormal);
    downButton_.SetCell(kCellNormal);
    const int32_t code = CodeUnderPointer();
    if (IsUnchanged(code)) return false;
    // Stored before Decide, which reads the stored code rather than taking one.
    SetHitCode(code);
    // Held on an arrow or the bar, the scrolling repeats every frame.
    if (code < kLineFirst && IsConfirmKeyDown()) {
        Decide();
        // Wheel returns without storing a code when the list is already at its end, so the redraw
        // code is set here in either case.
        SetHitCode(kHitRedraw);
    }

    BeginRedraw(target);
    const CSystemParameter& sp = GetSystemParameter();
    const int32_t height = LineHeight();
    for (int32_t i = 0; i < lines_; ++i) {
        const UDIBText& line = lineTexts_[size_t(i)];
        // Compares the local code, since the stored one may have been replaced by the redraw code
        // above.
        if (code == kLineFirst + i) {
            const DIBRect band{0, i * height, sp.screenWidth, height};
            target.FillBlend(&band, highlightColor_);
            target.Draw(kBlendOwn, 0, i * height, voiceFrame_);
        }
        target.Draw(kBlendOwn, 0, 0, line);
        if (!lineVoices_[size_t(i)].empty())
            target.Draw(kBlendOwn, line.offsetX - voiceIcon_.Width(), line.offsetY, voiceIcon_);
    }
    target.Draw(kBlendOwn, 0, 0, logo_);
    target.Draw(kBlendOwn, 0, 0, bar_);
    const DIBRect thumb{0, thumbTop_, bar_.Width() / 2, thumbBottom_ - thumbTop_};
    if (thumb.width > 0 && thumb.height > 0) target.Draw(kBlendOwn, 0, thumbTop_, bar_, &thumb);
    target.Draw(kBlendOwn, 0, 0, upButton_);
    target.Draw(kBlendOwn, 0, 0, downButton_);
    GetSystemParameter().redrawAll = 1;
    return true;
}

bool UBackLog::Decide()
{
    const int32_t code = GetHitCode();
    switch (code) {
    case kUp: Wheel(-1.0f); return true;
    case kDown: Wheel(1.0f); return true;
    case kPageBack: Wheel(float(-lines_)); return true;
    case kPageForward: Wheel(float(lines_)); return true;
    default: break;
    }
    // Bounds the index into lineVoices_; a code outside the lines does nothing and still returns
    // true.
    if (code < kLineFirst || code >= kLineFirst + lines_) return true;
    const std::vector<int32_t>& voices = lineVoices_[size_t(code - kLineFirst)];
    if (voices.empty()) return true;
    const CScript& script = GetSystemParameter().script;
    std::vector<const char16_t*> names;
    names.reserve(voices.size());
    for (int32_t index : voices) names.push_back(script.GetString(index));
    // The name array ends with this function, so a hook that needs it later has to copy it.
    if (replay_) replay_(int32_t(names.size()), names.data());
    replaying_ = 1;
    return true;
}
