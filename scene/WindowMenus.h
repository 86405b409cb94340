#pragma once
// The game menu ("game": a base picture with the auto-ex, cut-in and hold
// indicators and, when configured, the in-game date) and the information
// window ("info": a base picture, the hold indicator and the date). Both
// start hidden and redraw their buttons every frame while visible.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "scene/DateDisplay.h"
#include "scene/WindowFramework.h"

class CGameMenu : public IWindowWithSystemButtons {
public:
    static constexpr const char16_t* kSection = u"game menu";

    CGameMenu();

    // Reads section "game menu"; false when the base picture or a configured
    // date display does not load.
    bool Load(const std::u16string& name) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    void SetPosition(int32_t x, int32_t y) override;
    void DrawIncremental(UDIB& main, UDIB& backup) override;
    void Place(bool fourByThree) override;

    DateDisplay* Date() const { return date_.get(); }
    const UDIB& AutoExIndicator() const { return autoEx_; }
    const UDIB& CutInIndicator() const { return cutIn_; }
    const UDIB& HoldIndicator() const { return holdIcon_; }

private:
    std::unique_ptr<DateDisplay> date_;
    UDIB autoEx_;
    Point autoExPos_;
    UDIB cutIn_;
    Point cutInPos_;
    UDIB holdIcon_;
    Point holdPos_;
};

class CInformationWindow : public IWindowWithSystemButtons {
public:
    static constexpr const char16_t* kSection = u"information window";

    CInformationWindow();

    // Reads section "information window"; false when the base picture does
    // not load.
    bool Load(const std::u16string& name) override;
    // The base picture and the hold indicator only while the date's day is
    // shown; the date always.
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    void SetPosition(int32_t x, int32_t y) override;
    void DrawIncremental(UDIB& main, UDIB& backup) override;
    void Place(bool fourByThree) override;

    DateDisplay& Date() { return date_; }
    const UDIB& HoldIndicator() const { return holdIcon_; }

private:
    DateDisplay date_;
    UDIB holdIcon_;
    Point holdPos_;
};
