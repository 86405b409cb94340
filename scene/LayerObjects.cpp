/*
 * Loads, animates and draws the pictures of the scene's layers: plain images with hair and mask,
 * and their fixed, part-animated, cut-in and button forms. For an animated part, Update turns
 * elapsed time into a frame, ApplyFrame evaluates it and ApplyActionState writes the result into
 * the image's draw attributes, which the next Draw uses. Buttons run through lists of cells on a
 * timer of their own, and HitTest switches between the normal and the hover list. Screen changes
 * are announced by widening the system dirty rectangle and setting the redraw flag.
 */
#include "scene/LayerObjects.h"

#include <algorithm>
#include <cmath>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Number.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "scene/CameraController.h"

namespace {

// The local static is built on first use, so a factory can be set during static initialisation
// whatever the order of the source files.
PartAnimationFactory& PartFactory()
{
    static PartAnimationFactory factory;
    return factory;
}

// The image's bounds at (x, y), widened into the system dirty rectangle.
void AddBoundsAt(const UDIB& image, int64_t x, int64_t y)
{
    Rect bounds;
    image.GetBounds(bounds);
    auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    GetSystemParameter().AddDirtyRect(held(x + bounds.left), held(y + bounds.top), held(x + bounds.right),
                                      held(y + bounds.bottom));
}

int32_t HeldInt32(double v)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined. The floor
    // rounds down for negative values too: -0.5 becomes -1.
    if (std::isnan(v)) return 0;
    return int32_t(std::clamp(std::floor(v), double(INT32_MIN), double(INT32_MAX)));
}

// A number with the base taken from its prefix ("0x" hex, "0" octal), after
// blanks and an optional sign; false when no digit follows.
bool ReadAutoBaseNumber(std::u16string_view s, int32_t& out)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    uint32_t base = 10;
    if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    } else if (i < s.size() && s[i] == u'0') {
        // The zero itself is not skipped, so a plain "0" still counts as a digit. "010" gives 8,
        // and "08" ends before the 8 and gives 0.
        base = 8;
    }
    int64_t value = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        // 99 is above either base, so a character that is no digit ends the number.
        uint32_t d = 99;
        if (c >= u'0' && c <= u'9') d = uint32_t(c - u'0');
        else if (c >= u'a' && c <= u'f') d = uint32_t(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F') d = uint32_t(c - u'A' + 10);
        if (d >= base) break;
        any = true;
        // Holding the value at 2147483648, one above the largest int32_t, prevents overflow on
        // long input and still lets a negative number reach INT32_MIN.
        value = std::min<int64_t>(value * base + d, int64_t(INT32_MAX) + 1);
    }
    if (!any) return false;
    value = negative ? -value : value;
    out = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    return true;
}

// The text after a keyword compared without regard to case; false when the
// text does not start with it.
bool AfterKeyword(std::u16string_view text, std::u16string_view keyword, std::u16string_view& rest)
{
    if (text.size() < keyword.size() || !EqualsNoCase(text.substr(0, keyword.size()), keyword)) return false;
    rest = text.substr(keyword.size());
    return true;
}

} // namespace

LayerObjectHooks& GetLayerObjectHooks() { return ProcessWide<LayerObjectHooks>::Get(); }

bool IsHairSettingOn() { return GetSystemParameter().effectSetting5 != 0; }

bool IsCutinDisplayOnSetting()
{
    const CSystemParameter& sp = GetSystemParameter();
    return sp.allEffects != 0 && sp.cutIn != 0;
}

bool IsCutinAnimationOn() { return IsCutinDisplayOnSetting() && GetSystemParameter().effectSetting3 != 0; }

bool IsLayerAnimationState()
{
    const int32_t state = GetSystemParameter().gameState;
    if (state >= 1 && state <= 4) return true;
    // State 8 counts just while the screen state hook reports a replay; with no hook set it does
    // not animate.
    if (state != 8) return false;
    const LayerObjectHooks& hooks = GetLayerObjectHooks();
    return hooks.screenStateFlags && (hooks.screenStateFlags() & kScreenStateReplay) != 0;
}

