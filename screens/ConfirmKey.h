#pragma once
// The decide input held down: what dragging a bar, a knob or a scroll thumb
// waits for. The key state is the one the dispatched messages tell
// (platform::IsKeyDown), so injected input counts like real input; the left
// button there is already the primary one, whichever physical button it is.

// True while the primary mouse button, Space or Return is held.
bool IsConfirmKeyDown();
