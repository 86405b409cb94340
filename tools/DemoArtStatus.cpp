// The demo's status, dress-up and free-sight screens: their frames, buttons
// (with hit masks), the chart's scene pictures, the inventory's item, the
// game menu's buttons that open them, and the bust-ups' second variants
// (each dress's variant 1 is the character's other dress).
#include <string>

#include "tools/DemoArt.h"

namespace {

using namespace demo;

// Paints menu art in code and passes it to a DemoArtSink under string names, so nothing here is
// loaded from disk. Button and Frame return unnamed layers; the screen builders name them,
// sometimes draw more on them first, and move them into the sink. Clickable shapes go in beside
// the pictures under the same name plus "_hit", either as a mask taken from the button image or as
// a table of codes. Screens runs the four builders in turn, and they share no state but the sink.
constexpr uint32_t kFrame = Argb(200, 150, 170, 230), kPanel = Argb(225, 16, 22, 48);

// A button of `cells` cells: 0 and 1 normal, 2 hovered, 3 current, 4 locked.
DemoLayer Button(int32_t w, int32_t h, int32_t cells, const std::u16string& label, int32_t size = 16)
{
    // The cell count decides which looks exist: 3 cells end at hovered, 4 at current, and 5 add
    // the locked one with grey text.
    DemoLayer b;
    // The cells lie one below another in a single image, so every y coordinate in the painter
    // callback has to start from top.
    MakeCells(b.image, w, h, cells, [&](Painter& p, int32_t cell, int32_t top) {
        const uint32_t fill[5] = {Argb(210, 30, 44, 90), Argb(210, 30, 44, 90), Argb(235, 70, 100, 190),
                                  Argb(235, 210, 120, 40), Argb(150, 60, 60, 70)};
        p.RoundRect(0, float(top), float(w), float(h), 8, kFrame);
        // A cell past the fifth falls back to the normal fill instead of reading beyond the array.
        p.RoundRect(1, float(top) + 1, float(w - 2), float(h - 2), 7, fill[cell < 5 ? cell : 0]);
        // The label is centred by its size: in a 44 pixel cell with size 16 it starts 14 pixels
        // below top.
        p.Text(w / 2, top + (h - size) / 2, label, size, cell == 4 ? Rgb(0x909090) : Rgb(0xFFFFFF), 1);
    });
    // MakeCells receives only the image, so the layer must be told its cell count separately.
    b.cells = cells;
    return b;
}

// A frame with a title in its top-left corner, over a w x h panel at (x, y).
DemoLayer Frame(int32_t x, int32_t y, int32_t w, int32_t h, const std::u16string& title)
{
    DemoLayer f;
    // The image covers the full 800 x 600 screen, so x and y are screen positions and the layer
    // needs no offset of its own.
    Painter::Make(f.image, 800, 600);
    Painter p(f.image);
    p.RoundRect(float(x), float(y), float(w), float(h), 16, kFrame);
    // The inset of 3 on each side takes 6 off both sizes and leaves a 3 pixel rim of kFrame.
    p.RoundRect(float(x + 3), float(y + 3), float(w - 6), float(h - 6), 14, kPanel);
    p.Text(x + 20, y + 14, title, 24, Rgb(0xFFE8A0));
    return f;
}

void GameMenuButtons(DemoArtSink& sink)
{
    const std::pair<const char*, const char16_t*> buttons[] = {
        {"sb_status", u"ステータス"}, {"sb_dress", u"着せ替え"}, {"sb_view", u"視点"}};
    for (const auto& [name, label] : buttons) {
        DemoLayer b = Button(88, 26, 4, label, 13);
        // The mask must be made before the next line moves the button's image away. The 26 equals
        // the height of one cell.
        DemoLayer hit = HitMaskOf(b.image, 26);
        sink.Picture(name, std::move(b));
        sink.Picture(std::string(name) + "_hit", std::move(hit));
    }
}

// A scene picture of the chart: the sky and ground of the place, its name.
void ChartPicture(DemoArtSink& sink, const char* name, uint32_t sky, uint32_t ground, const std::u16string& label)
{
    DemoLayer l;
    Painter::Make(l.image, 120, 90);
    Painter p(l.image);
    // The gradient stops halfway between sky and ground colour at row 60, where the 30 rows of
    // plain ground begin and fill the picture to 90.
    p.VerticalGradient(0, 0, 120, 60, sky, Mix(sky, ground, 0.5f));
    p.Rect(0, 60, 120, 30, ground);
    p.Text(60, 66, label, 14, Rgb(0xFFFFFF), 1, Rgb(0x202030));
    sink.Picture(name, std::move(l));
}

void StatusScreen(DemoArtSink& sink)
{
    sink.Picture("st_base", Frame(20, 20, 760, 560, u"ステータス"));
    const char16_t* labels[] = {u"実績", u"チャート", u"持ち物", u"閉じる"};
    for (int32_t i = 0; i < 4; ++i) {
        // Names count from one: i = 0 gives st_mode1 and st_mode1_hit.
        const std::string name = "st_mode" + std::to_string(i + 1);
        sink.Picture(name, Button(110, 32, 2, labels[i]));
        UDIB codes;
        MakeCodes(codes, 110, 32);
        // Code 1 fills the whole rectangle, so the rounded corners count as part of the button
        // too.
        FillCodes(codes, 0, 0, 110, 32, 1);
        sink.Codes(name + "_hit", codes);
    }
    DemoLayer bar;
    Painter::Make(bar.image, 12, 400);
    Painter(bar.image).RoundRect(0, 0, 12, 400, 6, Rgb(0xD9A04A));
    sink.Picture("st_bar", std::move(bar));

    sink.Picture("st_inv_base", Frame(60, 100, 680, 420, u"持ち物"));
    DemoLayer item;
    Painter::Make(item.image, 96, 96);
    Painter ip(item.image);
    ip.RoundRect(14, 8, 68, 84, 6, Rgb(0x3A5A8A));
    ip.Rect(22, 16, 52, 68, Rgb(0xF4F0E4));
    // The rules fall at y = 26, 37, 48, 59 and 70, inside the page that spans 16 to 84.
    for (int32_t k = 0; k < 5; ++k) ip.Rect(28, 26 + k * 11, 40, 2, Rgb(0x8890A0));
    ip.Text(48, 0, u"日誌", 14, Rgb(0xFFFFFF), 1, Rgb(0x202030));
    sink.Picture("st_item_diary", std::move(item));

    sink.Picture("st_chartpage", Button(100, 28, 4, u"第一章", 14));
    DemoLayer loading;
    MakeCells(loading.image, 120, 90, 2, [](Painter& p, int32_t cell, int32_t top) {
        p.Rect(0, top, 120, 90, Argb(200, 40, 40, 60));
        // The dot jumps between 15 pixels left and 15 pixels right of the centre at x = 60.
        p.Ellipse(cell == 0 ? 45 : 75, float(top) + 45, 8, 8, Rgb(0xFFFFFF));
    });
    loading.cells = 2;
    sink.Picture("st_loading", std::move(loading));
    DemoLayer confirm;
    Painter::Make(confirm.image, 400, 160);
    Painter cp(confirm.image);
    // This panel's image is only as large as the panel, unlike those from Frame, so it is drawn
    // from its own corner with the same 3 pixel rim.
    cp.RoundRect(0, 0, 400, 160, 14, kFrame);
    cp.RoundRect(3, 3, 394, 154, 12, kPanel);
    cp.Text(200, 30, u"このシーンから始めますか？", 20, Rgb(0xFFFFFF), 1);
    sink.Picture("st_confirm", std::move(confirm));
    sink.Picture("st_ok", Button(120, 36, 3, u"はい"));
    sink.Picture("st_cancel", Button(120, 36, 3, u"いいえ"));
    ChartPicture(sink, "ch_demo", Rgb(0x9CC8F0), Rgb(0xD8C8A8), u"放課後");
    ChartPicture(sink, "ch_walk", Rgb(0xF0A060), Rgb(0x705848), u"帰り道");
    ChartPicture(sink, "ch_stay", Rgb(0x102048), Rgb(0x284028), u"夜の公園");
    ChartPicture(sink, "ch_end", Rgb(0xF8E8F0), Rgb(0xE0B8C8), u"おしまい");
}

void DressScreen(DemoArtSink& sink)
{
    sink.Picture("dr_base", Frame(20, 60, 240, 480, u"着せ替え"));
    sink.Picture("dr_base2", Frame(20, 60, 240, 480, u"服を選ぶ"));
    sink.Picture("dr_target0", Button(200, 44, 5, u"春香"));
    sink.Picture("dr_target1", Button(200, 44, 5, u"湊"));
    sink.Picture("dr_back", Button(200, 44, 5, u"戻る"));
    sink.Picture("dr_dress", Button(200, 44, 5, u"服"));
    sink.Picture("dr_level1", Button(200, 44, 5, u"いつもの服"));
    sink.Picture("dr_level2", Button(200, 44, 5, u"着替え"));
    // Variant 1 of each dress is the other dress, so that the dress-up
    // screen's second level changes the bust-ups in the scene.
    for (const char* c : {"01", "02"})
        for (int32_t dress = 0; dress < 2; ++dress) {
            // The digit after "u" is the variant and the later one is the dress. For c = "01" and
            // dress 0, st01u1001a is linked to st01u0011a; dress 1 links st01u1011a to st01u0001a.
            const std::string from = std::string("st") + c + "u10" + char('0' + dress) + "1a";
            const std::string to = std::string("st") + c + "u00" + char('0' + (1 - dress)) + "1a";
            sink.Link(from, to);
            // The e1 and e2 pictures need the same links as the body, giving three links per dress
            // and twelve in all.
            for (const char* e : {"e1", "e2"}) sink.Link(from + e, to + e);
        }
}

void FreeSightScreen(DemoArtSink& sink)
{
    DemoLayer base = Frame(580, 60, 200, 480, u"視点");
    Painter p(base.image);
    // The track runs from y = 130 to 430, and the two labels beside it mark its upper and lower
    // ends. It is painted onto the finished frame, so this has to happen before base is moved into
    // the sink.
    p.RoundRect(618, 130, 24, 300, 10, Argb(230, 60, 70, 110));
    p.Text(680, 130, u"上", 16, Rgb(0xE8ECFF), 1);
    p.Text(680, 410, u"下", 16, Rgb(0xE8ECFF), 1);
    sink.Picture("fs_base", std::move(base));
    DemoLayer knob;
    MakeCells(knob.image, 40, 16, 2, [](Painter& q, int32_t cell, int32_t top) {
        q.RoundRect(0, float(top), 40, 16, 8, cell == 0 ? Rgb(0xD9A04A) : Rgb(0xFFE08A));
    });
    knob.cells = 2;
    sink.Picture("fs_knob", std::move(knob));
    sink.Picture("fs_face", Button(80, 32, 4, u"顔"));
    sink.Picture("fs_bust", Button(80, 32, 4, u"胸"));
    sink.Picture("fs_hip", Button(80, 32, 4, u"腰"));
    sink.Picture("fs_ok", Button(80, 32, 3, u"決定"));
    sink.Picture("fs_cancel", Button(80, 32, 3, u"戻す"));
}

void Screens(DemoArtSink& sink)
{
    GameMenuButtons(sink);
    StatusScreen(sink);
    DressScreen(sink);
    FreeSightScreen(sink);
}

} // namespace

// Screens sits in an unnamed namespace, so other files cannot call it by name; this line is what
// hands it out.
VKXX_DEMO_ART("status", Screens);
