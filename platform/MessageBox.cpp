/*
 * Turns a text, a caption and a style word into one request and hands it to the installed sink, or
 * to the built-in box when the sink is empty. The built-in box asks through SDL; without a real
 * display, or when SDL fails, it prints to stderr and answers by itself. The sink is shared state
 * behind one mutex.
 */
#include "platform/MessageBox.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/Text.h"

namespace platform {
namespace {

std::mutex& SinkLock()
{
    // Never freed, so code that runs at exit still finds a live mutex.
    static std::mutex* m = new std::mutex;
    return *m;
}
MessageBoxSink& Sink()
{
    static MessageBoxSink* s = new MessageBoxSink;
    return *s;
}

bool HaveDisplay()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const char* d = SDL_GetCurrentVideoDriver();
    return d && std::strcmp(d, "dummy") != 0 && std::strcmp(d, "offscreen") != 0;
}

int DefaultBox(const MessageBoxRequest& r)
{
    const std::string text = Utf8FromWide(r.text), caption = Utf8FromWide(r.caption);
    // Low nibble buttons, next nibble icon: 0x14 is kMbYesNo with kMbIconError.
    const uint32_t buttons = r.style & 0xF;
    if (HaveDisplay()) {
        SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdOk, "OK"},
                                         {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdCancel, "Cancel"}};
        SDL_MessageBoxButtonData yn[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kIdYes, "Yes"},
                                         {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kIdNo, "No"}};
        SDL_MessageBoxData data{};
        const uint32_t icon = r.style & 0xF0;
        data.flags = icon == kMbIconError ? SDL_MESSAGEBOX_ERROR : icon == kMbIconWarning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
        data.title = caption.c_str();
        data.message = text.c_str();
        if (buttons == kMbYesNo) {
            data.buttons = yn;
            data.numbuttons = 2;
        } else {
            data.buttons = ok;
            data.numbuttons = buttons == kMbOkCancel ? 2 : 1;
        }
        data.window = static_cast<SDL_Window*>(r.owner);
        int id = 0;
        // SDL gives -1 when the box is closed without a button; that counts as No, or as Cancel
        // even when only OK was offered.
        if (SDL_ShowMessageBox(&data, &id) == 0) return id < 0 ? (buttons == kMbYesNo ? kIdNo : kIdCancel) : id;
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // Without anyone to ask, a question takes its safe answer.
    if (buttons == kMbYesNo) return kIdNo;
    return kIdOk;
}

} // namespace

int ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption, uint32_t style)
{
    MessageBoxRequest r{owner, text, caption, style};
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> l(SinkLock());
        // Copied so that the call below runs unlocked: a sink that shows another box or replaces
        // the sink would otherwise deadlock.
        sink = Sink();
    }
    return sink ? sink(r) : DefaultBox(r);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> l(SinkLock());
    MessageBoxSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

} // namespace platform
