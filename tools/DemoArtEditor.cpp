// The museum's scene editor: its menu, help banners and the panels of its
// four tabs (background choice, bust-up settings, message editing, slot
// store), the colour picker, the four-panel overlay of exported pictures,
// and the bust-up pictures the editor asks for by its name pattern.
// Positions are the ones of the editor's layout document (demo/data/editor.txt);
// the colour picker's hit table holds the picker's codes.
#include <string>
#include <string_view>
#include <utility>

#include "tools/DemoArt.h"

namespace {

using namespace demo;

constexpr uint32_t kPanel = Argb(215, 20, 26, 54);
constexpr uint32_t kRim = Argb(230, 160, 176, 232);
constexpr uint32_t kInk = Rgb(0xE8ECFF);
constexpr uint32_t kGold = Rgb(0xFFE08A);

// A panel with a rim and an optional heading at its top left.
void Panel(Painter& p, Box b, const std::u16string& heading = u"")
{
    p.RoundRect(float(b.x), float(b.y), float(b.w), float(b.h), 12, kRim);
    p.RoundRect(float(b.x + 2), float(b.y + 2), float(b.w - 4), float(b.h - 4), 10, kPanel);
    if (!heading.empty()) p.Text(b.x + 12, b.y + 6, heading, 16, kGold);
}

// A button of four cells: 0 unavailable, 1 normal, 2 under the pointer,
// 3 chosen. Every cell covers the same plate, so that any cell's alpha
// answers the hit test.
DemoLayer Button(int32_t w, int32_t h, const std::u16string& label, int32_t size = 16, int32_t cells = 4)
{
    DemoLayer b;
    MakeCells(b.image, w, h, cells, [&](Painter& p, int32_t cell, int32_t top) {
        const uint32_t fill[4] = {Argb(200, 60, 60, 72), Argb(235, 36, 54, 112), Argb(240, 96, 130, 220),
                                  Argb(245, 220, 128, 48)};
        const uint32_t text[4] = {Argb(200, 150, 150, 150), kInk, Rgb(0xFFFFFF), Rgb(0xFFFFFF)};
        p.RoundRect(0, float(top), float(w), float(h), float(h) / 3, kRim);
        p.RoundRect(1.5f, float(top) + 1.5f, float(w) - 3, float(h) - 3, float(h) / 3 - 1, fill[cell % 4]);
        p.Text(w / 2, top + (h - size) / 2 - 1, label, size, text[cell % 4], 1);
    });
    b.cells = cells;
    return b;
}

// ---- The menu and the help banners ----

void MenuAndNotices(DemoArtSink& sink)
{
    const std::pair<const char*, const char16_t*> menu[] = {{"ed_menu0", u"背景"},
                                                            {"ed_menu1", u"立ち絵"},
                                                            {"ed_menu2", u"メッセージ"},
                                                            {"ed_menu3", u"データ"},
                                                            {"ed_menu_leave", u"おわる"}};
    for (const auto& [name, label] : menu)
        sink.Picture(name, Button(92, 30, label, std::u16string_view(label).size() > 4 ? 12 : 14));

    const std::pair<const char*, const char16_t*> notices[] = {
        {"ed_notice_bg", u"背景かＣＧを選んでください"},
        {"ed_notice_bu", u"アイコンでキャラクターを登場させます"},
        {"ed_notice_msgwnd", u"名前と台詞を書き込めます"},
        {"ed_notice_freemsg", u"クリックした所にふきだしを置きます"},
        {"ed_notice_data", u"保存したシーンをコマに並べて書き出せます"},
    };
    for (const auto& [name, text] : notices) {
        DemoLayer n;
        Painter::Make(n.image, 340, 56);
        Painter p(n.image);
        p.RoundRect(0, 0, 340, 56, 14, Argb(240, 255, 244, 200));
        p.RoundRect(3, 3, 334, 50, 12, Argb(240, 90, 60, 40));
        p.Text(14, 6, u"ヒント", 13, kGold);
        p.Text(170, 25, text, 15, Rgb(0xFFFFFF), 1);
        sink.Picture(name, std::move(n));
    }
}

// ---- Tab 0: backgrounds and event CGs ----

constexpr Box kBgPanel = {10, 380, 780, 212};
constexpr int32_t kThumbX[] = {124, 286, 448, 610}, kThumbY = 420, kThumbW = 160, kThumbH = 120;

void BackgroundTab(DemoArtSink& sink)
{
    // The panel, then one frame per thumbnail place (sub-images 1 to 4).
    std::vector<DemoLayer> layers;
    DemoLayer panel;
    Painter::Make(panel.image, kBgPanel.w, kBgPanel.h);
    Painter p(panel.image);
    Panel(p, {0, 0, kBgPanel.w, kBgPanel.h}, u"背景・ＣＧ");
    panel.x = kBgPanel.x;
    panel.y = kBgPanel.y;
    layers.push_back(std::move(panel));
    for (int32_t x : kThumbX) {
        DemoLayer frame;
        Painter::Make(frame.image, kThumbW + 8, kThumbH + 8);
        Painter f(frame.image);
        f.RoundRect(0, 0, float(kThumbW + 8), float(kThumbH + 8), 6, Argb(240, 255, 255, 255));
        f.Rect(4, 4, kThumbW, kThumbH, Argb(255, 40, 44, 60));
        frame.x = x - 4;
        frame.y = kThumbY - 4;
        layers.push_back(std::move(frame));
    }
    sink.Composition("ed_bg_base", 800, 600, std::move(layers));

    sink.Picture("ed_bg_page0", Button(96, 36, u"背景"));
    sink.Picture("ed_cg_page0", Button(96, 36, u"ＣＧ"));

    // The scroll bar of a CG's variants: its track and its knob.
    DemoLayer track, knob;
    Painter::Make(track.image, 12, kThumbH);
    Painter(track.image).RoundRect(0, 0, 12, float(kThumbH), 6, Argb(200, 60, 70, 110));
    sink.Picture("ed_bar_base", std::move(track));
    Painter::Make(knob.image, 12, kThumbH);
    Painter(knob.image).RoundRect(1, 0, 10, float(kThumbH), 5, kGold);
    sink.Picture("ed_scroll", std::move(knob));

    // The counts under a CG: digits 0 to 9, then the slash.
    DemoLayer digits;
    MakeCells(digits.image, 10, 16, 11, [](Painter& q, int32_t cell, int32_t top) {
        const std::u16string glyph(1, cell < 10 ? char16_t(u'0' + cell) : u'/');
        q.Text(5, top, glyph, 14, Rgb(0xFFFFFF), 1, Argb(220, 20, 20, 30));
    });
    digits.cells = 11;
    sink.Picture("ed_number", std::move(digits));
}

// ---- Tab 1: the bust-ups ----

constexpr Box kBuPanel = {10, 44, 250, 392};
constexpr Box kPosRegion = {100, 556, 600, 36};
constexpr int32_t kSwitchY = 236, kSwitchStep = 30;

void BustupTab(DemoArtSink& sink)
{
    DemoLayer base;
    Painter::Make(base.image, 800, 600);
    Painter p(base.image);
    Panel(p, kBuPanel, u"立ち絵");
    const char16_t* rows[] = {u"ポーズ", u"視点", u"着替え", u"服", u"小物", u"表情"};
    for (int32_t j = 0; j < 6; ++j) p.Text(24, kSwitchY + j * kSwitchStep + 3, rows[j], 15, kInk);
    // The track along which the position pointer moves.
    p.RoundRect(float(kPosRegion.x), float(kPosRegion.y + 12), float(kPosRegion.w), 12, 6, Argb(200, 20, 26, 54));
    p.RoundRect(float(kPosRegion.x + 2), float(kPosRegion.y + 14), float(kPosRegion.w - 4), 8, 4, kRim);
    p.Text(kPosRegion.x - 8, kPosRegion.y + 8, u"左", 15, Rgb(0xFFFFFF), 2, Argb(200, 20, 26, 54));
    p.Text(kPosRegion.x + kPosRegion.w + 8, kPosRegion.y + 8, u"右", 15, Rgb(0xFFFFFF), 0, Argb(200, 20, 26, 54));
    sink.Picture("ed_bu_base", std::move(base));

    // Order buttons: cell 1 normal, 2 under the pointer.
    sink.Picture("ed_order_up", Button(80, 28, u"▲前へ", 14, 3));
    sink.Picture("ed_order_down", Button(80, 28, u"▼後ろへ", 14, 3));

    // On/off badge over the icon's corner: the cell is the character's state
    // (0 shown, 1 shown under the pointer, 2 off, 3 off under the pointer).
    DemoLayer onOff;
    MakeCells(onOff.image, 40, 18, 4, [](Painter& q, int32_t cell, int32_t top) {
        const bool on = cell < 2, lit = cell % 2 == 1;
        const uint32_t fill = on ? (lit ? Rgb(0x7AD07A) : Rgb(0x3E9E4E)) : (lit ? Rgb(0x9090A0) : Rgb(0x5A5A66));
        q.RoundRect(0, float(top), 40, 18, 9, Rgb(0xFFFFFF));
        q.RoundRect(1.5f, float(top) + 1.5f, 37, 15, 7.5f, fill);
        q.Text(20, top + 3, on ? u"ON" : u"OFF", 10, Rgb(0xFFFFFF), 1);
    });
    onOff.cells = 4;
    sink.Picture("ed_on_off", std::move(onOff));

    // Position pointer: cell 0 resting, 1 under the pointer.
    DemoLayer pointer;
    MakeCells(pointer.image, 24, 36, 2, [](Painter& q, int32_t cell, int32_t top) {
        const uint32_t c = cell ? kGold : Rgb(0xF08040);
        q.Triangle(2, float(top) + 2, 22, float(top) + 2, 12, float(top) + 18, c);
        q.RoundRect(8, float(top) + 14, 8, 20, 4, c);
    });
    pointer.cells = 2;
    sink.Picture("ed_pos_pointer", std::move(pointer));

    // An option box of a switch: 0 normal, 1 chosen, 2 not available.
    DemoLayer option;
    MakeCells(option.image, 28, 22, 3, [](Painter& q, int32_t cell, int32_t top) {
        const uint32_t fill[3] = {Argb(230, 230, 234, 250), Rgb(0xF09A40), Argb(160, 90, 90, 100)};
        q.RoundRect(0, float(top), 28, 22, 5, Rgb(0xFFFFFF));
        q.RoundRect(2, float(top) + 2, 24, 18, 4, fill[cell]);
        if (cell == 1) q.Ellipse(14, float(top) + 11, 5, 5, Rgb(0xFFFFFF));
        if (cell == 2) q.Line(7, float(top) + 6, 21, float(top) + 16, 2, Rgb(0xFFFFFF));
    });
    option.cells = 3;
    sink.Picture("ed_switch", std::move(option));

    // Character icons: 0 normal, 1 under the pointer, 2 chosen.
    const struct {
        const char* name;
        const char16_t* label;
        uint32_t colour;
    } icons[] = {{"ed_icon01", u"春香", Rgb(0xE0708A)}, {"ed_icon02", u"湊", Rgb(0x5A7AC8)}};
    for (const auto& c : icons) {
        DemoLayer icon;
        MakeCells(icon.image, 64, 64, 3, [&](Painter& q, int32_t cell, int32_t top) {
            const uint32_t rim[3] = {Rgb(0xFFFFFF), Rgb(0xFFF4C0), Rgb(0xF09A40)};
            q.RoundRect(0, float(top), 64, 64, 12, rim[cell]);
            q.RoundRect(3, float(top) + 3, 58, 58, 10, cell == 2 ? Mix(c.colour, Rgb(0xFFFFFF), 0.25f) : c.colour);
            q.Text(36, top + 36, c.label, 18, Rgb(0xFFFFFF), 1, Argb(160, 30, 20, 30));
        });
        icon.cells = 3;
        sink.Picture(c.name, std::move(icon));
    }
}

// ---- Tab 2: message window and balloons, the colour picker ----

constexpr Box kPicker = {0, 0, 290, 190};
constexpr int32_t kBarX = 60, kBarY = 66, kBarStep = 30, kBarW = 180, kBarH = 16;
constexpr int32_t kMinX = 36, kMaxX = 246, kSideW = 20;
constexpr int32_t kTargetX[] = {20, 120}, kTargetY = 36;
constexpr Box kClose = {258, 6, 24, 24};

void MessageTab(DemoArtSink& sink)
{
    sink.Picture("ed_sub_window", Button(120, 30, u"メッセージ窓", 15));
    sink.Picture("ed_sub_free", Button(120, 30, u"ふきだし", 15));
    const std::pair<const char*, const char16_t*> commands[] = {{"ed_cmd_size", u"大きさ"},
                                                                {"ed_cmd_colour", u"色"},
                                                                {"ed_cmd_typeset", u"縦／横"},
                                                                {"ed_cmd_balloon", u"ふきだし"},
                                                                {"ed_cmd_delete", u"消す"}};
    for (const auto& [name, label] : commands) sink.Picture(name, Button(72, 26, label, 13));

    DemoLayer base;
    Painter::Make(base.image, kPicker.w, kPicker.h);
    Painter p(base.image);
    Panel(p, kPicker, u"文字の色");
    const char16_t* targets[] = {u"文字", u"縁"};
    for (int32_t t = 0; t < 2; ++t) {
        p.Ellipse(float(kTargetX[t] + 7), float(kTargetY + 7), 8, 8, Rgb(0xFFFFFF));
        p.Ellipse(float(kTargetX[t] + 7), float(kTargetY + 7), 6, 6, Rgb(0x30344A));
        p.Text(kTargetX[t] + 20, kTargetY - 1, targets[t], 15, kInk);
    }
    const char16_t* channels[] = {u"赤", u"緑", u"青", u"濃"};
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t y = kBarY + k * kBarStep;
        p.Text(12, y - 1, channels[k], 15, kInk);
        p.Rect(kBarX, y, kBarW, kBarH, Argb(255, 30, 30, 40));
    }
    sink.Picture("ed_cp_base", std::move(base));

