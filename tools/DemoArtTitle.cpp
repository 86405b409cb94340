// The demo's title screen: the background with the game's name, its four
// buttons (two cells: normal and under the pointer) and the hit table whose
// pixel values are the button codes (1 start, 2 load, 4 config, 5 quit,
// 6 the special button).
#include <string>

#include "tools/DemoArt.h"

namespace {

using namespace demo;

// Buttons uses these both to place each picture and to fill its area in the hit table, so what is
// drawn and what reacts to the pointer stay the same rectangle.
constexpr int32_t kButtonW = 260, kButtonH = 44, kButtonX = 270;

struct TitleButton {
    const char* name;
    const char16_t* label;
    int32_t y;
    uint8_t code;
};
// Rows are 54 apart, the height of 44 plus a gap of 10, and the last one ends at 566, inside the
// 600-line screen.
constexpr TitleButton kButtons[] = {
    {"title_start", u"はじめから", 360, 1},
    {"title_load", u"つづきから", 414, 2},
    {"title_config", u"設定", 468, 4},
    {"title_quit", u"終了", 522, 5},
};

void Background(DemoArtSink& sink)
{
    DemoLayer l;
    Painter::Make(l.image, 800, 600, 0xFF000000u);
    Painter p(l.image);
    p.VerticalGradient(0, 0, 800, 600, Rgb(0x1B2250), Rgb(0xF3B27A));
    // The translucent glow goes down before the two opaque hills, which then cover its lower part.
    p.Ellipse(400, 640, 520, 200, Argb(90, 255, 230, 170));
    p.Ellipse(160, 610, 300, 120, Rgb(0x2E3A2E));
    p.Ellipse(640, 620, 340, 130, Rgb(0x26322A));
    for (int32_t i = 0; i < 40; ++i) {
        const float x = float((i * 197) % 800), y = float((i * 89) % 260);
        p.Ellipse(x, y, 1.5f, 1.5f, Argb(200, 255, 255, 240));
    }
    p.Text(400, 130, u"ひだまりの約束", 64, Rgb(0xFFF4E0), 1, Argb(200, 60, 30, 50));
    p.Text(400, 226, u"― ｖｋｘｘ デモゲーム ―", 22, Rgb(0xFFE8C8), 1, Argb(160, 60, 30, 50));
    l.blend = 0;
    // The painter works on l.image, so all drawing has to be finished before the layer is moved
    // away.
    sink.Picture("title_bg", std::move(l));
}

void Buttons(DemoArtSink& sink)
{
    // One table covers the whole screen; each button adds its rectangle, and it is handed over
    // once after the last.
    UDIB hit;
    MakeCodes(hit, 800, 600);
    for (const TitleButton& b : kButtons) {
        DemoLayer l;
        MakeCells(l.image, kButtonW, kButtonH, 2, [&](Painter& p, int32_t cell, int32_t top) {
            p.RoundRect(0, float(top), kButtonW, kButtonH, 20, cell ? Argb(240, 255, 240, 220) : Argb(150, 20, 24, 60));
            p.Text(kButtonW / 2, top + 10, b.label, 24, cell ? Rgb(0x6A2E3A) : Rgb(0xFFF4E0), 1);
        });
        l.cells = 2;
        l.x = kButtonX;
        l.y = b.y;
        sink.Picture(b.name, std::move(l));
        FillCodes(hit, kButtonX, b.y, kButtonW, kButtonH, b.code);
    }
    // The special button (code 6) opens the museum.
    DemoLayer special;
    MakeCells(special.image, 150, 40, 2, [&](Painter& p, int32_t cell, int32_t top) {
        p.RoundRect(0, float(top), 150, 40, 18, cell ? Argb(240, 255, 240, 220) : Argb(150, 20, 24, 60));
        p.Text(75, top + 9, u"おまけ", 20, cell ? Rgb(0x6A2E3A) : Rgb(0xFFF4E0), 1);
    });
    special.cells = 2;
    special.x = 630;
    special.y = 540;
    sink.Picture("title_special", std::move(special));
    // Must repeat the position and size used for the picture above; it ends at x 780 and y 580,
    // clear of the button column.
    FillCodes(hit, 630, 540, 150, 40, 6);
    sink.Codes("title_hit", hit);
}

void Title(DemoArtSink& sink)
{
    Background(sink);
    Buttons(sink);
}

} // namespace

VKXX_DEMO_ART("title", Title);
