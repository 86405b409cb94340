#pragma once
// The procedure of the main window: every kind of input (keys, the input
// method, mouse buttons, gestures, the wheel and touch) becomes a call of the
// core's virtual interface, mostly a one-letter action code for PushButton;
// the engine's own messages switch the screen mode and the 4:3 view.
#include <cstdint>

#include "platform/Messages.h"

platform::LResult MainWndProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);

// Right and middle buttons: with gestures off the code is pushed at once,
// with them on the drag decides between the code and a gesture code.
void BeginMouseGesture(char16_t code, int32_t x, int32_t y);
void EndMouseGesture(char16_t code, int32_t x, int32_t y);
// The action code of a drag of (dx, dy): the button's own code under 16
// pixels, else 'r' left, 'u' up, 'v' down, 's' right.
char16_t GestureCode(char16_t buttonCode, int32_t dx, int32_t dy);
// The gesture number (0 tap, 2 up, 3 down, 4 left, 5 right) of a finger that
// moved (dx, dy) pixels.
int32_t TouchSwipeGesture(int32_t dx, int32_t dy);
void ProcessTouchInputs(platform::WindowHandle window, uint32_t count);

// A key for the active text entry: editing keys by their virtual-key code,
// anything else inserted as a character.
void InputKeyToTextEntry(char16_t key);
// A character the input method committed: always inserted as text.
void InsertTypedCharacter(char16_t c);

// Forgets the gesture start, the touch ids and the last mouse position.
void ResetWindowProcedureState();