    UDIB hit;
    MakeCodes(hit, kPicker.w, kPicker.h);
    for (uint8_t t = 0; t < 2; ++t) FillCodes(hit, kTargetX[t] - 2, kTargetY - 4, 80, 22, t);
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t y = kBarY + k * kBarStep;
        FillCodes(hit, kMinX, y, kSideW, kBarH, uint8_t(2 + 2 * k));
        FillCodes(hit, kMaxX, y, kSideW, kBarH, uint8_t(3 + 2 * k));
        FillCodes(hit, kBarX, y - 2, kBarW, kBarH + 4, uint8_t(100 + k));
    }
    FillCodes(hit, kClose.x, kClose.y, kClose.w, kClose.h, 125);
    sink.Codes("ed_cp_hit", hit);

    DemoLayer radio;
    Painter::Make(radio.image, 14, 14);
    Painter(radio.image).Ellipse(7, 7, 5, 5, kGold);
    sink.Picture("ed_cp_radio", std::move(radio));
    DemoLayer close;
    MakeCells(close.image, kClose.w, kClose.h, 2, [](Painter& q, int32_t cell, int32_t top) {
        q.Ellipse(12, float(top) + 12, 11, 11, cell ? Rgb(0xE05050) : Rgb(0x9A4A4A));
        q.Line(7, float(top) + 7, 17, float(top) + 17, 3, Rgb(0xFFFFFF));
        q.Line(17, float(top) + 7, 7, float(top) + 17, 3, Rgb(0xFFFFFF));
    });
    close.cells = 2;
    sink.Picture("ed_cp_close", std::move(close));

    // The bars in channel order: red, green, blue, then opacity as grey.
    const std::pair<const char*, uint32_t> bars[] = {
        {"ed_cp_red", Rgb(0xFF3030)}, {"ed_cp_green", Rgb(0x30D040)}, {"ed_cp_blue", Rgb(0x3060FF)},
        {"ed_cp_alpha", Rgb(0xFFFFFF)}};
    for (const auto& [name, colour] : bars) {
        DemoLayer bar;
        Painter::Make(bar.image, kBarW, kBarH);
        for (int32_t x = 0; x < kBarW; ++x)
            Painter(bar.image).Rect(x, 0, 1, kBarH, Mix(Rgb(0x202020), colour, float(x) / float(kBarW - 1)));
        sink.Picture(name, std::move(bar));
    }
    const std::pair<const char*, const char16_t*> ends[] = {{"ed_cp_min", u"−"}, {"ed_cp_max", u"＋"}};
    for (const auto& [name, label] : ends) {
        DemoLayer end;
        MakeCells(end.image, kSideW, kBarH, 2, [&](Painter& q, int32_t cell, int32_t top) {
            q.RoundRect(0, float(top), float(kSideW), float(kBarH), 4, cell ? Rgb(0x96A8F0) : Rgb(0x4A5A9A));
            q.Text(kSideW / 2, top, label, 13, Rgb(0xFFFFFF), 1);
        });
        end.cells = 2;
        sink.Picture(name, std::move(end));
    }
}

