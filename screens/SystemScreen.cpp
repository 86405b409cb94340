/*
 * Provides the steps that system screens share, built around a stored hit code and three surfaces
 * the screen does not own. BeginOpen stores the surfaces, and ComposeCanvas can then prepare the
 * still picture on the canvas. A redraw copies the canvas to the target in BeginRedraw, and
 * EndRedraw saves the finished picture to the backdrop.
 */
#include "screens/SystemScreen.h"

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "screens/HitTable.h"
#include "screens/ScreenSound.h"

bool ISystemScreen::Reopen(int32_t id)
{
    // The id is cleared before the check, so it stays cleared even when a surface is missing and
    // nothing reopens.
    GetScreenStateFlags().ClearScreenId();
    if (!snapshot_ || !canvas_ || !backdrop_) return false;
    return Open(id, snapshot_, canvas_, backdrop_);
}

const ConfigSection* ISystemScreen::BindSection(std::u16string_view name)
{
    section_ = FindConfigSection(name);
    return section_;
}

bool ISystemScreen::LoadImageByKey(std::u16string_view key, UDIB& image)
{
    if (!section_) return false;
    return LoadImageSpecText(section_, key, image);
}

void ISystemScreen::BeginOpen(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop)
{
    hitCode_ = kHitRedraw;
    snapshot_ = snapshot;
    canvas_ = canvas;
    backdrop_ = backdrop;
    GetScreenStateFlags().SetScreenId(id);
}

bool ISystemScreen::ComposeCanvas(UDIB& base, std::u16string_view baseKey, std::u16string_view hitTableKey)
{
    if (canvas_ && snapshot_) canvas_->Copy(*snapshot_);
    if (LoadImageByKey(baseKey, base) && canvas_) canvas_->Draw(kBlendOwn, 0, 0, base);
    if (hitTableKey.empty()) return true;
    // The base image is reused: its picture is already on the canvas, so the same object now
    // receives the hit table.
    return LoadImageByKey(hitTableKey, base);
}

int32_t ISystemScreen::HitCodeUnderPointer(const UDIB& table)
{
    const CSystemParameter& sp = GetSystemParameter();
    return ReadHitTable(table, sp.cursorX, sp.cursorY);
}

void ISystemScreen::BeginRedraw(UDIB& target) const
{
    if (canvas_) target.Copy(*canvas_);
}

void ISystemScreen::EndRedraw(UDIB& target, int32_t code, CheckSound check)
{
    if (backdrop_) backdrop_->Copy(target);
    // hitCode_ still holds the previous code here. Storing the new one first would hide a forced
    // redraw and let UnlessForced play the sound.
    const bool play = code != kHitNone &&
                      (check == CheckSound::OnNewCode || (check == CheckSound::UnlessForced && hitCode_ != kHitRedraw));
    if (play) PlaySystemSound(screen_sound::kCheck);
    hitCode_ = code;
    GetSystemParameter().redrawAll = 1;
}
