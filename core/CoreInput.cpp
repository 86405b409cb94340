#include "core/CoreBasic.h"

void CVKXXCoreBasic::PushButton(char16_t) {}
void CVKXXCoreBasic::InputKey(char16_t) {}
void CVKXXCoreBasic::TouchGesture(int32_t) {}
