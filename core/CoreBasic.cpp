#include "core/CoreBasic.h"

CVKXXCoreBasic::CVKXXCoreBasic() = default;
CVKXXCoreBasic::~CVKXXCoreBasic() = default;
bool CVKXXCoreBasic::Init() { return true; }
void CVKXXCoreBasic::Release() {}
void CVKXXCoreBasic::AllocateScreenBuffers(int32_t, int32_t) {}
void CVKXXCoreBasic::Resize(int32_t, int32_t) {}
void CVKXXCoreBasic::Update() {}
void CVKXXCoreBasic::Draw(UDIB*) {}
void CVKXXCoreBasic::MouseMoved(int32_t, int32_t) {}
bool CVKXXCoreBasic::IsFading() { return fadeLength > 0.0; }
void CVKXXCoreBasic::ConfirmQuit() {}
void CVKXXCoreBasic::QuitReplay() {}
void CVKXXCoreBasic::RequestClose() { closeRequested = true; }
uint32_t CVKXXCoreBasic::DeadlineAfter(uint32_t now, uint32_t ms)
{
    const uint32_t d = now + ms;
    return d == kNoWait || d == kWaitUntilIdle ? kWaitAtOnce + 1 : d;
}
bool CVKXXCoreBasic::DeadlinePassed(uint32_t deadline, uint32_t now)
{
    return deadline == kWaitAtOnce || int32_t(now - deadline) >= 0;
}
int32_t CVKXXCoreBasic::AddSystemButton(const char16_t*, const char16_t*, int32_t, int32_t, std::vector<std::u16string>&)
{
    return -1;
}
bool CVKXXCoreBasic::UpdateScene() { return false; }
void CVKXXCoreBasic::UpdateWindowInput() {}
void CVKXXCoreBasic::ShowCursorNow() {}
void CVKXXCoreBasic::HideCursorNow() {}
void CVKXXCoreBasic::RegisterSystemScreens() {}
void CVKXXCoreBasic::ConnectHooks() {}
void CVKXXCoreBasic::DisconnectHooks() {}
void CVKXXCoreBasic::UpdateByState() {}