// ---- Tab 3: slots, panels and the picture ----

constexpr Box kDsPanel = {10, 44, 780, 380};
constexpr int32_t kSlotX[] = {30, 220, 410, 600}, kSlotY = 84, kKomaY = 240;

void DataTab(DemoArtSink& sink)
{
    DemoLayer base;
    Painter::Make(base.image, 800, 600);
    Painter p(base.image);
    Panel(p, kDsPanel);
    p.Text(30, 56, u"スロット（クリックで保存、保存済みはメニュー）", 16, kGold);
    p.Text(30, 212, u"コマ（最大４つ、クリックで外す）", 16, kGold);
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t y : {kSlotY, kKomaY}) {
            p.RoundRect(float(kSlotX[i] - 3), float(y - 3), float(kThumbW + 6), float(kThumbH + 6), 5, kRim);
            p.Rect(kSlotX[i], y, kThumbW, kThumbH, Argb(255, 36, 40, 58));
        }
        p.Text(kSlotX[i] + kThumbW / 2, kSlotY + 50, u"空き", 16, Argb(200, 150, 156, 190), 1);
        p.Text(kSlotX[i] + kThumbW / 2, kKomaY + 50, std::u16string(1, char16_t(u'１' + i)) + u"コマ目", 16,
               Argb(200, 150, 156, 190), 1);
    }
    sink.Picture("ed_ds_base", std::move(base));

    sink.Picture("ed_ds_output", Button(140, 36, u"書き出し", 16, 3));
    sink.Picture("ed_ds_clear", Button(140, 36, u"クリア", 16, 3));
    DemoLayer menu;
    Painter::Make(menu.image, 116, 102);
    Painter(menu.image).RoundRect(0, 0, 116, 102, 10, Argb(235, 255, 244, 200));
    sink.Picture("ed_ds_menu", std::move(menu));
    sink.Picture("ed_ds_save", Button(100, 30, u"保存", 15));
    sink.Picture("ed_ds_load", Button(100, 30, u"読込", 15));
    sink.Picture("ed_ds_toslot", Button(100, 30, u"コマへ", 15));

    // Over a four-panel page (twice the screen each way): the gutters
    // between the panels and a rim, and the panels' numbers in reading
    // order (right column first, top to bottom).
    DemoLayer page;
    Painter::Make(page.image, 1600, 1200);
    Painter q(page.image);
    const uint32_t gutter = Rgb(0xFFFFFF), ink = Rgb(0x202020);
    q.Rect(0, 0, 1600, 16, gutter);
    q.Rect(0, 1184, 1600, 16, gutter);
    q.Rect(0, 0, 16, 1200, gutter);
    q.Rect(1584, 0, 16, 1200, gutter);
    q.Rect(784, 0, 32, 1200, gutter);
    q.Rect(0, 584, 1600, 32, gutter);
    for (int32_t col = 0; col < 2; ++col)
        for (int32_t row = 0; row < 2; ++row) {
            const int32_t x = col ? 816 : 16, y = row ? 616 : 16;
            q.Rect(x, y, 768, 3, ink);
            q.Rect(x, y + 565, 768, 3, ink);
            q.Rect(x, y, 3, 568, ink);
            q.Rect(x + 765, y, 3, 568, ink);
            const int32_t number = (col ? 1 : 3) + row;
            q.Ellipse(float(x + 740), float(y + 28), 18, 18, gutter);
            q.Text(x + 740, y + 16, std::u16string(1, char16_t(u'0' + number)), 22, ink, 1);
        }
    sink.Picture("ed_komaban", std::move(page));
}

