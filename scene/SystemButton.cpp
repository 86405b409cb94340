/*
 * Keeps what a button shows in step with the game and the cursor. HitTest drives it: PrepareState
 * takes a state from the game, a linked screen may replace it, the cursor then chooses between
 * normal and hovered, and DrawState paints the result. The picture's current cell records what was
 * last painted, so an unchanged state costs no drawing. Positions come in two parts: the button's
 * own lives in the offsets of both images, the window's in ownerOffset_, refreshed by FollowOwner.
 */
#include "scene/SystemButton.h"

#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/WindowEnvironment.h"
#include "scene/WindowFramework.h"

bool CSystemButton::Load(const std::u16string& name)
{
    if (!LoadImageByName(name.c_str(), image_)) return false;
    const std::u16string hit = name + u"_hit";
    if (!LoadImageByName(hit.c_str(), hitMask_)) return false;
    image_.SetCellCount(4);
    return true;
}

void CSystemButton::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags)
{
    target.Draw(kBlendOwn, x + ownerOffset_.x, y + ownerOffset_.y, image_);
}

void CSystemButton::SetPosition(int32_t x, int32_t y)
{
    IVKXXObjectBasic::SetPosition(x, y);
    image_.offsetX = hitMask_.offsetX = x;
    image_.offsetY = hitMask_.offsetY = y;
}

void CSystemButton::HitTest(UDIB& main, UDIB& backup, int32_t& hovered, Point cursor)
{
    PrepareState();
    // The mask already carries the button's own position, so just the window's offset is taken
    // off: with the button at 100, the window at 50 and the cursor at 160, 110 is tested against a
    // mask placed at 100.
    const bool hit = hitMask_.HitTest(cursor.x - ownerOffset_.x, cursor.y - ownerOffset_.y);
    // Runs after PrepareState so that the screen's choice wins, and before the hover step so that
    // a lit or disabled state set here is kept.
    if (linked_) linked_->AdjustButtonState(typeCode_, state_);
    if (state_ < kLit) state_ = hit ? kHovered : kNormal;
    if (hit) hovered = typeCode_;
    DrawState(main, backup);
}

void CSystemButton::DrawState(UDIB& main, UDIB& backup)
{
    // Leaving before SetCell keeps the change pending: state and cell still differ, so the first
    // call after the window shows again paints it.
    if (owner_ && !owner_->IsVisible()) return;
    // A state beyond the picture's cells is skipped; with three cells, state 3 leaves the previous
    // cell on screen.
    if (state_ < 0 || uint32_t(state_) >= image_.cellCount || uint32_t(state_) == image_.currentCell) return;
    image_.SetCell(uint32_t(state_));
    RestoreScreenArea(main, backup, image_.offsetX + ownerOffset_.x, image_.offsetY + ownerOffset_.y,
                      image_.cell.width, image_.cell.height);
    main.Draw(kBlendOwn, ownerOffset_.x, ownerOffset_.y, image_);
    // Reached just on a cell change, so resting on the button does not repeat the sound.
    if (state_ == kHovered) GetWindowEnvironment().PlaySystemSound(u"check");
    GetSystemParameter().redrawAll = 1;
}

void CSystemButton::SetState(UDIB& main, UDIB& backup, int32_t state)
{
    // Lasts until the next HitTest in classes whose PrepareState computes the state afresh.
    state_ = state;
    DrawState(main, backup);
}

void CSystemButton::ResetState()
{
    state_ = kNormal;
    image_.SetCell(0);
}

void CSystemButton::FollowOwner()
{
    if (owner_) ownerOffset_ = Point{owner_->DrawX(), owner_->DrawY()};
}

namespace {

bool InChoiceOrCustomMap()
{
    const int32_t s = GetSystemParameter().gameState;
    return s == kGameStateChoice || s == kGameStateCustomMap;
}

bool InReplay() { return (GetWindowEnvironment().ScreenFlags() & kScreenReplay) != 0; }

} // namespace

