// The demo's system screens opened from the message window: the save and load
// screen with its slot details and overwrite confirmation, the configuration
// screen with its voice and effect panels, and the backlog; and the four
// system buttons that open them. The positions here are the ones of
// demo/config/60-system-screens.cfg; each hit table's pixel values are the
// screen's element codes.
#include <cstddef>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

#include "tools/DemoArt.h"

namespace {

using namespace demo;

constexpr uint32_t kPanel = Argb(225, 10, 14, 34);
constexpr uint32_t kRim = Argb(220, 150, 170, 230);
constexpr uint32_t kInk = Rgb(0xE8ECFF);
constexpr uint32_t kGold = Rgb(0xFFE08A);

// A button of `cells` stacked states: normal, under the pointer, current,
// unavailable (as many as asked for), placed at box's corner.
void Button(DemoArtSink& sink, const std::string& name, const std::u16string& label, Box at, int32_t cells,
            int32_t size = 15)
{
    DemoLayer l;
    MakeCells(l.image, at.w, at.h, cells, [&](Painter& p, int32_t cell, int32_t top) {
        const uint32_t fill[4] = {Argb(210, 30, 44, 90), Argb(235, 70, 100, 190), Argb(235, 210, 120, 40),
                                  Argb(170, 60, 60, 70)};
        const uint32_t text[4] = {kInk, Rgb(0xFFFFFF), Rgb(0xFFFFFF), Argb(170, 170, 170, 170)};
        p.RoundRect(0, float(top), float(at.w), float(at.h), 9, kRim);
        p.RoundRect(1, float(top) + 1, float(at.w - 2), float(at.h - 2), 8, fill[cell]);
        p.Text(at.w / 2, top + (at.h - size) / 2 - 1, label, size, text[cell], 1);
    });
    l.cells = cells;
    l.x = at.x;
    l.y = at.y;
    sink.Picture(name, std::move(l));
}

// The buttons of a screen's top bar, each with its code in the hit table.
struct Named {
    const char* name;
    const char16_t* label;
    Box at;
    uint8_t code;
};
template <size_t N>
void CodedButtons(DemoArtSink& sink, UDIB& hit, const Named (&buttons)[N], int32_t cells)
{
    for (const Named& b : buttons) {
        Button(sink, b.name, b.label, b.at, cells, 16);
        FillCodes(hit, b.at.x, b.at.y, b.at.w, b.at.h, b.code);
    }
}

// A full-screen backing with the screen's name at the top left.
void ScreenBase(UDIB& image, const std::u16string& title)
{
    Painter::Make(image, 800, 600);
    Painter p(image);
    p.Rect(0, 0, 800, 600, kPanel);
    p.Rect(0, 62, 800, 2, Argb(160, 150, 170, 230));
    p.Text(40, 16, title, 30, kGold, 0, Argb(160, 60, 30, 50));
}

// A centred pop-up panel's backing with its heading.
void PanelBase(UDIB& image, int32_t w, int32_t h, const std::u16string& title)
{
    Painter::Make(image, w, h);
    Painter p(image);
    p.RoundRect(0, 0, float(w), float(h), 14, kRim);
    p.RoundRect(2, 2, float(w - 4), float(h - 4), 12, Argb(240, 16, 22, 48));
    p.Text(w / 2, 14, title, 20, kGold, 1);
}

// An empty check box with its label; the check mark is drawn over the box.
void CheckRow(Painter& p, int32_t x, int32_t y, const std::u16string& label)
{
    p.RoundRect(float(x), float(y), 20, 20, 4, kRim);
    p.RoundRect(float(x) + 2, float(y) + 2, 16, 16, 3, Argb(255, 16, 22, 48));
    p.Text(x + 30, y + 1, label, 17, kInk);
}

void CheckMark(DemoArtSink& sink, const std::string& name)
{
    DemoLayer l;
    Painter::Make(l.image, 20, 20);
    Painter p(l.image);
    p.Line(4, 10, 9, 15, 3.5f, kGold);
    p.Line(9, 15, 17, 4, 3.5f, kGold);
    sink.Picture(name, std::move(l));
}

// The bar a slider fills and the empty track under it in the base.
void SliderTrack(Painter& p, Box bar)
{
    p.RoundRect(float(bar.x) - 2, float(bar.y) - 2, float(bar.w) + 4, float(bar.h) + 4, 6, kRim);
    p.RoundRect(float(bar.x), float(bar.y), float(bar.w), float(bar.h), 5, Argb(255, 16, 22, 48));
}
void SliderBar(DemoArtSink& sink, const std::string& name, Box bar)
{
    DemoLayer l;
    Painter::Make(l.image, bar.w, bar.h);
    Painter p(l.image);
    for (int32_t x = 0; x < bar.w; ++x)
        p.Rect(x, 0, 1, bar.h, Mix(Rgb(0x4A6AD0), Rgb(0xFFB060), float(x) / float(bar.w)));
    l.x = bar.x;
    l.y = bar.y;
    sink.Picture(name, std::move(l));
}

// One slider as the screens lay it out: the "小" button, the bar, the "大"
// button; their codes go into the hit table.
struct SliderRow {
    Box bar;
    uint8_t minCode, barCode;
};
void Slider(DemoArtSink& sink, Painter& base, UDIB& hit, const std::string& prefix, const SliderRow& s)
{
    const Box min{s.bar.x - 36, s.bar.y - 5, 28, 28}, max{s.bar.x + s.bar.w + 8, s.bar.y - 5, 28, 28};
    SliderTrack(base, s.bar);
    Button(sink, prefix + "_min", u"小", min, 2);
    Button(sink, prefix + "_max", u"大", max, 2);
    SliderBar(sink, prefix + "_bar", s.bar);
    FillCodes(hit, min.x, min.y, min.w, min.h, s.minCode);
    FillCodes(hit, max.x, max.y, max.w, max.h, uint8_t(s.minCode + 1));
    FillCodes(hit, s.bar.x, s.bar.y - 5, s.bar.w, s.bar.h + 10, s.barCode);
}

// ---- the system buttons ----

void Buttons(DemoArtSink& sink)
{
    SystemButtonArt(sink, "sb_save", u"セーブ", 56);
    SystemButtonArt(sink, "sb_load", u"ロード", 56);
    SystemButtonArt(sink, "sb_config", u"設定", 56);
    SystemButtonArt(sink, "sb_log", u"ログ", 56);
}

// ---- save and load ----

constexpr int32_t kSlots = 8, kPages = 4;
constexpr int32_t kSlotW = 168, kSlotH = 128;
Box SlotBox(int32_t i) { return {46 + (i % 4) * 180, 74 + (i / 4) * 146, kSlotW, kSlotH}; }
Box SortBox(int32_t k) { return {260 + k * 130, 362, 124, 30}; }
Box PageBox(int32_t k) { return {46 + k * 44, 362, 36, 30}; }

void DataScreen(DemoArtSink& sink)
{
    const char16_t* sorts[4] = {u"番号順", u"番号逆順", u"古い順", u"新しい順"};
    for (const bool save : {true, false}) {
        DemoLayer l;
        ScreenBase(l.image, save ? u"セーブ" : u"ロード");
        Painter p(l.image);
        for (int32_t i = 0; i < kSlots; ++i) {
            const Box b = SlotBox(i);
            p.RoundRect(float(b.x) - 2, float(b.y) - 2, float(b.w) + 4, float(b.h) + 4, 6, kRim);
            p.Rect(b.x, b.y, b.w, b.h, Argb(255, 22, 28, 58));
        }
        for (int32_t k = 0; k < 4; ++k) {
            const Box s = SortBox(k);
            p.Ellipse(float(s.x) + 15, float(s.y) + 15, 9, 9, kRim);
            p.Ellipse(float(s.x) + 15, float(s.y) + 15, 7, 7, Argb(255, 16, 22, 48));
            p.Text(s.x + 30, s.y + 6, sorts[k], 16, kInk);
        }
        // The details of the slot under the pointer go into this panel.
        p.RoundRect(40, 404, 720, 180, 10, Argb(140, 150, 170, 230));
        p.RoundRect(42, 406, 716, 176, 9, Argb(230, 16, 22, 48));
        sink.Picture(save ? "dm_save_base" : "dm_load_base", std::move(l));
    }

    UDIB hit;
    MakeCodes(hit, 800, 600);
    for (int32_t i = 0; i < kSlots; ++i) {
        const Box b = SlotBox(i);
        FillCodes(hit, b.x, b.y, b.w, b.h, uint8_t(i));
    }
    for (int32_t k = 0; k < 4; ++k) {
        const Box s = SortBox(k);
        FillCodes(hit, s.x, s.y, s.w, s.h, uint8_t(80 + k));
    }
    for (int32_t k = 0; k < kPages; ++k) {
        const Box b = PageBox(k);
        Button(sink, "dm_page" + std::to_string(k + 1), std::u16string(1, char16_t(u'１' + k)), b, 3);
        FillCodes(hit, b.x, b.y, b.w, b.h, uint8_t(100 + k));
    }
    const Named buttons[] = {
        {"dm_save_mode", u"セーブ", {190, 18, 100, 34}, 112}, {"dm_load_mode", u"ロード", {300, 18, 100, 34}, 113},
        {"dm_back", u"戻る", {560, 18, 70, 34}, 125},         {"dm_title", u"タイトル", {640, 18, 70, 34}, 126},
        {"dm_exit", u"終了", {720, 18, 70, 34}, 127},
    };
    CodedButtons(sink, hit, buttons, 4);
    sink.Codes("dm_hit", hit);

    DemoLayer radio;
    Painter::Make(radio.image, 30, 30);
    Painter(radio.image).Ellipse(15, 15, 5, 5, kGold);
    sink.Picture("dm_radio", std::move(radio));

    DemoLayer frame;
    Painter::Make(frame.image, kSlotW, kSlotH);
    Painter f(frame.image);
    for (const Box& r : {Box{0, 0, kSlotW, 3}, Box{0, kSlotH - 3, kSlotW, 3}, Box{0, 0, 3, kSlotH}, Box{kSlotW - 3, 0, 3, kSlotH}})
        f.Rect(r.x, r.y, r.w, r.h, kGold);
    sink.Picture("dm_frame", std::move(frame));

    // The marks over a slot's thumbnail (160 x 120).
    for (const auto& [name, label] : {std::pair{"dm_nodata", u"データなし"}, std::pair{"dm_autoonly", u"オートセーブ"}}) {
        DemoLayer m;
        Painter::Make(m.image, 160, 120);
        Painter(m.image).Text(80, 50, label, 18, Argb(200, 170, 180, 220), 1);
        sink.Picture(name, std::move(m));
    }
}

// The overwrite confirmation and the slot details' digits and header.
void SlotViewer(DemoArtSink& sink)
{
    DemoLayer base;
    PanelBase(base.image, 400, 180, u"確認");
    Painter(base.image).Text(200, 62, u"このスロットに上書きしますか？", 18, kInk, 1);
    sink.Picture("sv_base", std::move(base));
    // Cells 1 and 2 are shown: normal and under the pointer.
    Button(sink, "sv_ok", u"はい", {60, 120, 120, 36}, 3, 17);
    Button(sink, "sv_cancel", u"いいえ", {220, 120, 120, 36}, 3, 17);

    DemoLayer header;
    Painter::Make(header.image, 40, 22);
    Painter(header.image).Text(0, 0, u"No.", 18, kGold);
    header.x = 236;
    header.y = 418;
    sink.Picture("sv_noheader", std::move(header));

    // Twelve cells of 14 x 24: the digits, then '/' and ':'.
    const std::u16string glyphs = u"0123456789/:";
    DemoLayer numbers;
    MakeCells(numbers.image, 14, 24, 12, [&](Painter& p, int32_t cell, int32_t top) {
        p.Text(7, top + 3, glyphs.substr(size_t(cell), 1), 17, kInk, 1);
    });
    numbers.cells = 12;
    sink.Picture("sv_numbers", std::move(numbers));
}

// ---- configuration ----

void ConfigScreen(DemoArtSink& sink)
{
    DemoLayer base;
    ScreenBase(base.image, u"設定");
    Painter p(base.image);
    UDIB hit;
    MakeCodes(hit, 800, 600);

    p.Text(40, 80, u"画面と進行", 18, kGold);
    struct Check {
        int32_t y;
        const char16_t* label;
        uint8_t code;
    };
    const Check checks[] = {{110, u"フルスクリーン", 0}, {146, u"エフェクト", 2}, {182, u"未読もスキップ", 6},
                            {218, u"選択肢でスキップを止める", 5}};
    for (const Check& c : checks) {
        CheckRow(p, 60, c.y, c.label);
        FillCodes(hit, 56, c.y - 4, 190, 28, c.code);
    }
    Button(sink, "cf_effect_detail", u"詳細", {250, 142, 60, 28}, 2);
    FillCodes(hit, 250, 142, 60, 28, 3);

    const char16_t* speeds[2] = {u"オートの速さ", u"文字の速さ"};
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t y = 270 + k * 66;
        p.Text(60, y, speeds[k], 17, kInk);
        Slider(sink, p, hit, "cf_speed" + std::to_string(k), {{96, y + 32, 200, 18}, uint8_t(44 + 2 * k), uint8_t(98 + k)});
    }

