/*
 * Runs the two pop-up panels over the configuration screen: one for a character's voice switch and
 * volumes, one for the effect switches. The shared base class loads the frame, centres it, finds
 * the code under the pointer and redraws when that code changes. Each panel supplies its content,
 * its actions and, for sound, a slider drag. Opening must come first, since it loads the layout
 * and hands over the backdrop that marks the panel as open. Update stores the code in state_,
 * Decide acts on that stored code, and a handled action puts state_ back to redraw so the next
 * Update shows the new setting.
 */
#include "screens/DetailedSetting.h"

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"
#include "media/VoiceManager.h"
#include "scene/NoticePopup.h"
#include "scene/ObjectManager.h"
#include "screens/ConfirmKey.h"
#include "screens/HitTable.h"
#include "screens/ScreenSound.h"
#include "screens/SystemScreen.h"

namespace {

constexpr char16_t kSoundSection[] = u"detailed sound setting";
constexpr char16_t kEffectSection[] = u"detailed effect setting";
// Codes 2 to 5 flip bits 1 to 4 of effectBits; bit 0 belongs to code 1.
constexpr int32_t kForcedFirstCode = 2;
constexpr int32_t kForcedCodes = 4;

// For keys whose value is an image name; the back button and sliders go through LoadImageSpecText
// instead.
bool LoadByName(const ConfigSection* section, std::u16string_view key, UDIB& image)
{
    return LoadImageByName(ConfigValue(section, key).AsText(), image);
}

} // namespace

// ---------------------------------------------------------------- the frame

bool DetailedPanel::LoadFrame(const ConfigSection* section)
{
    // Without the base there is no size to centre by. The caller then leaves loaded_ at 0, so the
    // next opening tries again.
    if (!LoadByName(section, u"base", base_)) return false;
    LoadByName(section, u"hit table", hitTable_);
    const CSystemParameter& sp = GetSystemParameter();
    // On a screen 1280 wide, a base 800 wide starts at 640 - 400 = 240.
    baseOffset_ = Point{sp.screenWidth / 2 - base_.Width() / 2, sp.screenHeight / 2 - base_.Height() / 2};
    // The hit table takes the same offset as the base, so the codes stay under the elements they
    // belong to.
    base_.offsetX = hitTable_.offsetX = baseOffset_.x;
    base_.offsetY = hitTable_.offsetY = baseOffset_.y;
    LoadByName(section, u"check mark", checkMark_);
    return true;
}

// Adds to the offset the image already has, so it may run only once per loaded image; a second
// call would shift it twice.
void DetailedPanel::MoveByBase(UDIB& image) const
{
    image.offsetX += baseOffset_.x;
    image.offsetY += baseOffset_.y;
}

void DetailedPanel::BeginOpen(UDIB* backdrop)
{
    backdrop_ = backdrop;
    state_ = kHitRedraw;
}

void DetailedPanel::DrawCheck(UDIB& target, Point at) const { target.Draw(kBlendOwn, at.x, at.y, checkMark_); }

bool DetailedPanel::Drag(UDIB&, int32_t, Point) { return false; }

bool DetailedPanel::Update(UDIB& target, Point pointer)
{
    // The first update after opening or an action doesn't read the hit table: it takes -1, which
    // differs from -2 and so forces a redraw. An element under the pointer is then found by the
    // following update, which redraws again with the sound.
    const int32_t code = state_ == kHitRedraw ? kHitNone : ReadHitTable(hitTable_, pointer.x, pointer.y);
    // Must come before the comparison: while the pointer slides along one bar the code stays the
    // same, and the next line would end the update without drawing.
    if (Drag(target, code, pointer)) return true;
    if (code == state_) return false;
    // The whole panel is rebuilt from the backdrop, so check marks and highlights that no longer
    // apply disappear.
    if (backdrop_) target.Copy(*backdrop_);
    target.Draw(kBlendOwn, 0, 0, base_);
    DrawContent(target, code);
    backButton_.SetCell(code == kResultClose ? kCellHover : kCellNormal);
    target.Draw(kBlendOwn, 0, 0, backButton_);
    if (code >= 0) PlaySystemSound(screen_sound::kCheck);
    state_ = code;
    GetSystemParameter().redrawAll = 1;
    return true;
}

int32_t DetailedPanel::Decide()
{
    const int32_t code = state_;
    if (code < 0) return kHitNone;
    // Dropping the backdrop is what closes the panel, as IsOpen tests nothing else.
    if (code == kResultClose) {
        backdrop_ = nullptr;
        return code;
    }
    // The pointer may not move after a click, so the state is reset to make the changed setting
    // visible. Until the next Update a further Decide finds a negative state and does nothing.
    if (Act(code)) state_ = kHitRedraw;
    return code;
}

// Goes through Decide so that cancelling and the back button close the panel in the same way.
int32_t DetailedPanel::Cancel()
{
    state_ = kResultClose;
    return Decide();
}