void SetPartAnimationFactory(PartAnimationFactory factory) { PartFactory() = std::move(factory); }

// The length of lastFrame + 1 frames, rounded up: frame 29 at 30 fps gives 966.67 + 33.3, so 1000
// ms.
uint32_t PartCycleMs(int32_t lastFrame, double fps)
{
    // Written as a negation so that NaN is caught along with zero and negative rates.
    if (!(fps > 0)) return 0;
    const double ms = std::ceil(double(lastFrame) * 1000.0 / fps + 999.0 / fps);
    // The limits are applied before the cast, because converting a double outside the range of
    // uint32_t is undefined.
    return ms <= 0 ? 0 : ms >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ms);
}

// ---------------------------------------------------------------- CImageObject

bool CImageObject::Load(const std::u16string& name)
{
    if (!LoadImageByName(name.c_str(), image_)) return false;
    const std::u16string hairName = name + u"_hair";
    if (!LoadImageByName(hairName.c_str(), hair_)) hair_.Release();
    // Just the name is set here; Draw loads the mask when an offscreen draw first needs it.
    maskName_ = name + u"m";
    mask_.Release();
    const auto& anchors = GetSystemParameter().anchorPositions;
    const auto it = anchors.find(name);
    anchorX_ = it == anchors.end() ? 0 : it->second.x;
    anchorY_ = it == anchors.end() ? 0 : it->second.y;
    return true;
}

void CImageObject::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags)
{
    // Adding as unsigned wraps for extreme positions, where signed overflow would be undefined.
    const int32_t px = int32_t(uint32_t(x) + uint32_t(DrawX()));
    const int32_t py = int32_t(uint32_t(y) + uint32_t(DrawY()));
    target.Draw(kBlendOwn, px, py, image_);
    if (IsHairSettingOn() && hair_.HasPixels()) target.Draw(kBlendOwn, px, py, hair_);
    if (!(flags & kDrawOffscreen)) return;
    // A mask once loaded is kept for later draws. One that is not 8-bit is dropped again, so the
    // next offscreen draw repeats the attempt.
    if (!mask_.HasPixels() || mask_.BitCount() != 8) {
        if (!LoadImageByName(maskName_.c_str(), mask_)) return;
        if (mask_.BitCount() != 8) {
            mask_.Release();
            return;
        }
    }
    DrawMask(target, px, py);
}

