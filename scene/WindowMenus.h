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

// What the two share: hidden at start, the common layout keys, the buttons
// redrawn each frame while visible, and placement from their section.
class CMenuWindowBase : public IWindowWithSystemButtons {
public:
    explicit CMenuWindowBase(const char16_t* section) : section_(section) { hideWord_ = kHiddenFirst; }
    void DrawIncremental(UDIB& main, UDIB& backup) override;
    void Place(bool fourByThree) override;

protected:
    // "base" (false when it does not load), "sync button pos", "auto hide"
    // and "show area".
    bool LoadBase(const ConfigSection* section);
    // "base pos" ((0, 0) when absent), then the hover reset.
    void FinishLoad(const ConfigSection* section);

    const char16_t* section_;
};

class CGameMenu : public CMenuWindowBase {
public:
    static constexpr const char16_t* kSection = u"game menu";

    CGameMenu() : CMenuWindowBase(kSection) {}

    // Reads section "game menu"; false when the base picture or a configured
    // date display does not load.
    bool Load(const std::u16string& name) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;

    DateDisplay* Date() const { return date_.get(); }
    const UDIB& AutoExIndicator() const { return autoEx_; }
    const UDIB& CutInIndicator() const { return cutIn_; }
    const UDIB& HoldIndicator() const { return holdIcon_; }

protected:
    void PlaceParts(int32_t x, int32_t y) override;

private:
    std::unique_ptr<DateDisplay> date_;
    UDIB autoEx_;
    Point autoExPos_;
    UDIB cutIn_;
    Point cutInPos_;
    UDIB holdIcon_;
    Point holdPos_;
};

class CInformationWindow : public CMenuWindowBase {
public:
    static constexpr const char16_t* kSection = u"information window";

    CInformationWindow() : CMenuWindowBase(kSection) {}

    // Reads section "information window"; false when the base picture does
    // not load.
    bool Load(const std::u16string& name) override;
    // The base picture and the hold indicator only while the date's day is
    // shown; the date always.
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;

    DateDisplay& Date() { return date_; }
    const UDIB& HoldIndicator() const { return holdIcon_; }

protected:
    void PlaceParts(int32_t x, int32_t y) override;

private:
    DateDisplay date_;
    UDIB holdIcon_;
    Point holdPos_;
};