// ---------------------------------------------------------------- sound panel

UDetailedSoundSetting::UDetailedSoundSetting()
{
    family_.word = u"volume";
    family_.firstMinCode = kVoiceMin;
    // Both functions read voiceKey_ when called, so one family serves whichever character Load
    // chose last. They hold this, which stays valid because the base class forbids copying. Slider
    // 0 is the voice, slider 1 the background voice.
    family_.get = [this](int32_t id) {
        return GetVoiceManager().GetCharacterVolume(voiceKey_, id == 0 ? kSoundVoice : kSoundBgv);
    };
    family_.set = [this](int32_t id, float value) {
        GetVoiceManager().SetCharacterVolume(voiceKey_, id == 0 ? kSoundVoice : kSoundBgv, value);
    };
}

void UDetailedSoundSetting::Load(int32_t characterIndex)
{
    characterIndex_ = uint8_t(characterIndex);
    // Keys count from 1: character 0 reads "voice01".
    const char16_t* name = ConfigValue(u"config screen", FormatText(u"voice%02d", characterIndex_ + 1)).AsText();
    voiceKey_ = SpeakerIdOf(name ? std::u16string_view(name) : std::u16string_view());
    // The character and key above change with each opening; the layout below is kept once loaded.
    if (loaded_) return;

    const ConfigSection* section = FindConfigSection(kSoundSection);
    if (!LoadFrame(section)) return;
    voicePlay_ = PointOf(section, u"voice play");
    // DrawCheck takes screen positions, so the point is moved from the base to the screen here.
    voicePlay_.x += baseOffset_.x;
    voicePlay_.y += baseOffset_.y;
    sliders_.assign(2, SliderRecord());
    LoadSliders([section](std::u16string_view key, UDIB& image) { return LoadImageSpecText(section, key, image); },
                family_, sliders_);
    MoveSliders(sliders_, baseOffset_.x, baseOffset_.y);
    LoadImageSpecText(section, u"back button", backButton_);
    MoveByBase(backButton_);
    loaded_ = 1;
}

void UDetailedSoundSetting::Open(int32_t characterIndex, UDIB* backdrop)
{
    Load(characterIndex);
    BeginOpen(backdrop);
    // A drag from the previous opening must not carry over to this character's sliders.
    dragging_ = 0;
}

bool UDetailedSoundSetting::VoiceEnabled() const
{
    // The bound comes first because shifting a 32-bit value by 32 or more is undefined. With a
    // mask of 5, characters 0 and 2 are enabled.
    return characterIndex_ < 32 && (GetVoiceManager().EnableMask() >> characterIndex_ & 1u) != 0;
}

// Repaints backdrop and base inside one rectangle, so a moved slider leaves no trace without a
// full redraw.
void UDetailedSoundSetting::RestoreUnder(UDIB& target, const DIBRect& rect) const
{
    if (backdrop_) target.Draw(kBlendCopy, rect.x, rect.y, *backdrop_, &rect);
    // The source rectangle is relative to the base picture, and Draw adds the base's offset again.
    // With the base at 240, a bar at 300 reads from 60 and lands on 60 + 240 = 300.
    const DIBRect onBase{rect.x - base_.offsetX, rect.y - base_.offsetY, rect.width, rect.height};
    target.Draw(kBlendOwn, rect.x - base_.offsetX, rect.y - base_.offsetY, base_, &onBase);
}

bool UDetailedSoundSetting::Drag(UDIB& target, int32_t code, Point pointer)
{
    if (!dragging_ || (code != kVoiceBar && code != kBgvBar) || !IsConfirmKeyDown()) return false;
    const size_t index = size_t(code - kVoiceBar);
    // A value of -1 stands for "take it from the pointer's x"; the minimum and maximum buttons
    // pass 0 or 1 instead.
    SetSlider(sliders_, index, -1.0f, family_, pointer.x);
    if (index < sliders_.size()) {
        RestoreUnder(target, SliderBarRect(sliders_[index]));
        DrawSliderBar(target, sliders_[index]);
    }
    GetSystemParameter().redrawAll = 1;
    return true;
}

void UDetailedSoundSetting::DrawContent(UDIB& target, int32_t code)
{
    DrawSliders(target, code, sliders_, family_);
    if (VoiceEnabled()) DrawCheck(target, voicePlay_);
}

