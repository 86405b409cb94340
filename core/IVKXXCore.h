/*
 * Lets callers drive a core object through virtual calls without knowing the class behind it. A
 * concrete core must supply all the pure methods, while the frame rate and flag accessors work on
 * protected fields that a derived class can also use directly. Those setters only store the value
 * and start nothing, so a core has to look at the fields itself to act on a change.
 */
#pragma once
// The core controller's virtual interface: the main loop and the window
// procedure call the core through it and nothing else does. Slots 16 to 23
// (the frame rate and three flags) are implemented here; the rest are pure.
#include <cstdint>

class UDIB;

// Common compilers lay out the slots in declaration order, so inserting or moving a method shifts
// the ones after it, and all code that calls through the interface must be rebuilt with it.
class IVKXXCore {
public:
    // Virtual, so that deleting through a pointer to this interface runs the derived destructor.
    virtual ~IVKXXCore() = default;                             // 0
    virtual bool Init() = 0;                                    // 1
    virtual void Release() = 0;                                 // 2
    virtual void AllocateScreenBuffers(int32_t width, int32_t height) = 0;   // 3
    virtual void Resize(int32_t width, int32_t height) = 0;     // 4
    virtual void Update() = 0;                                  // 5
    virtual void Draw(UDIB* target) = 0;                        // 6: null draws the main buffer
    virtual void PushButton(char16_t action) = 0;               // 7
    virtual void InputKey(char16_t character) = 0;              // 8
    virtual void TouchGesture(int32_t gesture) = 0;             // 9
    virtual void MouseMoved(int32_t dx, int32_t dy) = 0;        // 10
    virtual bool IsFading() = 0;                                // 11
    virtual void ConfirmQuit() = 0;                             // 12
    virtual void QuitReplay() = 0;                              // 13
    virtual void DeveloperReport() = 0;                         // 14
    virtual void CopyBacklogToClipboard() = 0;                  // 15
    // Stored without a range check, so GetFps can return 0 or a negative number.
    virtual void SetFps(int32_t fps) { fps_ = fps; }            // 16
    virtual int32_t GetFps() { return fps_; }                   // 17
    virtual void SetShowFps(uint8_t show) { showFps_ = show; }  // 18
    virtual uint8_t IsShowFps() { return showFps_; }            // 19
    virtual void SetDebugFlagA(uint8_t v) { debugFlagA_ = v; }  // 20
    virtual uint8_t GetDebugFlagA() { return debugFlagA_; }     // 21
    virtual void SetDebugFlagB(uint8_t v) { debugFlagB_ = v; }  // 22
    virtual uint8_t GetDebugFlagB() { return debugFlagB_; }     // 23
    virtual void SnapshotBuffers() = 0;                         // 24
    virtual bool SaveSystemData() = 0;                          // 25
    virtual bool LoadSystemData() = 0;                          // 26
    virtual bool SaveGame(int32_t slot) = 0;                    // 27
    virtual bool LoadGame(int32_t slot) = 0;                    // 28

protected:
    int32_t fps_ = 0;
    uint8_t showFps_ = 0;
    uint8_t debugFlagA_ = 0;
    uint8_t debugFlagB_ = 0;
};
