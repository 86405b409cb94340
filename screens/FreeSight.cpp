/*
 * Adjusts how the bust-ups are framed, keeping the result in freeSightValue and viewMode of the
 * shared system parameters. CFreeSightControl turns pointer, decide and wheel input into these two
 * values and draws its knob and buttons from them, without a copy of its own. UFreeSight puts a
 * frame, ok and cancel around the control: Open remembers both values, Update recomposes the live
 * scene when something moved, and Decide keeps the change or puts the remembered values back. Open
 * has to come first, since it loads the images and sets the first code.
 */
#include "screens/FreeSight.h"

#include <algorithm>
#include <cmath>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"
#include "scene/Bustup.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "screens/ConfirmKey.h"

namespace {

constexpr char16_t kSection[] = u"free-sight screen";
constexpr const char16_t* kButtonKeys[] = {u"face button", u"bust button", u"hip button"};

enum : uint32_t { kKnobNormal = 0, kKnobOver = 1, kButtonNormal = 1, kButtonOver = 2, kButtonCurrent = 3 };

// Compares the cell before and after, not with the one asked for, because SetCell ignores a cell
// past the image's count; such a request counts as no change.
bool SetCellChanged(UDIB& image, uint32_t cell)
{
    const uint32_t before = image.currentCell;
    image.SetCell(cell);
    return image.currentCell != before;
}

} // namespace

void UpdateFreeSightFocus(IVKXXObjectManagerBasic& layers)
{
    const int32_t count = layers.CountLayers();
    for (int32_t i = 0; i < count; ++i) {
        const LayerNode* node = layers.GetLayerNode(i);
        if (!node || node->type != kLayerBustup) continue;
        const auto* bustup = dynamic_cast<const CBustupObject*>(node->object.get());
        // An unsized bust-up is skipped, not taken as the answer, so a later layer can still
        // supply the ratio.
        if (!bustup || !bustup->IsSized()) continue;
        GetSystemParameter().freeSightValue = std::clamp(bustup->FreeSightRatio(), 0.0f, 1.0f);
        return;
    }
}

void UpdateFreeSightFocus() { UpdateFreeSightFocus(GetObjectManager()); }

void RecomposeScreenCanvas(UDIB& canvas, const UDIB& base, const Rect& area)
{
    // On a canvas 800 wide, an area from 700 to 900 becomes 700 to 800; an area left empty draws
    // nothing.
    Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, canvas.Width()),
           std::min(area.bottom, canvas.Height())};
    if (r.right <= r.left || r.bottom <= r.top) return;
    GetScreenCompositor().DrawScene(canvas, &r);
    // The clip keeps the frame to the part just redrawn, so it is not blended again over pixels
    // that already carry it. Afterwards the clip is widened to the whole canvas for later drawing.
    canvas.SetClipRect(r.left, r.top, r.right, r.bottom);
    canvas.Draw(kBlendOwn, 0, 0, base);
    canvas.SetClipRect(0, 0, canvas.Width(), canvas.Height());
}

// ---------------------------------------------------------------- control

void CFreeSightControl::Open(int32_t firstCode)
{
    LoadLayout();
    // Mode 3 is left out because there the stored value is the setting itself, which the scene's
    // ratio would replace.
    if (GetSystemParameter().viewMode < 3) UpdateFreeSightFocus();
    firstCode_ = firstCode;
}

void CFreeSightControl::LoadLayout()
{
    if (loaded_) return;
    const ConfigSection* section = FindConfigSection(kSection);
    int32_t a = 0, b = 0, c = 0, d = 0;
    // The layouts give the meter as its four edges, not as a size.
    if (ConfigValue(section, u"meter region").AsRect(a, b, c, d)) meter_ = Rect{a, b, c, d};
    LoadImageSpecText(section, u"knob", knob_);
    for (size_t i = 0; i < 3; ++i) LoadImageSpecText(section, kButtonKeys[i], buttons_[i]);
    loaded_ = 1;
}

