#pragma once
// Rectangles on the screen of the system parameters: a clip that stays
// inside it, and a box moved back onto it.
#include "base/DIB.h"

void ClipRectToScreen(DIBRect& rect);
void KeepRectOnScreen(DIBRect& box);
