/*
 * Loads the body, hair and eyes named by one picture name, flattens them into the object's own
 * image and recomposes just the eye area when a blink advances. Load settles the body through
 * LoadPicture and the eyes through SetExpression, then Compose and ApplyColourOp build the image.
 * That order matters, because the eyes take their variant digit from the body name LoadPicture
 * chose. RefreshDress runs the same path from the remembered names when the settings change, and
 * Update drives the blink. The global system parameters decide the size letter, the dress variant
 * and whether eyes and hair show.
 */
#include "scene/Bustup.h"

#include <algorithm>
#include <cmath>

#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/ResourceManager.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "scene/CameraController.h"
#include "scene/ObjectManagerInterface.h"

namespace {

// Positions in a picture name.
constexpr size_t kSizeLetter = 4;
constexpr size_t kVariantDigit = 5;
constexpr size_t kDressNumber = 6;
constexpr size_t kExpressionSet = 8;
constexpr size_t kVariantLetter = 9;
constexpr size_t kMinPictureName = 12;
// Longest body name kept (the engine's path buffers).
constexpr size_t kMaxBodyName = 259;

int32_t Digit(char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : -1; }

// Two decimal digits at i, or -1.
int32_t TwoDigits(std::u16string_view name, size_t i)
{
    if (name.size() < i + 2) return -1;
    const int32_t a = Digit(name[i]), b = Digit(name[i + 1]);
    return a < 0 || b < 0 ? -1 : a * 10 + b;
}

// Saturates a 64-bit sum of positions to 32 bits instead of letting it wrap: 2147483647 + 10 stays
// 2147483647.
int32_t Held(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool EyeBlinkOn()
{
    const CSystemParameter& sp = GetSystemParameter();
    return sp.allEffects != 0 && sp.effectSetting1 != 0;
}

// State 9 blinks as well, although IsLayerAnimationState does not count it as animating.
bool BlinkState()
{
    return IsLayerAnimationState() || GetSystemParameter().gameState == 9;
}

// Widens the system dirty rectangle by an image's bounds at (x, y) plus the camera.
void AddImageDirtyRect(const UDIB& image, int32_t x, int32_t y)
{
    const CameraController& camera = GetCameraController();
    Rect b;
    image.GetBounds(b);
    const int64_t dx = int64_t(x) + camera.CurrentX(), dy = int64_t(y) + camera.CurrentY();
    GetSystemParameter().AddDirtyRect(Held(dx + b.left), Held(dy + b.top), Held(dx + b.right), Held(dy + b.bottom));
}

} // namespace

int32_t BustupCharacterNumber(std::u16string_view name)
{
    const int32_t n = TwoDigits(name, 2);
    return n > 0 ? n : 0;
}

CBustupObject::CBustupObject() : random_(platform::Rand) {}

bool CBustupObject::Load(const std::u16string& name)
{
    // Twelve characters guarantee the indexes used below, up to 9, both here and in the body name
    // left after the last two are cut.
    if (name.size() < kMinPictureName) return false;
    const int32_t loaded = LoadPicture(name.substr(0, name.size() - 2).c_str());
    if (loaded < 0) return false;
    // A new body needs a new composition too, even with the same expression.
    bool changed = loaded > 0;
    // SetExpression stands left of the || so that it runs even when the body has already changed;
    // with the operands swapped, a new body would keep the old eyes.
    if (name != pictureName_) changed = SetExpression(name) || changed;
    // The blink needs a second eyes layer, so this is decided after the expression has loaded.
    blinking_ = eyes_.subImageCount >= 2 && EyesShown();
    if (changed) {
        Compose(false);
        ApplyColourOp();
    }
    // The key is the prefix, the character number, the size letter and the variant letter:
    // "ab01u0001a05" gives "ab01ua". The size letter comes from the name as passed, not from the
    // one the view mode puts into the body name.
    const size_t keyFrom[] = {0, 1, 2, 3, kSizeLetter, kVariantLetter};
    for (size_t i = 0; i < 6; ++i) cameraKey_[i] = name[keyFrom[i]];
    cameraKey_[6] = 0;
    CameraController::FindPosition(GetSystemParameter().anchorPositions, cameraKey_, anchorX_, anchorY_);
    return true;
}

int32_t CBustupObject::LoadPicture(const char16_t* given)
{
    // Works on a copy, since the size letter and variant digit are overwritten below. Null starts
    // from the current body name, so that RefreshDress can apply changed settings to it.
    std::u16string name = given ? std::u16string(given) : bodyName_;
    if (name.size() > kMaxBodyName) name.resize(kMaxBodyName);
    // Indexes 4 and 5 are written below and must exist.
    if (name.size() <= 6) return -1;
    // A character number of "00" or not two digits would index before the
    // wear table: such a name names no bust-up.
    const int32_t character = BustupCharacterNumber(name);
    if (character == 0) {
        LogWrite(1, u"CBustupObject::LoadPicture : キャラクター番号が正しくありません : %s\n", name.c_str());
        return -1;
    }
    CSystemParameter& sp = GetSystemParameter();
    // View modes 0, 1 and 2 select u, m and d. In free sight, with a fixed 'f' or in another view
    // mode the letter given stays.
    if (!sp.freeSightMode && name[kSizeLetter] != u'f' && sp.viewMode >= 0 && sp.viewMode <= 2)
        name[kSizeLetter] = u"umd"[sp.viewMode];

    int32_t variant = 0;
    const size_t c = size_t(character - 1);
    const int32_t m = TwoDigits(name, kDressNumber);
    if (c < sp.wearTable.size() && m >= 0 && size_t(m) < sp.wearTable[c].size()) {
        std::vector<WearItem>& items = sp.wearTable[c];
        items[size_t(m)].unlocked = 1;
        // The first rule that applies wins: a dressCharacter above 0, then the nude flag, then the
        // worn value of item 0, then the item's own. A dressCharacter of 3 gives variant 2; with
        // dressCharacter 0 and items[0].worn at 2, an item that is not nude gets variant 1.
        const int32_t forced = sp.dressCharacter - 1;
        if (forced >= 0) variant = forced;
        else if (items[size_t(m)].nude) variant = 0;
        else if (items[0].worn != 0) variant = items[0].worn - 1;
        else variant = items[size_t(m)].worn;
    }
    const CResourceManager& resources = GetResourceManager();
    // Takes the first existing picture from the wanted variant upwards: with variant 2 wanted and
    // just 0 and 4 present, 4 is chosen. If none is found, the last digit tried stays in the name.
    for (int32_t d = variant; d <= 5; ++d) {
        name[kVariantDigit] = char16_t(u'0' + d);
        if (resources.Search(ResourceCategory::Graphics, name.c_str())) break;
    }
    // Returning 0 tells Load and RefreshDress that the body is unchanged and needs no new
    // composition.
    if (name == bodyName_) return 0;

    std::u16string plain = name;
    plain[kVariantDigit] = u'0';
    // The variants of a dress share the mask of variant 0 when that picture exists; otherwise the
    // mask is named after the chosen variant.
    if (!resources.Index(ResourceCategory::Graphics).Find(plain)) plain = name;
    maskName_ = plain + u"m";
    // The mask is fetched again under its new name by the next offscreen draw in
    // CImageObject::Draw.
    mask_.Release();

    if (!LoadImageByName(name.c_str(), body_)) {
        const MainWindow* window = GetMainWindow();
        GetLog()->WriteAndShow(window ? window->Handle() : nullptr, sp.title, u"立ち絵の読み込みに失敗しました : %s\n",
                               name.c_str());
        body_.Release();
        return -1;
    }
    // Hair is optional. Releasing it keeps an earlier body's hair from being composed over this
    // one.
    if (!LoadImageByName((name + u"_hair").c_str(), hair_)) hair_.Release();
    // The buffer is reused while the size stays the same; its old pixels are replaced when the
    // caller composes.
    if (body_.Width() != image_.Width() || body_.Height() != image_.Height())
        image_.CreateFilled(body_.Width(), body_.Height(), 0);
    bodyName_ = name;
    return 1;
}

bool CBustupObject::SetExpression(const std::u16string& picture)
{
    std::u16string d = picture;
    // The eyes follow the variant the body ended up with: if LoadPicture settled on digit 4, a
    // picture name with 0 there looks for eyes with 4.
    if (d.size() > kVariantDigit && bodyName_.size() > kVariantDigit) d[kVariantDigit] = bodyName_[kVariantDigit];
    // The eyes of another expression set, then of the first dress, then of
    // the first variant stand in for missing ones.
    bool loaded = LoadImageByName(d.c_str(), eyes_);
    // The substitutions add up. The second try has set 1, the third set 1 with dress 00, and the
    // last also variant 0.
    if (!loaded && d.size() > kExpressionSet) {
        d[kExpressionSet] = u'1';
        loaded = LoadImageByName(d.c_str(), eyes_);
    }
    if (!loaded && d.size() > kDressNumber + 1) {
        d[kDressNumber] = d[kDressNumber + 1] = u'0';
        loaded = LoadImageByName(d.c_str(), eyes_);
    }
    if (!loaded && d.size() > kVariantDigit) {
        d[kVariantDigit] = u'0';
        loaded = LoadImageByName(d.c_str(), eyes_);
    }
    if (!loaded) eyes_.Release();
    // A count of 1 marks a strip that has not been cut yet. The maximum with 1 prevents a cut into
    // zero cells, and the zero timer makes the first blink step due at once.
    if (UDIB* strip = BlinkStrip(); strip && strip->cellCount == 1) {
        strip->SetCellCount(std::max<uint32_t>(GetSystemParameter().eyePattern, 1));
        blinkTimer_ = 0;
    }
    // The requested name is kept, not the substituted one, so that Load recognises the same
    // request next time.
    pictureName_ = picture;
    return true;
}

// The pointer leads into eyes_, so fetch it again after the eyes are loaded or released.
UDIB* CBustupObject::BlinkStrip() { return eyes_.subImageCount >= 2 ? &eyes_.SubImage(1) : nullptr; }

void CBustupObject::Compose(bool stripAtRest)
{
    const Rect& clip = image_.clip;
    // Turns the clip's edges into a position and a size: left 10 and right 50 give width 40.
    // Clearing no more than the clip lets Update refresh the eyes while the rest of the image
    // stays.
    const DIBRect area{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top};
    image_.Fill(&area, 0);
    image_.Draw(kBlendCopy, 0, 0, body_);
    if (IsHairSettingOn() && hair_.HasPixels()) image_.Draw(kBlendKeyedCopy, 0, 0, hair_);
    if (EyesShown()) {
        UDIB* strip = BlinkStrip();
        // The cell is remembered and put back after the draw, so composing at rest does not lose
        // the blink's place.
        const uint32_t cell = strip ? strip->currentCell : 0;
        if (strip && stripAtRest) strip->SetCell(0);
        image_.Draw(kBlendOwn, 0, 0, eyes_);
        if (strip) strip->SetCell(cell);
    }
}

void CBustupObject::Recompose()
{
    Compose(true);
    ApplyColourOp();
}

// Changes the composed pixels in place, so it belongs once after each Compose; a second call
// without composing would apply the operation on top of itself.
void CBustupObject::ApplyColourOp()
{
    if (!manager_) return;
    uint32_t colour = 0;
    const int32_t op = manager_->ColourOp(colour);
    if (op != 0) image_.ApplyOperation(op, colour);
}

// Outside free sight the eyes show for a fixed-size picture or in view mode 0, the one that
// selects the letter u.
bool CBustupObject::EyesShown() const
{
    const CSystemParameter& sp = GetSystemParameter();
    if (sp.freeSightMode) return true;
    const bool fixed = pictureName_.size() > kSizeLetter && pictureName_[kSizeLetter] == u'f';
    return fixed || sp.viewMode == 0;
}

bool CBustupObject::IsSized() const { return bodyName_.size() > kSizeLetter && bodyName_[kSizeLetter] != u'f'; }

const UDIB& CBustupObject::FirstBodyLayer() const { return body_.subImageCount > 0 ? body_.SubImage(0) : body_; }

int32_t CBustupObject::ViewOffsetY() const
{
    const CSystemParameter& sp = GetSystemParameter();
    if (!sp.freeSightMode || bodyName_.size() <= kVariantLetter || bodyName_[kSizeLetter] != u'u') return 0;
    const UDIB& b = FirstBodyLayer();
    const int32_t h = sp.screenHeight;
    // Above mode 2, freeSightValue scales the part of the body that exceeds the screen. A height
    // of 1000, a screen of 600 and a value of 0.5 give -200, less the layer's own offset.
    if (sp.viewMode > 2)
        return Held(-int64_t(std::floor((double(b.Height()) - h) * sp.freeSightValue)) - b.offsetY);
    return Held(int64_t(h) - sp.GetFixedViewPosition(BustupCharacterNumber(bodyName_), bodyName_[kVariantLetter]));
}

float CBustupObject::FreeSightRatio() const
{
    const CSystemParameter& sp = GetSystemParameter();
    if (!sp.freeSightMode || sp.viewMode >= 3 || bodyName_.size() <= kVariantLetter || bodyName_[kSizeLetter] != u'u')
        return 0;
    const UDIB& b = FirstBodyLayer();
    const int32_t h = sp.screenHeight;
    // A body no taller than the screen has nothing to move through.
    if (b.Height() <= h) return 0;
    const int32_t fixed = sp.GetFixedViewPosition(BustupCharacterNumber(bodyName_), bodyName_[kVariantLetter]);
    // Inverts the formula in ViewOffsetY: a fixed position of 800, offset 0, height 1000 and
    // screen 600 give 200 / 400 = 0.5, and ViewOffsetY yields -200 for either.
    return float((double(fixed) - b.offsetY - h) / (double(b.Height()) - h));
}

int32_t CBustupObject::DrawY() const { return Held(int64_t(drawY_) + anchorY_ + ViewOffsetY()); }

void CBustupObject::AddDirtyRect()
{
    AddImageDirtyRect(body_, DrawX(), DrawY());
    AddImageDirtyRect(eyes_, DrawX(), DrawY());
}

bool CBustupObject::RefreshDress()
{
    // Both an unchanged body (0) and a failed load (-1) end here, without a redraw.
    if (LoadPicture(nullptr) < 1) return false;
    std::u16string picture = pictureName_;
    // Characters 4 to 8 come from the new body name, while the prefix, the variant letter and the
    // expression stay those of the current picture.
    for (size_t i = kSizeLetter; i <= kExpressionSet && i < picture.size() && i < bodyName_.size(); ++i)
        picture[i] = bodyName_[i];
    SetExpression(picture);
    blinking_ = eyes_.subImageCount >= 2 && EyesShown();
    Recompose();
    return true;
}

void CBustupObject::Update(uint8_t& redraw)
{
    if (!BlinkState() || !EyeBlinkOn() || !blinking_) return;
    UDIB* strip = BlinkStrip();
    if (!strip) return;
    const uint32_t now = platform::GetMilliseconds();
    // The unsigned difference stays right when the millisecond counter wraps around.
    if (blinkTimer_ > float(now - lastBlinkStep_)) return;
    const CSystemParameter& sp = GetSystemParameter();
    uint32_t next = strip->currentCell + 1;
    blinkTimer_ = sp.eyeAnimeInterval;
    if (next >= strip->cellCount) {
        if (strip->cellCount == sp.eyePattern) {
            // Mostly a long wait, sometimes a quick second blink.
            const double r1 = random_() / 32767.0, r2 = random_() / 32767.0;
            // The random values are scaled to 0 to 1. Up to 0.8 the wait is 4000 to 6000 ms, above
            // it 200 to 1000 ms. A strip whose cell count differs from eyePattern keeps the plain
            // interval.
            blinkTimer_ = float(r1 <= 0.8 ? r2 * 2000 + 4000 : r2 * 800 + 200);
        }
        next = 0;
    }
    if (next != strip->currentCell) {
        strip->SetCell(next);
        Rect area;
        strip->GetBounds(area);
        const int32_t ex = eyes_.offsetX, ey = eyes_.offsetY;
        // Restricts the recomposition to the strip's bounds, moved by the eyes' offset into image
        // coordinates.
        image_.SetClipRect(Held(int64_t(area.left) + ex), Held(int64_t(area.top) + ey), Held(int64_t(area.right) + ex),
                           Held(int64_t(area.bottom) + ey));
        Compose(false);
        ApplyColourOp();
        // The full clip must come back, since Compose clears and draws inside it; otherwise a
        // later expression change would repaint just the eye area.
        image_.SetClipRect(0, 0, image_.Width(), image_.Height());
        AddImageDirtyRect(*strip, Held(int64_t(DrawX()) + ex), Held(int64_t(DrawY()) + ey));
        redraw = 1;
    }
    lastBlinkStep_ = now;
}
