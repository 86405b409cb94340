#pragma once
// The confirm input that drags sliders, scroll bars and charts: held while
// the primary mouse button, Space or Return is down.

bool IsConfirmKeyDown();