bool CFreeSightControl::HitTest(int32_t& code, Point p)
{
    // The edges count as inside, so a pointer on the bottom edge still reaches the value 1. The
    // meter is tested first and wins over a button it overlaps.
    if (HasMeter() && p.x >= meter_.left && p.x <= meter_.right && p.y >= meter_.top && p.y <= meter_.bottom) {
        code = firstCode_ + kMeter;
        if (!IsConfirmKeyDown()) return false;
        CSystemParameter& sp = GetSystemParameter();
        const float value = ValueFromPointer();
        // A held pointer that leaves the value as it was asks for no recomposition.
        if (value == sp.freeSightValue) return false;
        sp.freeSightValue = value;
        sp.viewMode = 3;
        sp.AddDirtyRect(0, 0, sp.screenWidth, sp.screenHeight);
        return true;
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (buttons_[i].HitTest(p.x, p.y)) {
            code = firstCode_ + i;
            return false;
        }
    }
    return false;
}

bool CFreeSightControl::SetCells(int32_t code)
{
    const int32_t mode = GetSystemParameter().viewMode;
    bool changed = SetCellChanged(knob_, code == firstCode_ + kMeter ? kKnobOver : kKnobNormal);
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t cell = mode == i ? kButtonCurrent : code == firstCode_ + i ? kButtonOver : kButtonNormal;
        // The call stands before the || so that it runs for each button; the other way round, one
        // change would leave the later buttons with their old cells.
        changed = SetCellChanged(buttons_[i], cell) || changed;
    }
    return changed;
}

void CFreeSightControl::Draw(UDIB& target)
{
    target.Draw(kBlendOwn, 0, KnobY(), knob_);
    for (const UDIB& button : buttons_) target.Draw(kBlendOwn, 0, 0, button);
}

void CFreeSightControl::Update(UDIB& target, int32_t code)
{
    SetCells(code);
    Draw(target);
}

bool CFreeSightControl::Apply(int32_t code)
{
    CSystemParameter& sp = GetSystemParameter();
    const int32_t c = code - firstCode_;
    // With first code 100, code 101 gives c = 1, the bust button.
    if (c >= kFace && c <= kHip) {
        if (c == sp.viewMode) return false;
        sp.viewMode = c;
        // Runs after viewMode is stored, so that the scene is asked with the new mode in force.
        UpdateFreeSightFocus();
        return true;
    }
    if (c == kMeter && HasMeter()) {
        sp.freeSightValue = ValueFromPointer();
        sp.viewMode = 3;
        return true;
    }
    return false;
}

void CFreeSightControl::Wheel(float step)
{
    CSystemParameter& sp = GetSystemParameter();
    // A step of 0.2 from 0.9 ends at 1. The wheel switches to free mode even when the value is
    // already at its limit.
    sp.freeSightValue = Clamp(sp.freeSightValue + step);
    sp.viewMode = 3;
}

float CFreeSightControl::Clamp(float value) const
{
    // A value that is not a number (from a damaged slot) counts as the top.
    if (!(value >= 0.0f)) return 0.0f;
    return std::min(value, 1.0f);
}

int32_t CFreeSightControl::KnobY() const
{
    // A meter from 100 to 300 and the value 0.25 give 50: a distance from the meter's top, not a
    // screen row.
    const double y = std::floor(double(meter_.bottom - meter_.top) * Clamp(GetSystemParameter().freeSightValue));
    return int32_t(std::clamp(y, double(INT32_MIN), double(INT32_MAX)));
}

float CFreeSightControl::ValueFromPointer() const
{
    const CSystemParameter& sp = GetSystemParameter();
    if (!HasMeter()) return sp.freeSightValue;
    // The reverse of KnobY: on a meter from 100 to 300, cursor row 150 gives 50 / 200 = 0.25. The
    // HasMeter test above rules out a division by zero.
    return Clamp(float(double(sp.cursorY - meter_.top) / double(meter_.bottom - meter_.top)));
}

// ---------------------------------------------------------------- screen

