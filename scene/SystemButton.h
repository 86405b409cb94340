#pragma once
// The system buttons on the in-game windows (skip, auto, voice, quick save
// and load, save, load, configuration, view modes and the other actions). A
// button is a picture of four vertical cells (0 normal, 1 under the cursor,
// 2 lit, 3 disabled) with a hit mask named like it plus "_hit". It sits at its
// own position plus the offset of the window that owns it, when the window's
// buttons follow the window. The core keeps the buttons in a table under a
// type code that is also the action the core runs when one is clicked; the
// subclasses work out whether a button is lit or disabled from the game.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "scene/ObjectBase.h"

class IWindowWithSystemButtons;

// A system screen that decides the state of the button that opens it (for
// instance lit while it is open).
class ISystemButtonLink {
public:
    virtual ~ISystemButtonLink() = default;
    virtual void AdjustButtonState(int32_t typeCode, int32_t& state) = 0;
};

class CSystemButton : public IVKXXObjectBasic {
public:
    enum : int32_t { kNormal = 0, kHovered = 1, kLit = 2, kDisabled = 3 };

    explicit CSystemButton(int32_t typeCode) : typeCode_(typeCode) {}

    // The picture (cut into 4 vertical cells) and its "_hit" mask; false
    // unless both load.
    bool Load(const std::u16string& name) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    // Also the draw offsets of the picture and of the hit mask.
    void SetPosition(int32_t x, int32_t y) override;

    // Works out the state, tests the cursor (hovered := the type code when
    // hit, lit or disabled alike) and draws a changed state.
    virtual void HitTest(UDIB& main, UDIB& backup, int32_t& hovered, Point cursor);
    // Puts a changed state on the screen: the button's area restored from the
    // backup image, the new cell drawn over it in the main image, "check"
    // when the cursor came onto it. Nothing while the owner window is hidden.
    virtual void DrawState(UDIB& main, UDIB& backup);
    virtual void SetState(UDIB& main, UDIB& backup, int32_t state);
    // State 0 and cell 0, drawing nothing.
    virtual void ResetState();
    virtual int32_t Cell() const { return int32_t(image_.currentCell); }
    virtual void SetLinkedScreen(ISystemButtonLink* screen) { linked_ = screen; }
    virtual void SetOwnerWindow(IWindowWithSystemButtons* window) { owner_ = window; }
    virtual IWindowWithSystemButtons* OwnerWindow() const { return owner_; }
    // Takes the owner window's draw position as the offset.
    virtual void FollowOwner();
    // The quick-save button stays lit for a second; the others ignore it.
    virtual void LightFor1s(uint32_t now) { (void)now; }

    int32_t TypeCode() const { return typeCode_; }
    int32_t State() const { return state_; }
    UDIB& HitMask() { return hitMask_; }
    Point OwnerOffset() const { return ownerOffset_; }

protected:
    // The state before the hit test, from the game (the plain button keeps it).
    virtual void PrepareState() {}

    int32_t typeCode_ = 0;
    UDIB hitMask_;
    int32_t state_ = kNormal;
    ISystemButtonLink* linked_ = nullptr;
    IWindowWithSystemButtons* owner_ = nullptr;
    Point ownerOffset_;
};

// Skip (type 0) and auto (type 1): disabled in a choice and in the custom
// map, lit while their mode is on.
class CSkipButton : public CSystemButton {
public:
    using CSystemButton::CSystemButton;

protected:
    void PrepareState() override;
    virtual uint32_t ModeBit() const;
};

class CAutoButton : public CSkipButton {
public:
    using CSkipButton::CSkipButton;

protected:
    uint32_t ModeBit() const override;
};

// Voice (type 2): disabled in a choice and in the custom map, lit while the
// shown message has a voice.
class CVoiceButton : public CSystemButton {
public:
    using CSystemButton::CSystemButton;

protected:
    void PrepareState() override;
};

// Quick save and load (types 3, 4): disabled in a replay, lit for a second
// after LightFor1s.
class CQSaveButton : public CSystemButton {
public:
    using CSystemButton::CSystemButton;
    void LightFor1s(uint32_t now) override;

protected:
    void PrepareState() override;

private:
    uint32_t litUntil_ = 0;
    bool lit_ = false;
};

// Save, load, configuration, backlog (types 5, 6, 8, 10): disabled in a replay.
class CDisableInReplayButton : public CSystemButton {
public:
    using CSystemButton::CSystemButton;

protected:
    void PrepareState() override;
};

// View modes (types 17, 18, 19): lit while the view mode is type - 17.
class CViewButton : public CSystemButton {
public:
    using CSystemButton::CSystemButton;

protected:
    void PrepareState() override;
};

// The core's buttons by type code, each with the action value it runs.
class SystemButtonTable {
public:
    struct Entry {
        std::unique_ptr<CSystemButton> button;
        int32_t action = 0;
    };

    // False (nothing changed) when the type code is taken.
    bool Insert(int32_t typeCode, std::unique_ptr<CSystemButton> button, int32_t action);
    CSystemButton* FindButton(int32_t typeCode) const;
    int32_t FindAction(int32_t typeCode) const;
    void LinkScreen(int32_t typeCode, ISystemButtonLink* screen);
    void ResetAll();
    void DeleteAll() { entries_.clear(); }
    const std::map<int32_t, Entry>& Entries() const { return entries_; }

private:
    std::map<int32_t, Entry> entries_;
};

// The button class of a type code, not yet loaded.
std::unique_ptr<CSystemButton> MakeSystemButton(int32_t typeCode);
// Creates, loads and places a button, cuts its picture into cells (0 counts
// as 1) and enters it in the table. Null when the picture or its hit mask
// does not load, or when the type code is already in the table (the first
// button stays).
CSystemButton* CreateSystemButton(SystemButtonTable& table, const std::u16string& name, int32_t typeCode,
                                  int32_t action, int32_t x, int32_t y, uint32_t cells);