// ---- The bust-ups the editor composes ----

// Picture names "bu" + character + view letter + dress variant + wear +
// under-wear variant + pose letter (+ face), the order of the bust-up name
// that the editor builds. The views 'f' (fixed) and 'u' show the same
// picture; dress variants 0 and 5 are the wear itself, variant 1 the other
// dress (as on the dress-up screen). Pose 'a' is the scene's standing
// picture, pose 'b' waves. Only the waving bodies are new pictures; the
// rest are links.
void EditorBustups(DemoArtSink& sink)
{
    for (int32_t character = 0; character < 2; ++character) {
        const std::string number = character == 0 ? "01" : "02";
        for (int32_t wear = 0; wear < 2; ++wear) {
            const std::string dress = "0" + std::to_string(wear), other = "0" + std::to_string(1 - wear);
            DemoLayer waving;
            Painter::Make(waving.image, kBustupWidth, kBustupHeight);
            Painter p(waving.image);
            PaintBustupBody(p, character, wear, true);
            const std::string wavingName = "bu" + number + "u0" + dress + "1b";
            sink.Picture(wavingName, std::move(waving));
            for (const char view : {'f', 'u'})
                for (const char pose : {'a', 'b'}) {
                    const std::string stem = "bu" + number + view;
                    auto body = [&](const std::string& d) {
                        return pose == 'a' ? "st" + number + "u0" + d + "1a" : "bu" + number + "u0" + d + "1b";
                    };
                    for (const char variant : {'0', '1', '5'}) {
                        const std::string name = stem + variant + dress + "1" + pose;
                        const std::string target = body(variant == '1' ? other : dress);
                        if (name != target) sink.Link(name, target);
                    }
                    // The faces: the expressions of the scene's bust-ups.
                    // Other variants and dresses fall back to these.
                    if (wear == 0)
                        for (const char* face : {"01", "02"})
                            sink.Link(stem + "0" + dress + "1" + pose + face,
                                      "st" + number + "u0" + dress + "1ae" + face[1]);
                }
        }
    }
}

void Editor(DemoArtSink& sink)
{
    MenuAndNotices(sink);
    BackgroundTab(sink);
    BustupTab(sink);
    MessageTab(sink);
    DataTab(sink);
    EditorBustups(sink);
}

} // namespace

VKXX_DEMO_ART("editor", Editor);
