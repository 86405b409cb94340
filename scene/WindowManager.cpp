/*
 * Owns the windows in a list that fixes their order and keeps a second index from id to raw
 * pointer. Register fills both or neither, and ClearAll empties both, so a pointer in the index
 * refers to a window in the list. The save parts carry no ids or counts: their bytes are matched
 * to windows by position alone, so loading needs the same windows registered in the same order as
 * saving did.
 */
#include "scene/WindowManager.h"

#include <exception>

#include "base/Log.h"
#include "base/Singleton.h"
#include "scene/MessageWindow.h"
#include "scene/WindowMenus.h"

UWindowManager& GetWindowManager() { return ProcessWide<UWindowManager>::Get(); }

UWindowManager::~UWindowManager() { ClearAll(); }

void UWindowManager::ClearAll()
{
    byId_.clear();
    windows_.clear();
}

IWindowWithSystemButtons* UWindowManager::Register(const char* idName, std::unique_ptr<IWindowWithSystemButtons> window)
{
    if (!window) return nullptr;
    const uint32_t id = MakeWindowId(idName);
    // The check comes before Load, so a duplicate is deleted on return without having read its
    // layout, and the first window stays.
    if (byId_.count(id)) {
        LogWrite(1, u"UWindowManager : 同じIDのウィンドウが既にあります : %S\n", std::string(idName ? idName : ""));
        return nullptr;
    }
    IWindowWithSystemButtons* raw = window.get();
    // A failure on the way (a load that runs out of memory) registers nothing.
    try {
        std::u16string wide;
        // The cast to uint8_t keeps a byte such as 0x80 at 0x0080; a signed char would widen to
        // 0xFF80.
        for (int i = 0; i < 4 && idName && idName[i]; ++i) wide.push_back(char16_t(uint8_t(idName[i])));
        window->Load(wide);
        // The window is indexed only after Load, so a lookup made during its own load does not
        // find it.
        byId_.emplace(id, raw);
        try {
            windows_.push_back(std::move(window));
        } catch (...) {
            // The window is deleted when this function returns, so its index entry would be left
            // dangling.
            byId_.erase(id);
            throw;
        }
    } catch (const std::exception& e) {
        LogWrite(1, u"UWindowManager : ウィンドウを作れません : %S : %S\n", std::string(idName ? idName : ""),
                 std::string(e.what()));
        return nullptr;
    }
    return raw;
}

CMessageWindow* UWindowManager::CreateMessageWindow()
{
    return static_cast<CMessageWindow*>(Register("mesg", std::make_unique<CMessageWindow>()));
}

CGameMenu* UWindowManager::CreateGameMenu()
{
    return static_cast<CGameMenu*>(Register("game", std::make_unique<CGameMenu>()));
}

CInformationWindow* UWindowManager::CreateInformationWindow()
{
    return static_cast<CInformationWindow*>(Register("info", std::make_unique<CInformationWindow>()));
}

IWindowWithSystemButtons* UWindowManager::FindById(uint32_t id) const
{
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void UWindowManager::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags)
{
    for (auto& w : windows_) w->Draw(target, x, y, flags);
}

bool UWindowManager::SaveHold(ByteWriter& out)
{
    for (auto& w : windows_)
        if (!w->SaveHold(out)) return false;
    return true;
}

bool UWindowManager::LoadHold(ByteReader& in)
{
    // Three windows need 3 bytes here and 12 in LoadState. Checking the whole part first keeps a
    // short one from changing the first windows and then failing on a later one.
    if (!in.Fits(windows_.size(), kWindowHoldRecordSize)) {
        LogWrite(1, u"UWindowManager::LoadHold : データが足りません\n");
        return false;
    }
    for (auto& w : windows_)
        if (!w->LoadHold(in)) return false;
    return true;
}

bool UWindowManager::SaveState(ByteWriter& out)
{
    for (auto& w : windows_)
        if (!w->SaveState(out)) return false;
    return true;
}

bool UWindowManager::LoadState(ByteReader& in)
{
    if (!in.Fits(windows_.size(), kWindowStateRecordSize)) {
        LogWrite(1, u"UWindowManager::LoadState : データが足りません\n");
        return false;
    }
    for (auto& w : windows_)
        if (!w->LoadState(in)) return false;
    return true;
}

void UWindowManager::ShowAll(bool on)
{
    // Clears or sets the first hide bit only; a window hidden through ShowSecond stays hidden
    // after ShowAll(true).
    for (auto& w : windows_) w->Show(on);
}

void UWindowManager::DrawIncremental(UDIB& main, UDIB& backup)
{
    for (auto& w : windows_) w->DrawIncremental(main, backup);
}

void UWindowManager::Update(uint8_t& redraw)
{
    // Not limited to visible windows: an auto-hidden window needs this call to notice that the
    // cursor has returned.
    for (auto& w : windows_) w->Update(redraw);
}

void UWindowManager::UpdateButtons(UDIB& main, UDIB& backup)
{
    for (auto& w : windows_)
        if (w->IsVisible()) w->UpdateButtons(main, backup);
}

void UWindowManager::DrawButtons(UDIB& target, int32_t x, int32_t y, DrawFlags flags)
{
    for (auto& w : windows_)
        if (w->IsVisible()) w->DrawButtons(target, x, y, flags);
}

int32_t UWindowManager::HoveredButton() const
{
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        const int32_t h = (*it)->HoveredButton();
        if (h != -1) return h;
    }
    return -1;
}

void UWindowManager::ToggleHold(uint32_t id)
{
    // Only the switch changes. A window already auto-hidden stays so until the cursor enters its
    // show area, even when it is now held.
    if (IWindowWithSystemButtons* w = FindById(id)) w->SetHold(!w->Hold());
}

void UWindowManager::Place(bool fourByThree)
{
    for (auto& w : windows_) w->Place(fourByThree);
}

void UWindowManager::AfterPlace()
{
    for (auto& w : windows_) w->AfterPlace();
}
