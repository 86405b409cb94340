/*
 * Runs the settings page as a loop between the pointer and the live settings. Update turns the
 * pointer into a code and redraws when that code changes, Decide turns the same code into a
 * change, and the forced redraw that follows shows the new value. Sliders go through families that
 * pair a getter with a setter, so drawing, clicking and dragging share one path per setting. The
 * two detail panels come first: while one is open, it gets both the update and the decide action,
 * and the page beneath stays still.
 */
#include "screens/ConfigScreen.h"

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/MainWindow.h"
#include "core/SystemParameter.h"
#include "media/SoundType.h"
#include "media/VoiceManager.h"
#include "platform/Messages.h"
#include "screens/ConfirmKey.h"
#include "screens/HitTable.h"

namespace {

constexpr char16_t kSection[] = u"config screen";

// The byte of messageBgColor (0xAARRGGBB) that colour slider n drives:
// red, green, blue, alpha.
constexpr int32_t kColorShift[UConfig::kColorSliders] = {16, 8, 0, 24};

// Returns a reference, so the speed family reads and writes through the same choice. Id 0 is the
// automatic speed and any other id is the text speed.
float& SpeedFactor(int32_t id)
{
    CSystemParameter& sp = GetSystemParameter();
    return id == 0 ? sp.autoSpeed : sp.textSpeed;
}

void Flip(uint8_t& b) { b = b ? 0 : 1; }

} // namespace

UConfig::UConfig()
{
    // Speeds are stored as wait factors: a slider to the right waits less.
    speedFamily_ = {u"speed", kSpeedMinFirst, [](int32_t id) { return 1.0f - SpeedFactor(id); },
                    [](int32_t id, float v) { SpeedFactor(id) = 1.0f - v; }};
    colorFamily_ = {u"color", kColorMinFirst,
                    [](int32_t id) {
                        if (id < 0 || id >= kColorSliders) return 0.0f;
                        // The shift binds tighter than the mask, so the wanted byte comes down
                        // first and is then cut out. With 0x80FF4020, slider 0 reads 0xFF and
                        // gives 1.0, and slider 3 reads 0x80 and gives 128 / 255, about 0.5.
                        return float(GetSystemParameter().messageBgColor >> kColorShift[id] & 0xFFu) / 255.0f;
                    },
                    [](int32_t id, float v) {
                        if (id < 0 || id >= kColorSliders) return;
                        uint32_t& colour = GetSystemParameter().messageBgColor;
                        // The conversion cuts off the fraction, so 0.5 becomes 127, and only 1.0
                        // reaches 255.
                        const uint32_t byte = uint32_t(v * 255.0f) & 0xFFu;
                        // Clears the slider's own byte before putting the new one in, which leaves
                        // the other three as they were. Slider 1 at 0.5 turns 0xFF102030 into
                        // 0xFF107F30.
                        colour = (colour & ~(0xFFu << kColorShift[id])) | byte << kColorShift[id];
                    }};
    volumeFamily_ = {u"volume", kVolumeMinFirst, [](int32_t id) { return GetSoundTypeVolume(id); },
                     [](int32_t id, float v) { SetSoundTypeVolume(id, v); }};
}