    p.Text(40, 410, u"ボイス", 18, kGold);
    const char16_t* names[2] = {u"春香", u"湊"};
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t y = 440 + k * 44;
        // Cell 0 while the character's voice plays, 1 while it is off.
        DemoLayer c;
        MakeCells(c.image, 100, 32, 2, [&](Painter& q, int32_t cell, int32_t top) {
            q.RoundRect(0, float(top), 100, 32, 9, kRim);
            q.RoundRect(1, float(top) + 1, 98, 30, 8, cell ? Argb(170, 60, 60, 70) : Argb(235, 70, 100, 190));
            q.Text(50, top + 6, cell ? std::u16string(names[k]) + u" 切" : std::u16string(names[k]) + u" 入", 17,
                   cell ? Argb(170, 170, 170, 170) : Rgb(0xFFFFFF), 1);
        });
        c.cells = 2;
        c.x = 60;
        c.y = y;
        sink.Picture("cf_chara" + std::to_string(k), std::move(c));
        FillCodes(hit, 60, y, 100, 32, uint8_t(10 + k));
        Button(sink, "cf_chara" + std::to_string(k) + "_detail", u"詳細", {168, y + 2, 60, 28}, 2);
        FillCodes(hit, 168, y + 2, 60, 28, uint8_t(20 + k));
    }

    p.Text(420, 80, u"音量", 18, kGold);
    const char16_t* channels[5] = {u"全体", u"音楽", u"効果音", u"環境音", u"ボイス"};
    for (int32_t n = 0; n < 5; ++n) {
        const int32_t y = 114 + n * 50;
        p.Text(420, y - 1, channels[n], 17, kInk);
        Slider(sink, p, hit, "cf_volume" + std::to_string(n), {{536, y, 180, 18}, uint8_t(56 + 2 * n), uint8_t(104 + n)});
    }

    const Named buttons[] = {
        {"cf_reset", u"初期化", {480, 18, 70, 34}, 124}, {"cf_back", u"戻る", {560, 18, 70, 34}, 125},
        {"cf_title", u"タイトル", {640, 18, 70, 34}, 126}, {"cf_exit", u"終了", {720, 18, 70, 34}, 127},
    };
    CodedButtons(sink, hit, buttons, 2);
    sink.Picture("cf_base", std::move(base));
    sink.Codes("cf_hit", hit);
    CheckMark(sink, "cf_check");
    DemoLayer radio;
    Painter::Make(radio.image, 20, 20);
    Painter(radio.image).Ellipse(10, 10, 5, 5, kGold);
    sink.Picture("cf_radio", std::move(radio));
}