void CSkipButton::PrepareState()
{
    if (InChoiceOrCustomMap()) state_ = kDisabled;
    else if (GetWindowEnvironment().ScreenFlags() & ModeBit()) state_ = kLit;
    else state_ = kNormal;
}

uint32_t CSkipButton::ModeBit() const { return kScreenSkip; }
uint32_t CAutoButton::ModeBit() const { return kScreenAuto; }

void CVoiceButton::PrepareState()
{
    if (InChoiceOrCustomMap()) state_ = kDisabled;
    else if (GetSystemParameter().voiceShownFlag) state_ = kLit;
    else state_ = kNormal;
}

void CQSaveButton::LightFor1s(uint32_t now)
{
    litUntil_ = now + 1000;
    // The flag is kept beside the deadline because the signed difference turns positive again
    // about 24.8 days after expiry; once cleared, the stale deadline cannot light the button.
    lit_ = true;
}

void CQSaveButton::PrepareState()
{
    // Compared by the signed difference so that a light across the clock's
    // wrap still lasts its second.
    if (lit_ && int32_t(litUntil_ - platform::GetMilliseconds()) <= 0) lit_ = false;
    if (InReplay()) state_ = kDisabled;
    else if (lit_) state_ = kLit;
    else state_ = kNormal;
}

void CDisableInReplayButton::PrepareState() { state_ = InReplay() ? kDisabled : kNormal; }

void CViewButton::PrepareState()
{
    state_ = typeCode_ == GetSystemParameter().viewMode + 17 ? kLit : kNormal;
}

bool SystemButtonTable::Insert(int32_t typeCode, std::unique_ptr<CSystemButton> button, int32_t action)
{
    if (!button) return false;
    // On a duplicate code the map is unchanged and the new button dies with the temporary Entry.
    return entries_.try_emplace(typeCode, Entry{std::move(button), action}).second;
}

CSystemButton* SystemButtonTable::FindButton(int32_t typeCode) const
{
    auto it = entries_.find(typeCode);
    return it == entries_.end() ? nullptr : it->second.button.get();
}

int32_t SystemButtonTable::FindAction(int32_t typeCode) const
{
    auto it = entries_.find(typeCode);
    return it == entries_.end() ? 0 : it->second.action;
}

void SystemButtonTable::LinkScreen(int32_t typeCode, ISystemButtonLink* screen)
{
    if (CSystemButton* b = FindButton(typeCode)) b->SetLinkedScreen(screen);
}

void SystemButtonTable::ResetAll()
{
    for (auto& [code, entry] : entries_) entry.button->ResetState();
}

std::unique_ptr<CSystemButton> MakeSystemButton(int32_t typeCode)
{
    switch (typeCode) {
    case 0: return std::make_unique<CSkipButton>(typeCode);
    case 1: return std::make_unique<CAutoButton>(typeCode);
    case 2: return std::make_unique<CVoiceButton>(typeCode);
    case 3:
    case 4: return std::make_unique<CQSaveButton>(typeCode);
    case 5:
    case 6:
    case 8:
    case 10: return std::make_unique<CDisableInReplayButton>(typeCode);
    case 17:
    case 18:
    case 19: return std::make_unique<CViewButton>(typeCode);
    default: return std::make_unique<CSystemButton>(typeCode);
    }
}

CSystemButton* CreateSystemButton(SystemButtonTable& table, const std::u16string& name, int32_t typeCode,
                                  int32_t action, int32_t x, int32_t y, uint32_t cells)
{
    std::unique_ptr<CSystemButton> button = MakeSystemButton(typeCode);
    if (!button->Load(name)) return nullptr;
    button->SetPosition(x, y);
    // Must follow Load, which sets four cells.
    button->Image().SetCellCount(cells);
    // Taken before the move empties the pointer; the table owns the button, so this is valid until
    // the table drops the entry.
    CSystemButton* raw = button.get();
    if (!table.Insert(typeCode, std::move(button), action)) {
        LogWrite(1, u"CreateSystemButton : 同じ種類のボタンが既にあります : %d\n", typeCode);
        return nullptr;
    }
    return raw;
}