// Runs once per object, at the first opening. SetLoaded comes last, and Open skips this method
// from then on, so the lists and images made here must survive closing the screen.
void UConfig::LoadLayout()
{
    const ConfigSection* section = BindSection(kSection);
    // Here the section's value under the key is the image's name, while LoadImageByKey is handed
    // the key itself.
    auto byName = [section](std::u16string_view key, UDIB& image) {
        return LoadImageByName(ConfigValue(section, key).AsText(), image);
    };
    auto point = [section](std::u16string_view key) { return PointOf(section, key); };
    auto has = [section](std::u16string_view key) { return section && section->HasKey(key); };
    const SliderImageLoader byKey = [this](std::u16string_view key, UDIB& image) {
        return LoadImageByKey(key, image);
    };

    byName(u"check mark", checkMark_);
    byName(u"radio button", radioButton_);
    screenMode_ = point(u"screen mode");
    squareMode_ = point(u"square mode");
    allEffect_ = point(u"all effect");
    LoadImageByKey(u"effect detail", effectDetail_);
    autoSelect_.clear();
    // Positions are numbered from 0 without gaps, and the first missing key ends the list: pos0,
    // pos1 and pos3 give two entries. The index in the list is the value the setting stores, so
    // the order matters.
    for (int32_t n = 0; has(FormatText(u"auto select pos%d", n)); ++n)
        autoSelect_.push_back(point(FormatText(u"auto select pos%d", n)));
    speed_.assign(kSpeedSliders, SliderRecord());
    LoadSliders(byKey, speedFamily_, speed_);
    ceaseSkip_ = point(u"cease skip");
    skipUnread_ = point(u"enable skip unread");
    voiceMode_.clear();
    for (int32_t n = 0; has(FormatText(u"voice mode pos%d", n)); ++n)
        voiceMode_.push_back(point(FormatText(u"voice mode pos%d", n)));
    // The single repeat voice mark is the fallback for a layout without voice mode positions. Draw
    // makes the same choice by testing whether the list is empty.
    if (voiceMode_.empty()) repeatVoice_ = point(u"repeat voice");

    // Only the characters that load are kept: the ones after the first
    // missing image would draw nothing.
    characters_.clear();
    const int32_t characters = ConfigValue(section, u"characters").AsInt();
    for (int32_t k = 0; k < characters; ++k) {
        ImagePairRecord pair;
        if (!LoadImageByKey(FormatText(u"character%d", k), pair.image)) break;
        // The result is not tested, so a character without a detail picture is still kept and its
        // voice switch still works.
        LoadImageByKey(FormatText(u"character%d detail", k), pair.second);
        characters_.push_back(std::move(pair));
    }
    color_.assign(kColorSliders, SliderRecord());
    LoadSliders(byKey, colorFamily_, color_);
    volume_.clear();
    const int32_t channels = ConfigValue(section, u"volume channels").AsInt();
    // Tested before the cast, because a negative count would turn into a huge size. Without
    // channels the list stays empty.
    if (channels > 0) {
        volume_.assign(size_t(channels), SliderRecord());
        LoadSliders(byKey, volumeFamily_, volume_);
    }
    LoadImageByKey(u"reset button", resetButton_);
    LoadImageByKey(u"back button", backButton_);
    LoadImageByKey(u"title button", titleButton_);
    LoadImageByKey(u"exit button", exitButton_);
    SetLoaded();
}

// The layout is loaded only the first time, but the canvas is composed at each opening. The four
// buttons go back to their normal cell because their images live on between openings and may still
// show the last hover.
bool UConfig::Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop)
{
    heldAtOpen_ = IsConfirmKeyDown() ? 1 : 0;
    if (!IsLoaded()) LoadLayout();
    BeginOpen(id, snapshot, canvas, backdrop);
    ComposeCanvas(base_, u"config base", u"hit table");
    for (UDIB* button : {&resetButton_, &backButton_, &titleButton_, &exitButton_}) button->SetCell(kCellNormal);
    return true;
}

// Maps a code to a slider by range. Each range but the last of its group ends where the next
// family's first code begins, so the families must keep their ascending order in the enum.
std::optional<UConfig::SliderTarget> UConfig::SliderOfCode(int32_t code)
{
    // Min and max codes alternate, two to a slider. Code 51 is 3 past the first colour code, which
    // gives slider 3 / 2 = 1 and, as 3 is odd, its maximum 1.0.
    auto buttons = [code](std::vector<SliderRecord>& records, const SliderFamily& family) {
        const int32_t k = code - family.firstMinCode;
        return SliderTarget{&records, &family, size_t(k / 2), k % 2 ? 1.0f : 0.0f};
    };
    // Bars have one code each, so code 102 is colour slider 2. The value -1 tells SetSlider to
    // take it from the cursor instead.
    auto bar = [code](std::vector<SliderRecord>& records, const SliderFamily& family, int32_t first) {
        return SliderTarget{&records, &family, size_t(code - first), -1.0f};
    };
    if (code >= kSpeedMinFirst && code < kColorMinFirst) return buttons(speed_, speedFamily_);
    if (code >= kColorMinFirst && code < kVolumeMinFirst) return buttons(color_, colorFamily_);
    if (code >= kVolumeMinFirst && code <= kVolumeMinLast) return buttons(volume_, volumeFamily_);
    if (code >= kSpeedBarFirst && code < kColorBarFirst) return bar(speed_, speedFamily_, kSpeedBarFirst);
    if (code >= kColorBarFirst && code < kVolumeBarFirst) return bar(color_, colorFamily_, kColorBarFirst);
    if (code >= kVolumeBarFirst && code <= kVolumeBarLast) return bar(volume_, volumeFamily_, kVolumeBarFirst);
    return std::nullopt;
}

