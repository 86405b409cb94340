/*
 * Maps ids to screens through plain pointers, while owned_ alone controls their lifetime. SwitchTo
 * and CloseCurrent move or drop the current screen without destroying it, so it can be opened
 * again later.
 */
#include "screens/ScreenRegistry.h"

#include "base/Log.h"
#include "base/MainWindow.h"
#include "core/ScreenStateFlags.h"

bool ScreenRegistry::Register(int32_t id, std::unique_ptr<ISystemScreen> screen)
{
    if (!screen || screens_.count(id)) return false;
    // The pointer is taken before the move, which leaves screen null.
    screens_[id] = screen.get();
    owned_.push_back(std::move(screen));
    return true;
}

bool ScreenRegistry::Register(int32_t id, ISystemScreen& registered)
{
    if (screens_.count(id) || !Owns(&registered)) return false;
    screens_[id] = &registered;
    return true;
}

ISystemScreen* ScreenRegistry::Find(int32_t id) const
{
    auto it = screens_.find(id);
    return it == screens_.end() ? nullptr : it->second;
}

void ScreenRegistry::SwitchTo(int32_t id)
{
    // Compares ids, not objects, so a switch between two ids of one shared screen still reopens
    // it.
    if (id == GetScreenStateFlags().OpenScreenId()) return;
    ISystemScreen* next = Find(id);
    if (!next) {
        MainWindow* window = GetMainWindow();
        GetLog()->WriteAndShow(window->Handle(), window->Title(), u"要求された画面は実装されていません：%d",
                               id);
        return;
    }
    if (current_) {
        // The images must be handed on before Reopen, which receives only the id.
        next->SetSnapshot(current_->GetSnapshot());
        next->SetCanvas(current_->GetCanvas());
        next->SetBackdrop(current_->GetBackdrop());
    }
    current_ = next;
    next->Reopen(id);
}

void ScreenRegistry::CloseCurrent()
{
    current_ = nullptr;
    GetScreenStateFlags().ClearScreenId();
}

void ScreenRegistry::Clear()
{
    // The plain pointers go first, so none outlives the screens destroyed last.
    current_ = nullptr;
    screens_.clear();
    owned_.clear();
}

bool ScreenRegistry::Owns(const ISystemScreen* screen) const
{
    for (const auto& s : owned_) {
        if (s.get() == screen) return true;
    }
    return false;
}
