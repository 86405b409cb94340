#pragma once
// Translation of SDL events into the engine's window messages (platform only:
// this header brings in SDL).
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace platform {

// The virtual-key code of an SDL key (0 when it has none).
uint32_t VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode);

class SdlEventTranslator {
public:
    // Where the window is: the screen position of its client area and its
    // client size (wheel positions and touch points are in screen pixels).
    struct Geometry {
        Point origin;
        Size client;
    };
    using WindowLookup = std::function<WindowHandle(uint32_t sdlWindowId)>;
    using GeometryLookup = std::function<Geometry(WindowHandle)>;

    SdlEventTranslator(WindowLookup window, GeometryLookup geometry)
        : window_(std::move(window)), geometry_(std::move(geometry)) {}

    // Appends the messages for one event (none for events the engine ignores).
    void Translate(const SDL_Event& e, std::vector<Message>& out);

private:
    void Key(const SDL_KeyboardEvent& k, std::vector<Message>& out);
    void Button(const SDL_MouseButtonEvent& b, std::vector<Message>& out);
    void Finger(const SDL_TouchFingerEvent& f, std::vector<Message>& out);
    uint32_t MouseKeyState(uint16_t mod) const;
    WindowHandle Focus(uint32_t id) const;

    WindowLookup window_;
    GeometryLookup geometry_;
    uint32_t buttons_ = 0;            // MK_ bits of the buttons held
    WindowHandle lastWindow_ = nullptr;
    Point lastPos_;                   // client position of the last mouse event
    bool composing_ = false;
    SDL_FingerID primary_ = 0;
    bool havePrimary_ = false;
    uint32_t fingersDown_ = 0;
};

} // namespace platform