bool UConfig::DragBar(UDIB& target, int32_t code)
{
    const std::optional<SliderTarget> slider = SliderOfCode(code);
    if (!slider) return false;
    SetSlider(*slider->records, slider->index, -1.0f, *slider->family, GetSystemParameter().cursorX);
    // The hit table can hold volume codes beyond the number of channels the layout asked for, so
    // the index is checked before the record is read.
    if (slider->index < slider->records->size()) {
        const SliderRecord& record = (*slider->records)[slider->index];
        const DIBRect under = SliderBarRect(record);
        // Puts the canvas back under the bar before drawing it, otherwise the knob's old position
        // would remain on the target. Source and destination use the same rectangle.
        if (UDIB* canvas = GetCanvas()) target.Draw(kBlendCopy, under.x, under.y, *canvas, &under);
        DrawSliderBar(target, record);
    }
    GetSystemParameter().redrawAll = 1;
    return true;
}

bool UConfig::Update(UDIB& target)
{
    // Once the input has been released the flag stays clear until the next Open, so later presses
    // drag as usual.
    if (heldAtOpen_ && !IsConfirmKeyDown()) heldAtOpen_ = 0;
    const Point pointer{GetSystemParameter().cursorX, GetSystemParameter().cursorY};
    if (soundPanel_.IsOpen()) return soundPanel_.Update(target, pointer);
    if (effectPanel_.IsOpen()) return effectPanel_.Update(target, pointer);

    int32_t code = kHitNone;
    // After a decision the stored code is kHitRedraw. The pointer is then not looked up for this
    // pass, so the page is drawn with no element hovered.
    if (GetHitCode() != kHitRedraw) {
        code = HitCodeUnderPointer(base_);
        // The three bar ranges follow each other from 98 to 110, so one comparison covers them.
        // Returning here skips the full redraw while the bar is held.
        if (code >= kSpeedBarFirst && code <= kVolumeBarLast && !heldAtOpen_ && IsConfirmKeyDown()) {
            DragBar(target, code);
            return true;
        }
    }
    if (IsUnchanged(code)) return true;
    Draw(target, code);
    EndRedraw(target, code, CheckSound::UnlessForced);
    return true;
}

// A setting beyond the listed positions draws no mark, as with voice mode 3 in a layout that has
// only two positions.
void UConfig::DrawRadio(UDIB& target, const std::vector<Point>& positions, uint32_t index) const
{
    if (index < positions.size()) target.Draw(kBlendOwn, positions[index].x, positions[index].y, radioButton_);
}

void UConfig::Draw(UDIB& target, int32_t code)
{
    const CSystemParameter& sp = GetSystemParameter();
    BeginRedraw(target);
    DrawSliders(target, code, speed_, speedFamily_);
    DrawSliders(target, code, color_, colorFamily_);
    DrawSliders(target, code, volume_, volumeFamily_);

    const uint32_t mask = GetVoiceManager().EnableMask();
    for (size_t k = 0; k < characters_.size(); ++k) {
        ImagePairRecord& pair = characters_[k];
        // The mask has 32 bits and a shift by 32 or more would be undefined, so characters from 32
        // on count as switched on. With mask 5 (binary 101), character 1 is off.
        const bool off = k < 32 && (mask >> k & 1u) == 0;
        // For the character's picture the hover cell serves as the switched off look; only the
        // detail picture uses it for the pointer.
        pair.image.SetCell(off ? kCellHover : kCellNormal);
        pair.second.SetCell(code == kCharacterDetailFirst + int32_t(k) ? kCellHover : kCellNormal);
        target.Draw(kBlendOwn, 0, 0, pair.image);
        target.Draw(kBlendOwn, 0, 0, pair.second);
    }

    if (sp.screenMode == 1) DrawCheck(target, screenMode_);
    if (sp.aspectState) DrawCheck(target, squareMode_);
    // The detail button appears only with all effects on, and DecideCode ignores its code under
    // the same condition.
    if (sp.allEffects) {
        DrawCheck(target, allEffect_);
        effectDetail_.SetCell(code == kEffectDetail ? kCellHover : kCellNormal);
        target.Draw(kBlendOwn, 0, 0, effectDetail_);
    }
    if (sp.modeSetting) DrawCheck(target, ceaseSkip_);
    if (sp.skipUnread) DrawCheck(target, skipUnread_);

    if (voiceMode_.empty()) {
        if (sp.voiceMode == 1) DrawCheck(target, repeatVoice_);
    } else {
        DrawRadio(target, voiceMode_, sp.voiceMode);
    }
    if (!autoSelect_.empty()) DrawRadio(target, autoSelect_, sp.OptionAutoSelect(1));

    const struct {
        UDIB* button;
        int32_t code;
    } buttons[] = {{&resetButton_, kResultResetSettings},
                   {&backButton_, kResultClose},
                   {&titleButton_, kResultReturnToTitle},
                   {&exitButton_, kResultQuit}};
    for (const auto& b : buttons) {
        b.button->SetCell(code == b.code ? kCellHover : kCellNormal);
        target.Draw(kBlendOwn, 0, 0, *b.button);
    }
}

