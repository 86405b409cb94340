#pragma once
// Input state that the window procedure reads on demand: the touch records of
// a WM_TOUCH (behind a handle, as the message carries one) and the input-method
// composition of a WM_IME_COMPOSITION.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One touch point; x and y are hundredths of a pixel in screen coordinates.
struct TouchInput {
    int32_t x = 0;
    int32_t y = 0;
    uint64_t source = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t mask = 0;
    uint32_t time = 0;
    uint64_t extraInfo = 0;
    uint32_t contactX = 0;
    uint32_t contactY = 0;
    friend bool operator==(const TouchInput&, const TouchInput&) = default;
};
constexpr uint32_t TOUCHEVENTF_MOVE = 0x01, TOUCHEVENTF_DOWN = 0x02, TOUCHEVENTF_UP = 0x04,
                   TOUCHEVENTF_INRANGE = 0x08, TOUCHEVENTF_PRIMARY = 0x10;

// Keeps the records of one WM_TOUCH; the handle goes into its lParam.
uint64_t StoreTouchInputs(std::vector<TouchInput> inputs);
// Copies up to count records; false for an unknown handle.
bool GetTouchInputInfo(uint64_t handle, uint32_t count, TouchInput* out);
bool CloseTouchInputHandle(uint64_t handle);
// Whether touch devices exist, and how many points they report at most.
bool HaveTouchInput();
int32_t MaximumTouches();
// Tests: touch support as if devices were present (or not).
void SetTouchSupportForTest(bool present, int32_t maximum);

// The composition the input method is building, and the text it committed.
struct ImeComposition {
    std::u16string result;
    std::u16string composition;
    std::vector<uint8_t> attributes;   // one byte per composition character
    int32_t cursor = 0;
};
// The composition of the WM_IME_COMPOSITION being handled.
ImeComposition& GetImeComposition();
// Each WM_IME_COMPOSITION queued carries one composition; dispatching the
// message makes it the current one.
void QueueImeComposition(ImeComposition composition);
void ActivateNextImeComposition();
// The length of a part (GCS_RESULTSTR and GCS_COMPSTR in bytes, GCS_COMPATTR in
// bytes, GCS_CURSORPOS the cursor position).
int32_t ImeCompositionLength(uint32_t part);

// Whether the main window's input method is open (text fields open it, and
// leaving them closes it), and where its composition window stands in game
// coordinates. The window system follows both on its next event pump.
void SetInputMethodOpen(bool open);
bool IsInputMethodOpen();
void SetInputMethodPosition(int32_t x, int32_t y);
void GetInputMethodPosition(int32_t& x, int32_t& y);
// Counts the changes of either, so that the window system applies only what
// a field asked for (0: nothing asked yet).
uint32_t InputMethodGeneration();

} // namespace platform