void CImageObject::DrawMask(UDIB& target, int32_t x, int32_t y)
{
    if (!target.Is32Bit() || !mask_.HasPixels() || mask_.BitCount() != 8) return;
    const int32_t r = GetSystemParameter().maskRatio;
    if (r <= 0) return;
    const Size screen = GetGraphicsScreenSize();
    // A screen size of 0 or less falls back to the target's own size.
    const int32_t areaW = std::min(target.Width(), screen.cx > 0 ? screen.cx : target.Width());
    const int32_t areaH = std::min(target.Height(), screen.cy > 0 ? screen.cy : target.Height());
    // One mask pixel covers a block of r by r target pixels on a grid starting at the target's
    // corner. With r = 8, x = 100 begins at column 12, and a width of 800 has 100 columns. A
    // remainder narrower than a block is left untouched.
    const int32_t cols = areaW / r, rows = areaH / r;
    const int32_t ox = x / r, oy = y / r;
    for (int32_t my = 0; my < mask_.Height(); ++my) {
        const int64_t ty = int64_t(oy) + my;
        if (ty < 0) continue;
        if (ty >= rows) break;
        const uint8_t* maskRow = mask_.PixelRow(my);
        for (int32_t mx = 0; mx < mask_.Width(); ++mx) {
            const int64_t tx = int64_t(ox) + mx;
            if (tx < 0) continue;
            if (tx >= cols) break;
            // The low byte of the palette entry is the strength; without a palette the pixel value
            // is used directly.
            const uint32_t entry = mask_.palette ? mask_.palette[maskRow[mx]] : maskRow[mx];
            const uint32_t u = entry & 0xFF;
            if (u == 0) continue;
            for (int32_t by = 0; by < r; ++by) {
                uint8_t* p = reinterpret_cast<uint8_t*>(target.PixelAt(int32_t(tx) * r, int32_t(ty) * r + by));
                for (int32_t bx = 0; bx < r; ++bx, p += 4) {
                    // Strength 255 writes solid white including the fourth byte. Lower values
                    // brighten the three colour bytes and stop at 255, so 200 + 100 gives 255, and
                    // leave the fourth byte alone.
                    if (u == 255) {
                        p[0] = p[1] = p[2] = p[3] = 255;
                    } else {
                        for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min<uint32_t>(p[c] + u, 255));
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------- CFixedObject

void CFixedObject::Draw(UDIB& target, int32_t, int32_t, DrawFlags flags) { CImageObject::Draw(target, 0, 0, flags); }

// Uses the object's own position without the camera, to match Draw, which ignores the offset
// passed to it.
void CFixedObject::AddDirtyRect() { AddBoundsAt(image_, DrawX(), DrawY()); }

// ---------------------------------------------------------------- CPartsObject

bool CPartsObject::Load(const std::u16string& name)
{
    if (!CImageObject::Load(name)) return false;
    // The part goes by the image's name. The result is ignored, since a picture without an
    // animation is still loaded.
    SetPart(name.c_str());
    return true;
}

// Leaves action_ in place; SetPart replaces it right afterwards.
void CPartsObject::ResetPart()
{
    partName_.clear();
    playing_ = 0;
    start_ = 0;
    repeatsLeft_ = 0;
    currentFrame_ = 0;
    stopFrame_ = kNoStop;
    setFrame_ = -1;
    elapsed_ = 0;
}

bool CPartsObject::SetPart(const char16_t* name)
{
    if (!name) return false;
    // A leading '*' addresses the part already set, as in "*stop12", and keeps its state; another
    // name starts a new part.
    if (name[0] == u'*') return Command(name + 1);
    ResetPart();
    const PartAnimationFactory& factory = PartFactory();
    action_ = factory ? factory() : nullptr;
    if (!action_ || !action_->Load(name)) {
        action_.reset();
        return false;
    }
    playing_ = 1;
    partName_ = name;
    start_ = platform::GetMilliseconds();
    // Update counts a positive number down to the end; with 0 the part loops without end.
    repeatsLeft_ = action_->RepeatCount();
    if (ShowsAnimation()) {
        ApplyFrame(0, false, nullptr);
    } else if (repeatsLeft_ > 0) {
        // A part that does not animate shows its final look at once.
        ApplyFrame(action_->LastFrame(), false, nullptr);
        start_ = 0;
        repeatsLeft_ = 0;
        playing_ = 0;
        currentFrame_ = kNoStop;
        elapsed_ = PartCycleMs(action_->LastFrame(), action_->Fps());
    }
    return true;
}

bool CPartsObject::Command(std::u16string_view text)
{
    if (!HasPart()) return false;
    std::u16string_view rest;
    if (AfterKeyword(text, u"set", rest)) {
        int32_t n = 0;
        // With no readable number n stays 0, so a bare "*set" shows frame 0.
        ReadAutoBaseNumber(rest, n);
        setFrame_ = n;
        playing_ = 1;
        return true;
    }
    if (AfterKeyword(text, u"stop", rest)) {
        int32_t n = 0;
        // Without a number the stop frame is -1, which Update takes as a stop at the current
        // moment.
        stopFrame_ = ReadAutoBaseNumber(rest, n) ? n : -1;
        return true;
    }
    if (AfterKeyword(text, u"resume", rest)) {
        stopFrame_ = kNoStop;
        playing_ = 1;
        // Moves the start so that the pause does not count: 400 ms played and a clock at 10000
        // give a start of 9600.
        start_ = platform::GetMilliseconds() - elapsed_;
        return true;
    }
    return false;
}

int32_t CPartsObject::FrameAt(uint32_t elapsed) const
{
    if (!action_ || !(action_->Fps() > 0)) return 0;
    // The frame rounds down: at 25 fps a frame lasts 40 ms, so 500 ms is frame 12.
    return HeldInt32(double(elapsed) / (1000.0 / action_->Fps()));
}

bool CPartsObject::ApplyFrame(int32_t frame, bool report, uint8_t* redraw)
{
    PartFrameState state;
    if (!action_ || !action_->Evaluate(frame, state)) return false;
    if (report) {
        // The bounds are reported before and after the change, because the old place must be
        // repainted as well as the new one.
        AddDirtyRect();
        ApplyActionState(state);
        AddDirtyRect();
        if (redraw) *redraw = 1;
    } else {
        ApplyActionState(state);
    }
    return true;
}

void CPartsObject::Update(uint8_t& redraw)
{
    // start_ stays put while the game state does not animate, so playback later resumes at the
    // frame the clock has reached, not where it paused.
    if (!playing_ || !action_ || !IsLayerAnimationState()) return;
    const uint32_t now = platform::GetMilliseconds();
    elapsed_ = now - start_;
    int32_t f = FrameAt(elapsed_);
    const int32_t last = action_->LastFrame();
    // A part without frames stops here, which also keeps the modulo by last + 1 below from
    // dividing by zero.
    if (last < 0) {
        playing_ = 0;
        return;
    }
    // The requests have an order: a set frame goes before an immediate stop, and that before a
    // stop at a given frame.
    if (setFrame_ != -1) {
        // The request is consumed; -1 again, so a later "resume" plays on.
        f = setFrame_;
        setFrame_ = -1;
        playing_ = 0;
    } else if (stopFrame_ == -1) {
        stopFrame_ = 0;
        playing_ = 0;
    } else if (stopFrame_ != kNoStop) {
        // Compared where the frame lands after a loop wrap, so a stop frame
        // passed while wrapping is caught in this cycle.
        const bool loops = repeatsLeft_ != 1;
        // With last = 29, frame 31 lands on 1 of the next pass.
        const int32_t at = f > last && loops ? int32_t(f % (int64_t(last) + 1)) : f;
        const int32_t s = stopFrame_, c = currentFrame_;
        // Updates can skip frames, so the stop frame is sought in the whole span since the
        // previous one. From 10 to 12 that is 10, 11 and 12; after a wrap from 28 to 1 it is 28,
        // 29, 0 and 1.
        const bool missed = (c <= at && !(s >= c && s <= at)) || (c > at && !(s >= c || s <= at));
        if (!missed) {
            // Shows the stop frame itself, even if the clock has already gone past it.
            f = s;
            stopFrame_ = 0;
            playing_ = 0;
        }
    }
    if (f > last) {
        // When the last repeat runs out no further frame is applied, so the image keeps its latest
        // look. The zero start marks the run as finished for SaveState.
        if (repeatsLeft_ > 0 && --repeatsLeft_ == 0) {
            start_ = 0;
            playing_ = 0;
            currentFrame_ = f;
            return;
        }
        f = int32_t(f % (int64_t(last) + 1));
        // Moving the start by one cycle, not to the present, keeps the surplus: 1040 ms into a
        // cycle of 1000 ms goes on at 40 ms.
        start_ += PartCycleMs(last, action_->Fps());
    }
    // With the animation hidden the frame is still applied, but nothing is marked dirty and no
    // redraw is requested.
    ApplyFrame(f, ShowsAnimation(), &redraw);
    currentFrame_ = f;
}

void CPartsObject::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags)
{
    if (!HasPart() || ShowsAnimation()) CImageObject::Draw(target, x, y, flags);
}

void CPartsObject::ApplyActionState(const PartFrameState& state)
{
    UDIB& image = image_;
    // The view must be set before the position, whose anchor is computed from the cell's width and
    // height.
    if (state.flags & 8) {
        image.cell = DIBRect{state.viewLeft, state.viewTop, int32_t(uint32_t(state.viewRight) - uint32_t(state.viewLeft)),
                             int32_t(uint32_t(state.viewBottom) - uint32_t(state.viewTop))};
    }
    if (state.flags & 1) {
        const double anchorX = action_ ? action_->AnchorX() : 0.5;
        const double anchorY = action_ ? action_->AnchorY() : 0.5;
        // The anchor is a fraction of the cell: x = 300, a width of 200 and an anchor of 0.5 give
        // an offset of 200.
        image.offsetX = HeldInt32(double(state.x) - std::floor(double(image.cell.width) * anchorX));
        image.offsetY = HeldInt32(double(state.y) - std::floor(double(image.cell.height) * anchorY));
    }
    if (state.flags & 2) {
        // 0.5 becomes 127. NaN gives 0, and values beyond 0 to 1 are held at the ends.
        const double a = std::floor(state.opacity * 255.0);
        image.opacity = uint8_t(std::isnan(a) ? 0 : std::clamp(a, 0.0, 255.0));
    }
    if (state.flags & 4) image.scale = float(state.scale);
    if (state.flags & 0x10) image.rotationX = float(state.rotationX);
    if (state.flags & 0x20) image.rotationY = float(state.rotationY);
    if (state.flags & 0x40) image.rotationZ = float(state.rotationZ);
    if (state.flags >= 0x80) image.ShowOnlySubImage(uint32_t(state.layer));
    // 0x70 joins the three rotation bits, so the transform is rebuilt once after the angles are
    // set.
    if (state.flags & 0x70) image.UpdateTransform();
}

bool CPartsObject::SaveState(ByteWriter& out)
{
    if (!IVKXXObjectBasic::SaveState(out)) return false;
    out.I32(int32_t(partName_.size()));
    out.Units(partName_);
    out.U8(playing_);
    // Stores the time since the start, as the clock differs after loading. 0 stands for a part
    // that is not running, and LoadState restores it as such.
    out.I32(start_ == 0 ? 0 : int32_t(platform::GetMilliseconds() - start_));
    out.I32(repeatsLeft_);
    out.I32(currentFrame_);
    out.I32(stopFrame_);
    out.I32(setFrame_);
    out.I32(int32_t(elapsed_));
    return true;
}

bool CPartsObject::LoadState(ByteReader& in)
{
    if (!IVKXXObjectBasic::LoadState(in)) return false;
    int32_t n = 0;
    std::u16string name;
    // The length is checked before it becomes a size_t, where a negative number would turn huge.
    if (!in.I32(n) || n < 0 || n > 249 || !in.Units(size_t(n), name)) return false;
    uint8_t playing = 0;
    int32_t elapsedAtSave = 0, repeats = 0, current = 0, stop = 0, set = 0, elapsed = 0;
    // The whole record is read before the part is touched, so a short one leaves the current part
    // as it was, although the base state has been loaded by then.
    if (!in.U8(playing) || !in.I32(elapsedAtSave) || !in.I32(repeats) || !in.I32(current) || !in.I32(stop) ||
        !in.I32(set) || !in.I32(elapsed))
        return false;
    // Must precede the assignments below, because SetPart resets these fields.
    SetPart(name.c_str());
    playing_ = playing;
    repeatsLeft_ = repeats;
    currentFrame_ = current;
    stopFrame_ = stop;
    setFrame_ = set;
    elapsed_ = uint32_t(elapsed);
    // A finished run stores a frame past the last one; the minimum brings back the final look.
    if (action_) ApplyFrame(std::min(current, action_->LastFrame()), false, nullptr);
    start_ = elapsedAtSave == 0 ? 0 : platform::GetMilliseconds() - uint32_t(elapsedAtSave);
    return true;
}

// ---------------------------------------------------------------- CCutinObject

void CCutinObject::Draw(UDIB& target, int32_t, int32_t, DrawFlags flags)
{
    if (!IsCutinDisplayOnSetting()) return;
    // A cut-in with a part also needs the animation setting, while a plain picture needs just the
    // display setting.
    if (HasPart() && !IsCutinAnimationOn()) return;
    CImageObject::Draw(target, 0, 0, flags);
}

void CCutinObject::AddDirtyRect() { AddBoundsAt(image_, DrawX(), DrawY()); }

// ---------------------------------------------------------------- CButtonObject

bool CButtonObject::Load(const std::u16string& name)
{
    if (!LoadImageByName(name.c_str(), image_)) return false;
    const ConfigSection& section = GetConfigSection(u"button object");
    const CFG::UValue& key = section.Value(name);
    int32_t value = 0, cells = 0;
    // The entry is either a value with a cell count or a value alone, which then means two cells.
    if (key.AsPoint(value, cells)) {
        image_.SetCellCount(uint32_t(cells));
        value_ = value;
    } else {
        image_.SetCellCount(2);
        value_ = key.AsInt();
    }
    // The lists hold pairs of cell and duration in milliseconds. The defaults hold cell 0 normally
    // and cell 1 under the pointer.
    if (!section.Value(FormatText(u"%s norm", name)).AsIntList(normalFrames_)) normalFrames_ = {0, -1};
    if (!section.Value(FormatText(u"%s on", name)).AsIntList(hoverFrames_)) hoverFrames_ = {1, -1};

    const std::u16string hitName = name + u"_hit";
    if (!LoadImageByName(hitName.c_str(), hitMask_)) {
        // Without a hit picture a blank mask of one cell's size takes its place.
        if (!hitMask_.CreateFilled(image_.cell.width, image_.cell.height, 0)) return false;
    }
    hovered_ = 0;
    frameIndex_ = 0;
    // A list with more than one pair first waits out its opening duration; with a single pair the
    // 0 lets the next Update apply it at once.
    frameDuration_ = normalFrames_.size() >= 3 ? normalFrames_[1] : 0;
    frameStart_ = platform::GetMilliseconds();
    return true;
}

void CButtonObject::Update(uint8_t& redraw)
{
    const uint32_t now = platform::GetMilliseconds();
    // A duration of -1 holds the frame until the pointer comes or goes.
    if (now - frameStart_ < uint32_t(frameDuration_)) return;
    const std::vector<int32_t>& frames = hovered_ ? hoverFrames_ : normalFrames_;
    // The next pair needs entries up to index * 2 + 3. With {0, 100, 1, 200} index 0 moves on to
    // 1, and index 1 returns to 0.
    frameIndex_ = size_t(frameIndex_) * 2 + 3 >= frames.size() ? 0 : frameIndex_ + 1;
    const size_t at = size_t(frameIndex_) * 2;
    // A list too short for a pair falls back to cell 0, held.
    const int32_t cell = at + 1 < frames.size() ? frames[at] : 0;
    const int32_t next = at + 1 < frames.size() ? frames[at + 1] : -1;
    if (uint32_t(cell) < image_.cellCount && uint32_t(cell) != image_.currentCell) {
        image_.SetCell(uint32_t(cell));
    } else if (frameDuration_ != 0) {
        frameDuration_ = next;
        frameStart_ = now;
        return;
    }
    AddBoundsAt(image_, DrawX(), DrawY());
    redraw = 1;
    frameDuration_ = next;
    frameStart_ = now;
}

void CButtonObject::Draw(UDIB& target, int32_t, int32_t, DrawFlags) { target.Draw(kBlendOwn, DrawX(), DrawY(), image_); }

void CButtonObject::AddDirtyRect() { AddBoundsAt(image_, DrawX(), DrawY()); }

bool CButtonObject::HitTest(int32_t x, int32_t y)
{
    // Brings the point into the image's own coordinates before asking the mask.
    const bool hit = hitMask_.HitTest(int32_t(uint32_t(x) - uint32_t(DrawX())), int32_t(uint32_t(y) - uint32_t(DrawY())));
    if (hit != (hovered_ != 0)) {
        // The sound plays when the pointer enters, not while it stays or when it leaves.
        if (hit) {
            const LayerObjectHooks& hooks = GetLayerObjectHooks();
            if (hooks.playSystemSound) hooks.playSystemSound(u"check");
        }
        hovered_ = hit ? 1 : 0;
        // The zero duration makes the next Update switch to the other list without waiting.
        frameDuration_ = 0;
        frameStart_ = platform::GetMilliseconds();
    }
    return hit;
}
