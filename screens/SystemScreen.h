#pragma once
// ISystemScreen: the base of the full-window pages opened over a running
// game (save, load, configuration, backlog, status, dress-up, free sight).
//
// A screen's one piece of interaction state is its hit code: -1 nothing under
// the pointer, -2 redraw the whole page on the next Update, 0 to 111 the
// screen's own elements, and the result codes below, which the core acts on
// after Decide. A screen leaves a result simply by leaving that value as its
// hit code; the cancel action arrives as 125 set before Decide, so a screen
// with an open panel can turn it into closing the panel.
//
// The three images a screen receives (snapshot, canvas, backdrop) belong to
// the screen compositor and have the screen's size; the screen never owns
// them.
#include <cstdint>
#include <string_view>

#include "base/DIB.h"

class ConfigSection;

// Screen ids: multiples of 16 kept in bits 4 to 7 of the screen-state flags.
enum ScreenId : int32_t {
    kScreenSave = 16,
    kScreenLoad = 32,   // the same object as the save screen
    kScreenConfig = 48,
    kScreenBacklog = 64,
    kScreenStatus = 80,
    kScreenDress = 96,
    kScreenFreeSight = 112,
};

enum ScreenHitCode : int32_t {
    kHitNone = -1,
    kHitRedraw = -2,
    kResultToSave = 112,
    kResultToLoad = 113,
    kResultToConfig = 114,
    kResultToStatus = 115,
    kResultResetSettings = 124,   // the screen stays open and is redrawn
    kResultClose = 125,
    kResultReturnToTitle = 126,   // asked first
    kResultQuit = 127,            // with the quit confirmation
    kResultSlotBase = 1024,       // + slot file number: save or load that slot
};

// Whether Update plays "check" when the code under the pointer changes.
enum class CheckSound {
    OnNewCode,     // whenever the new code is not -1
    UnlessForced,  // not when the stored code was -2 (the page was just opened or changed)
    Never,
};

class ISystemScreen {
public:
    ISystemScreen() = default;
    ISystemScreen(const ISystemScreen&) = delete;
    ISystemScreen& operator=(const ISystemScreen&) = delete;
    virtual ~ISystemScreen() = default;

    // Reads the layout on the first call, composes the canvas from the
    // snapshot and puts id into the screen-state flags. False (flags
    // untouched) when a required part of the layout is missing.
    virtual bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) = 0;
    // Once a frame with the frame target; draws only when the code under the
    // pointer changed or a redraw was asked for.
    virtual bool Update(UDIB& target) = 0;
    // The decide action (or cancel, after SetHitCode(125)); the core reads
    // the hit code afterwards and ignores the result.
    virtual bool Decide() = 0;
    // Clears the screen id from the flags and opens again with the images
    // kept from the last opening; false when any of them is missing.
    virtual bool Reopen(int32_t id);
    virtual void SetLoaded() { loaded_ = 1; }
    virtual bool IsLoaded() const { return loaded_ != 0; }
    // The configuration section of that name (null when missing) becomes the
    // screen's own.
    virtual const ConfigSection* BindSection(std::u16string_view name);
    virtual const ConfigSection* GetSection() const { return section_; }
    // Page or sub-mode given by the opener.
    virtual void SetPage(int32_t page) { page_ = page; }
    virtual int32_t GetPage() const { return page_; }
    virtual void SetHitCode(int32_t code) { hitCode_ = code; }
    virtual int32_t GetHitCode() const { return hitCode_; }
    virtual void SetSnapshot(UDIB* image) { snapshot_ = image; }
    virtual UDIB* GetSnapshot() const { return snapshot_; }
    virtual void SetCanvas(UDIB* image) { canvas_ = image; }
    virtual UDIB* GetCanvas() const { return canvas_; }
    virtual void SetBackdrop(UDIB* image) { backdrop_ = image; }
    virtual UDIB* GetBackdrop() const { return backdrop_; }
    // The wheel action: -0.05 or +0.05 (the backlog gets whole lines).
    virtual void Wheel(float step) { (void)step; }
    virtual void SetOpenedByScript(uint8_t byScript) { openedByScript_ = byScript; }
    virtual uint8_t IsOpenedByScript() const { return openedByScript_; }
    virtual void Reserved(int32_t value) { (void)value; }
    // The image specification under key of the bound section into image;
    // false without a section or when it does not load.
    virtual bool LoadImageByKey(std::u16string_view key, UDIB& image);

protected:
    // ---- The opening pattern ----
    // Hit code := -2; the three images kept; id into the flags.
    void BeginOpen(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop);
    // The snapshot copied into the canvas, the image under baseKey loaded
    // into base and drawn over it in its own blend mode, then, when
    // hitTableKey is given, the hit table loaded into the same object (the
    // base is drawn once; the object keeps the table). False when the hit
    // table was asked for and did not load.
    bool ComposeCanvas(UDIB& base, std::u16string_view baseKey, std::u16string_view hitTableKey = {});

    // ---- The update pattern ----
    // The pointer (the cursor of the system parameters) looked up in a table.
    static int32_t HitCodeUnderPointer(const UDIB& table);
    // True when the pointer's code equals the stored one: nothing to draw.
    bool IsUnchanged(int32_t code) const { return code == hitCode_; }
    // Starts a redraw: the canvas copied into the target.
    void BeginRedraw(UDIB& target) const;
    // Ends it: the target copied into the backdrop, "check" by the rule, the
    // code stored and the frame marked for presenting.
    void EndRedraw(UDIB& target, int32_t code, CheckSound check);

private:
    uint8_t loaded_ = 0;
    uint8_t openedByScript_ = 0;
    const ConfigSection* section_ = nullptr;
    int32_t page_ = 0;
    int32_t hitCode_ = kHitNone;
    UDIB* snapshot_ = nullptr;
    UDIB* canvas_ = nullptr;
    UDIB* backdrop_ = nullptr;
};