// Returns true for an open panel whatever it decided, so the click never reaches the page beneath
// it. When the panel closes, the page is forced to redraw over it and aspectFitEnabled goes back
// to 1, undoing the 0 that DecideCode set when it opened the panel.
bool UConfig::DecidePanel(DetailedPanel& panel)
{
    if (!panel.IsOpen()) return false;
    const int32_t result = GetHitCode() == kResultClose ? panel.Cancel() : panel.Decide();
    if (result == kResultClose) {
        SetHitCode(kHitRedraw);
        GetSystemParameter().aspectFitEnabled = 1;
    }
    return true;
}

bool UConfig::Decide()
{
    if (DecidePanel(soundPanel_) || DecidePanel(effectPanel_)) return true;
    const int32_t code = GetHitCode();
    if (code < 0) return false;
    // Result codes stay in the hit code, where the core finds them; overwriting them here would
    // lose the request.
    if (code >= kResultToSave) return true;
    // The code was copied above, as this replaces it. The forced redraw then picks up whatever
    // DecideCode changes.
    SetHitCode(kHitRedraw);
    DecideCode(code);
    return true;
}

void UConfig::DecideCode(int32_t code)
{
    CSystemParameter& sp = GetSystemParameter();
    if (const std::optional<SliderTarget> slider = SliderOfCode(code)) {
        SetSlider(*slider->records, slider->index, slider->value, *slider->family, sp.cursorX);
        return;
    }
    if (code >= kAutoSelectFirst && code <= kAutoSelectLast) {
        // Entry 1 is the one Draw reads back. Codes 7 to 9 store 0 to 2, and a list too short to
        // hold the entry is left alone.
        if (sp.optionAutoSelect.size() > 1) sp.optionAutoSelect[1] = uint8_t(code - kAutoSelectFirst);
        return;
    }
    // A character's codes act only when its record was made.
    if (code >= kCharacterFirst && code < kCharacterFirst + kCharacterCodes) {
        if (size_t(code - kCharacterFirst) < characters_.size()) GetVoiceManager().ToggleVoice(code - kCharacterFirst);
        return;
    }
    if (code >= kCharacterDetailFirst && code < kCharacterDetailFirst + kCharacterCodes) {
        if (size_t(code - kCharacterDetailFirst) >= characters_.size()) return;
        sp.aspectFitEnabled = 0;
        soundPanel_.Open(code - kCharacterDetailFirst, GetBackdrop());
        return;
    }
    if (code >= kVoiceModeFirst && code <= kVoiceModeLast) {
        sp.voiceMode = uint8_t(code - kVoiceModeFirst);
        return;
    }
    switch (code) {
    case kScreenMode:
        // The main window makes the change itself; the page only shows sp.screenMode when it next
        // redraws.
        platform::SendMessage(GetMainWindow()->Handle(), platform::WM_APP_TOGGLE_SCREEN_MODE, 0, 0);
        break;
    case kSquareMode:
        platform::SendMessage(GetMainWindow()->Handle(), platform::WM_APP_TOGGLE_FOUR_THREE, 0, 0);
        break;
    case kAllEffects: Flip(sp.allEffects); break;
    case kEffectDetail:
        if (!sp.allEffects) break;
        sp.aspectFitEnabled = 0;
        effectPanel_.Open(GetBackdrop());
        break;
    case kCeaseSkip: Flip(sp.modeSetting); break;
    case kSkipUnread: Flip(sp.skipUnread); break;
    // Flips the lowest bit, so 0 and 1 swap. Draw shows the mark for 1.
    case kRepeatVoice: sp.voiceMode ^= 1; break;
    default: break;
    }
}
