// The demo's in-game windows: the message window with its prompt icon, the
// system buttons on it, the choice item, and the (empty) game menu and
// information window bases.
#include <string>

#include "tools/DemoArt.h"

namespace {

using namespace demo;

void MessageWindow(DemoArtSink& sink)
{
    DemoLayer base;
    Painter::Make(base.image, 780, 170);
    Painter p(base.image);
    p.RoundRect(0, 40, 780, 130, 14, Argb(200, 16, 22, 48));
    p.RoundRect(3, 43, 774, 124, 12, Argb(60, 120, 150, 230));
    p.RoundRect(6, 46, 768, 118, 10, Argb(200, 16, 22, 48));
    p.RoundRect(14, 6, 210, 40, 10, Argb(220, 40, 60, 120));
    p.RoundRect(16, 8, 206, 36, 9, Argb(220, 28, 40, 86));
    sink.Picture("mesg_base", std::move(base));

    // The click-wait prompt: a small arrow bobbing over four cells.
    DemoLayer wait;
    MakeCells(wait.image, 24, 24, 4, [](Painter& q, int32_t cell, int32_t top) {
        const float dy = float(cell == 0 ? 0 : cell == 1 ? 2 : cell == 2 ? 4 : 2);
        q.Triangle(4, float(top) + 6 + dy, 20, float(top) + 6 + dy, 12, float(top) + 18 + dy, Rgb(0xFFE08A));
    });
    wait.cells = 4;
    sink.Picture("mesg_wait", std::move(wait));
}

void Buttons(DemoArtSink& sink)
{
    SystemButtonArt(sink, "sb_skip", u"スキップ");
    SystemButtonArt(sink, "sb_auto", u"オート");
    SystemButtonArt(sink, "sb_qsave", u"Ｑセーブ");
    SystemButtonArt(sink, "sb_qload", u"Ｑロード");
}

// The choice item: two cells, not chosen before and chosen before.
void ChoiceItem(DemoArtSink& sink)
{
    constexpr int32_t w = 480, h = 48;
    DemoLayer item;
    MakeCells(item.image, w, h, 2, [&](Painter& p, int32_t cell, int32_t top) {
        p.RoundRect(0, float(top), w, h, 16, Argb(230, 255, 255, 255));
        p.RoundRect(3, float(top) + 3, w - 6, h - 6, 13, cell == 0 ? Argb(220, 30, 50, 110) : Argb(220, 70, 70, 80));
    });
    item.cells = 2;
    DemoLayer hit = HitMaskOf(item.image, h);
    sink.Picture("sel_item", std::move(item));
    sink.Picture("sel_item_hit", std::move(hit));
}

// The game menu shows only its buttons and the information window stays
// hidden in the demo; their bases only have to exist.
void HiddenWindows(DemoArtSink& sink)
{
    for (const char* name : {"game_base", "info_base"}) {
        DemoLayer l;
        Painter::Make(l.image, 4, 4);
        sink.Picture(name, std::move(l));
    }
}

void Windows(DemoArtSink& sink)
{
    MessageWindow(sink);
    Buttons(sink);
    ChoiceItem(sink);
    HiddenWindows(sink);
}

} // namespace

VKXX_DEMO_ART("windows", Windows);

void demo::SystemButtonArt(DemoArtSink& sink, const std::string& name, const std::u16string& label, int32_t w)
{
    constexpr int32_t h = 24;
    DemoLayer b;
    MakeCells(b.image, w, h, 4, [&](Painter& p, int32_t cell, int32_t top) {
        const uint32_t fill[4] = {Argb(200, 30, 44, 90), Argb(230, 70, 100, 190), Argb(230, 210, 120, 40),
                                  Argb(160, 60, 60, 70)};
        const uint32_t text[4] = {Rgb(0xE8ECFF), Rgb(0xFFFFFF), Rgb(0xFFFFFF), Argb(160, 180, 180, 180)};
        p.RoundRect(0, float(top), w, h, 8, Argb(220, 150, 170, 230));
        p.RoundRect(1, float(top) + 1, w - 2, h - 2, 7, fill[cell]);
        p.Text(w / 2, top + 5, label, 13, text[cell], 1);
    });
    b.cells = 4;
    DemoLayer hit = HitMaskOf(b.image, h);
    sink.Picture(name, std::move(b));
    sink.Picture(name + "_hit", std::move(hit));
}