// The voice panel (440 x 220) and the effect panel (440 x 320), centred; the
// positions of their parts are the panels' own.
void ConfigPanels(DemoArtSink& sink)
{
    {
        DemoLayer base;
        PanelBase(base.image, 440, 220, u"ボイスの詳細");
        Painter p(base.image);
        UDIB hit;
        MakeCodes(hit, 440, 220);
        CheckRow(p, 30, 56, u"ボイスを再生する");
        FillCodes(hit, 26, 52, 220, 28, 0);
        const char16_t* rows[2] = {u"ボイス", u"背景ボイス"};
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t y = 104 + k * 40;
            p.Text(30, y, rows[k], 16, kInk);
            Slider(sink, p, hit, "ds_volume" + std::to_string(k), {{160, y, 200, 18}, uint8_t(2 + 2 * k), uint8_t(100 + k)});
        }
        Button(sink, "ds_back", u"閉じる", {320, 180, 100, 30}, 2, 16);
        FillCodes(hit, 320, 180, 100, 30, 125);
        sink.Picture("ds_base", std::move(base));
        sink.Codes("ds_hit", hit);
    }
    {
        DemoLayer base;
        PanelBase(base.image, 440, 320, u"エフェクトの詳細");
        Painter p(base.image);
        UDIB hit;
        MakeCodes(hit, 440, 320);
        const std::pair<const char16_t*, uint8_t> rows[] = {
            {u"画面の効果", 0},       {u"レイヤーの動き", 1}, {u"カットイン", 6},          {u"カットインの動き", 7},
            {u"立ち絵のパーツの動き", 8}, {u"まばたき", 9},        {u"解除のお知らせ", 11},
        };
        for (size_t k = 0; k < std::size(rows); ++k) {
            const int32_t y = 50 + int32_t(k) * 32;
            CheckRow(p, 30, y, rows[k].first);
            FillCodes(hit, 26, y - 4, 260, 28, rows[k].second);
        }
        Button(sink, "de_back", u"閉じる", {320, 280, 100, 30}, 2, 16);
        FillCodes(hit, 320, 280, 100, 30, 125);
        sink.Picture("de_base", std::move(base));
        sink.Codes("de_hit", hit);
    }
}

