/*
 * Gives the full-screen modes their fixed behaviour: no loading by name, a blended background, and
 * a position pinned to the origin.
 */
#include "modes/ExtraMode.h"

bool IExtraSystemMode::Load(const std::u16string& name)
{
    (void)name;
    return false;
}

void IExtraSystemMode::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags)
{
    (void)flags;
    target.Draw(kBlendOwn, x, y, image_);
}

void IExtraSystemMode::SetPosition(int32_t x, int32_t y)
{
    (void)x;
    (void)y;
    IVKXXObjectBasic::SetPosition(0, 0);
}