bool UDetailedSoundSetting::Act(int32_t code)
{
    switch (code) {
    case kVoiceSwitch: GetVoiceManager().ToggleVoice(characterIndex_); return true;
    case kVoiceMin:
    case kVoiceMax:
    case kBgvMin:
    case kBgvMax:
        // Codes run in pairs per slider: kBgvMax is 5, so (5 - 2) / 2 = 1 picks the second slider
        // and the odd remainder sets it to 1.
        SetSlider(sliders_, size_t(code - kVoiceMin) / 2, (code - kVoiceMin) % 2 ? 1.0f : 0.0f, family_, 0);
        return true;
    case kVoiceBar:
    case kBgvBar:
        // The press itself already moves the slider, so a click without a drag works too;
        // dragging_ then lets Drag follow the pointer.
        SetSlider(sliders_, size_t(code - kVoiceBar), -1.0f, family_, GetSystemParameter().cursorX);
        dragging_ = 1;
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- effect panel

void UDetailedEffectSetting::Load()
{
    if (loaded_) return;
    const ConfigSection* section = FindConfigSection(kEffectSection);
    if (!LoadFrame(section)) return;

    forced_.clear();
    // The list ends at the first missing number, so a gap hides the entries after it.
    for (int32_t n = 0;; ++n) {
        const std::u16string key = FormatText(u"forced action%d", n);
        if (!section->HasKey(key)) break;
        forced_.push_back(MarkPoint{1, PointOf(section, key)});
    }
    // The order must match the Mark enum, because the loop uses one index for both.
    static constexpr const char16_t* kKeys[kMarkCount] = {
        u"effect mode", u"layer action", u"cutin", u"cutin anime", u"parts anime",
        u"eye anime", u"x count", u"unlock notice", u"hair mode",
    };
    for (size_t m = 0; m < kMarkCount; ++m) {
        marks_[m].present = section->HasKey(kKeys[m]) ? 1 : 0;
        marks_[m].at = PointOf(section, kKeys[m]);
    }
    // Only the effect mode's point is given relative to the base.
    marks_[kEffectMode].at.x += baseOffset_.x;
    marks_[kEffectMode].at.y += baseOffset_.y;

    LoadImageSpecText(section, u"back button", backButton_);
    MoveByBase(backButton_);
    loaded_ = 1;
}

void UDetailedEffectSetting::Open(UDIB* backdrop)
{
    Load();
    BeginOpen(backdrop);
}

// The cut-in and settings 1 to 4 count as on only while allEffects is set. Act flips them
// regardless, so without allEffects the value changes but no mark appears.
bool UDetailedEffectSetting::MarkOn(size_t mark)
{
    const CSystemParameter& sp = GetSystemParameter();
    const bool all = sp.allEffects != 0;
    switch (mark) {
    case kEffectMode: return sp.IsScreenEffectOn();
    case kLayerAction: return sp.IsEffectBitOn(0);
    case kCutin: return all && sp.cutIn;
    case kCutinAnime: return all && sp.effectSetting3;
    case kPartsAnime: return all && sp.effectSetting2;
    case kEyeAnime: return all && sp.effectSetting1;
    case kXCount: return all && sp.effectSetting4;
    case kUnlockNotice: return GetNoticePopup().enabled != 0;
    case kHairMode: return sp.effectSetting5 != 0;
    default: return false;
    }
}

void UDetailedEffectSetting::DrawContent(UDIB& target, int32_t)
{
    const CSystemParameter& sp = GetSystemParameter();
    for (size_t e = 0; e < forced_.size(); ++e) {
        // Entry 0 asks for bit 1, the bit that code 2 flips in Act.
        if (forced_[e].present && sp.IsEffectBitOn(int32_t(e) + 1)) DrawCheck(target, forced_[e].at);
    }
    for (size_t m = 0; m < kMarkCount; ++m) {
        if (marks_[m].present && MarkOn(m)) DrawCheck(target, marks_[m].at);
    }
}

bool UDetailedEffectSetting::Act(int32_t code)
{
    CSystemParameter& sp = GetSystemParameter();
    if (code >= kForcedFirstCode && code < kForcedFirstCode + kForcedCodes) {
        // Code 2 gives 1 << 1 and code 5 gives 1 << 4. The work is done unsigned to keep sign
        // rules out of the bit operation.
        sp.effectBits = int32_t(uint32_t(sp.effectBits) ^ (1u << (code - 1)));
        return true;
    }
    auto flip = [](uint8_t& b) { b = b ? 0 : 1; };
    switch (code) {
    // Switching on sets level 1; an earlier higher level is not remembered.
    case 0: sp.effectLevel = sp.IsScreenEffectOn() ? 0 : 1; return true;
    case 1: sp.effectBits = int32_t(uint32_t(sp.effectBits) ^ 1u); return true;
    case 6:
        // Flipped first, since the layer's nodes are enabled by the new value.
        flip(sp.cutIn);
        GetObjectManager().EnableNodes(kLayerCutin, sp.cutIn != 0);
        return true;
    case 7: flip(sp.effectSetting3); return true;
    case 8: flip(sp.effectSetting2); return true;
    case 9: flip(sp.effectSetting1); return true;
    case 10: flip(sp.effectSetting4); return true;
    case 11: flip(GetNoticePopup().enabled); return true;
    case 12:
        flip(sp.effectSetting5);
        // Bust-ups already on the screen are composed again after the flip, so they follow the new
        // hair mode.
        GetObjectManager().RecomposeBustups();
        return true;
    default: return false;
    }
}