void UFreeSight::LoadLayout()
{
    const ConfigSection* section = BindSection(kSection);
    LoadImageByName(ConfigValue(section, u"base").AsText(), base_);
    LoadImageByKey(u"ok button", ok_);
    LoadImageByKey(u"cancel button", cancel_);
    SetLoaded();
}

bool UFreeSight::Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop)
{
    if (!IsLoaded()) LoadLayout();
    BeginOpen(id, snapshot, canvas, backdrop);
    if (canvas && snapshot) canvas->Copy(*snapshot);
    if (canvas) canvas->Draw(kBlendOwn, 0, 0, base_);
    const CSystemParameter& sp = GetSystemParameter();
    // Both values are read before control_.Open, which in modes 0 to 2 can overwrite the focus;
    // read later, cancel would restore the wrong one.
    valueAtOpen_ = sp.freeSightValue;
    viewModeAtOpen_ = sp.viewMode;
    control_.Open(0);
    return true;
}

void UFreeSight::DrawButtons(UDIB& target, int32_t code)
{
    ok_.SetCell(code == kOk ? 2 : 1);
    cancel_.SetCell(code == kResultClose ? 2 : 1);
    target.Draw(kBlendOwn, 0, 0, ok_);
    target.Draw(kBlendOwn, 0, 0, cancel_);
}

bool UFreeSight::Update(UDIB& target)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.ResetDirtyRect();
    uint8_t dirty = 0;
    // Changes made by Apply or Wheel arrive here as the redraw code, and the whole screen is
    // recomposed.
    if (GetHitCode() == kHitRedraw) {
        sp.AddDirtyRect(0, 0, sp.screenWidth, sp.screenHeight);
        dirty = 1;
    }
    GetObjectManager().Update(dirty);

    const Point pointer{sp.cursorX, sp.cursorY};
    int32_t code = kHitNone;
    if (control_.HitTest(code, pointer)) dirty = 1;
    // Tested after the control, so ok and then cancel override its code where they overlap.
    if (ok_.HitTest(pointer.x, pointer.y)) code = kOk;
    if (cancel_.HitTest(pointer.x, pointer.y)) code = kResultClose;

    UDIB* canvas = GetCanvas();
    if (dirty && canvas) RecomposeScreenCanvas(*canvas, base_, sp.DirtyRect());

    if (IsUnchanged(code)) {
        // On this path only the dirty area is repainted, from the canvas up, and the backdrop
        // takes the result; with nothing dirty the target stays as it is.
        if (dirty) {
            const Rect r = sp.DirtyRect();
            target.SetClipRect(r.left, r.top, r.right, r.bottom);
            if (canvas) target.Draw(kBlendCopy, 0, 0, *canvas);
            DrawButtons(target, code);
            control_.Draw(target);
            target.SetClipRect(0, 0, target.Width(), target.Height());
            if (UDIB* backdrop = GetBackdrop()) backdrop->Copy(target);
            sp.redrawAll = 1;
        }
        return true;
    }
    BeginRedraw(target);
    DrawButtons(target, code);
    control_.Update(target, code);
    EndRedraw(target, code, CheckSound::UnlessForced);
    return true;
}

bool UFreeSight::Decide()
{
    const int32_t code = GetHitCode();
    if (code < 0) return false;
    if (code == kOk) {
        // Ok leaves with the close code without passing through the restore below, so the new view
        // stays. Cancel arrives with the close code already set and does restore.
        SetHitCode(kResultClose);
        return true;
    }
    if (code == kResultClose) {
        CSystemParameter& sp = GetSystemParameter();
        sp.freeSightValue = valueAtOpen_;
        sp.viewMode = viewModeAtOpen_;
        return true;
    }
    // When Apply reports no change, the hit code stays and no redraw is asked for.
    if (code < kResultToSave && control_.Apply(code)) SetHitCode(kHitRedraw);
    return true;
}

void UFreeSight::Wheel(float step)
{
    control_.Wheel(step);
    SetHitCode(kHitRedraw);
}