// ---- backlog ----

void BackLog(DemoArtSink& sink)
{
    // The scene is darkened by the screen's "back color"; the log has no
    // backing of its own.
    DemoLayer logo;
    Painter::Make(logo.image, 48, 30);
    Painter(logo.image).Text(0, 0, u"履歴", 22, kGold, 0, Argb(160, 60, 30, 50));
    logo.x = 10;
    logo.y = 12;
    sink.Picture("lg_logo", std::move(logo));

    // The thumb in the left half, the track in the right.
    constexpr int32_t barW = 16, barH = 504;
    DemoLayer bar;
    Painter::Make(bar.image, barW * 2, barH);
    Painter b(bar.image);
    b.RoundRect(2, 0, barW - 4, barH, 6, Argb(235, 200, 210, 250));
    b.RoundRect(barW + 5, 0, barW - 10, barH, 3, Argb(200, 60, 70, 120));
    bar.x = 760;
    bar.y = 48;
    sink.Picture("lg_bar", std::move(bar));

    for (const auto& [name, up, y] : {std::tuple{"lg_up", true, 12}, std::tuple{"lg_down", false, 560}}) {
        DemoLayer l;
        MakeCells(l.image, 28, 28, 2, [up](Painter& p, int32_t cell, int32_t top) {
            p.RoundRect(0, float(top), 28, 28, 8, cell ? Argb(235, 70, 100, 190) : Argb(210, 30, 44, 90));
            const float t = float(top);
            if (up)
                p.Triangle(7, t + 19, 21, t + 19, 14, t + 8, kInk);
            else
                p.Triangle(7, t + 9, 21, t + 9, 14, t + 20, kInk);
        });
        l.cells = 2;
        l.x = 754;
        l.y = y;
        sink.Picture(name, std::move(l));
    }

    // A speaker left of a line that has voices, and the frame of the line
    // under the pointer (100 pixels: six lines on the screen).
    DemoLayer icon;
    Painter::Make(icon.image, 24, 24);
    Painter i(icon.image);
    i.Rect(3, 8, 5, 8, kGold);
    i.Triangle(7, 8, 15, 2, 15, 22, kGold);
    i.Triangle(7, 16, 7, 8, 15, 22, kGold);
    sink.Picture("lg_voice", std::move(icon));
    DemoLayer frame;
    Painter::Make(frame.image, 800, 100);
    Painter f(frame.image);
    f.Rect(0, 0, 800, 2, kGold);
    f.Rect(0, 98, 800, 2, kGold);
    sink.Picture("lg_voice_frame", std::move(frame));
}

void SystemScreens(DemoArtSink& sink)
{
    Buttons(sink);
    DataScreen(sink);
    SlotViewer(sink);
    ConfigScreen(sink);
    ConfigPanels(sink);
    BackLog(sink);
}

} // namespace

VKXX_DEMO_ART("system screens", SystemScreens);
