// The demo's extra modes: the town map (its base set, hit table, place
// plates, character icons, "next time" and the system buttons), the two
// buttons of the custom map, and the museum (tabs, the music, CG and scene
// pages, their hit tables and thumbnails, the CG viewer's panel, the route
// choice) with the two event pictures of the gallery.
#include <string>
#include <utility>

#include "tools/DemoArt.h"

namespace {

using namespace demo;

// Members are filled by position from braced lists, so their order is part of every table below.
// Units are screen pixels.
struct Area {
    int32_t x, y, w, h;
};

// A button of `cells` cells: a rounded plate with its label; cell 1 is the
// look under the pointer, 2 the chosen one, 3 the disabled one.
DemoLayer Button(int32_t w, int32_t h, int32_t cells, const std::u16string& label, int32_t size = 20)
{
    // Cell 0 is the normal look. A caller asks only for the looks it needs: 2 cells give normal
    // and hovered, 3 add the chosen one, 4 the disabled one. The cells lie one above another, so
    // each y below is offset by top.
    DemoLayer b;
    MakeCells(b.image, w, h, cells, [&](Painter& p, int32_t cell, int32_t top) {
        // Both tables are indexed by cell % 4, so fill and text of one look must keep the same
        // position. The modulo keeps a larger cell count inside the arrays.
        const uint32_t fill[4] = {Argb(200, 24, 32, 72), Argb(240, 255, 240, 220), Argb(240, 220, 130, 60),
                                  Argb(140, 70, 70, 80)};
        const uint32_t text[4] = {Rgb(0xFFF4E0), Rgb(0x6A2E3A), Rgb(0xFFFFFF), Argb(160, 190, 190, 190)};
        // The first plate is the rim: the second lies 2 pixels further in on each side and its
        // corner radius is 2 smaller, which keeps the rim even around the corners.
        p.RoundRect(0, float(top), float(w), float(h), float(h) / 3, Argb(220, 200, 190, 230));
        p.RoundRect(2, float(top) + 2, float(w - 4), float(h - 4), float(h) / 3 - 2, fill[cell % 4]);
        // The label is centred from its size and then raised 2 pixels. With h 44 and size 20 it
        // starts at (44 - 20) / 2 - 2 = 10 below the top of the cell.
        p.Text(w / 2, top + (h - size) / 2 - 2, label, size, text[cell % 4], 1);
    });
    // MakeCells gets only the image, so the layer has to be told the cell count separately, and
    // the two must agree.
    b.cells = cells;
    return b;
}

// The 8-bit hit mask of a button of the map: 1 where its first cell has
// alpha, 0 elsewhere.
UDIB MaskCodes(const UDIB& picture, int32_t cellHeight)
{
    // Only the first cellHeight rows are read, so one mask serves all looks of the button. Its
    // coordinates start at the button's own corner, not the screen's.
    UDIB mask;
    MakeCodes(mask, picture.Width(), cellHeight);
    for (int32_t y = 0; y < cellHeight; ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
            mask.PixelRow(y)[x] = y < picture.Height() && (*picture.PixelAt(x, y) >> 24) >= 128 ? 1 : 0;
    return mask;
}

// ---- The town map ----

constexpr Area kPlaces[] = {{120, 150, 200, 120}, {470, 120, 220, 140}, {300, 360, 220, 120}};
// The index ties this to kPlaces, to the roof colours in TownMap, to the codes in map_hit and to
// the numbers of the plase pictures. A new place needs an entry in each, and the loops that count
// to 3 must grow.
const char16_t* const kPlaceNames[] = {u"学校", u"公園", u"駅前"};
constexpr Area kNextTime = {620, 530, 160, 50};

// The lit state changes only the plate and name colours. Everything keeps its position, so the lit
// and unlit pictures match pixel for pixel outside the places.
void TownMap(UDIB& image, bool lit)
{
    Painter::Make(image, 800, 600, 0xFF000000u);
    Painter p(image);
    p.VerticalGradient(0, 0, 800, 600, Rgb(0xCFE3B8), Rgb(0xA9C98E));
    p.Line(0, 320, 800, 300, 34, Rgb(0xE9E0C8));
    p.Line(400, 0, 410, 600, 30, Rgb(0xE9E0C8));
    p.Ellipse(700, 520, 150, 60, Rgb(0x8FC3E0));
    const uint32_t roofs[] = {Rgb(0xB85C4A), Rgb(0x5E8F4E), Rgb(0x6C6FA8)};
    for (size_t i = 0; i < 3; ++i) {
        const Area& a = kPlaces[i];
        p.RoundRect(float(a.x), float(a.y), float(a.w), float(a.h), 16, lit ? Argb(255, 255, 236, 170) : Rgb(0xF4F0E6));
        // The roof is inset by 20 pixels and ends 40 above the plate's bottom to leave room for
        // the name. The first place, at 120, 150 with size 200 x 120, gets a roof at 140, 170 of
        // 160 x 60 and its name centred on x 220 at y 234.
        p.RoundRect(float(a.x + 20), float(a.y + 20), float(a.w - 40), float(a.h - 60), 10, roofs[i]);
        p.Text(a.x + a.w / 2, a.y + a.h - 36, kPlaceNames[i], 24, lit ? Rgb(0x8A3A20) : Rgb(0x3A3A3A), 1);
    }
}

void Map(DemoArtSink& sink)
{
    DemoLayer base, over, on;
    TownMap(base.image, false);
    TownMap(over.image, true);
    TownMap(on.image, true);
    // The chosen state is the lit map under a thin warm tint, which sets it apart from the hovered
    // one. It has to be painted before the image is moved into the sink.
    Painter(on.image).Rect(0, 0, 800, 600, Argb(40, 255, 120, 60));
    // In this file blend is set to 0 just for layers that start from an opaque fill and cover
    // their whole area; layers with see-through parts keep the default.
    base.blend = over.blend = on.blend = 0;
    sink.Picture("map_base", std::move(base));
    sink.Picture("map_over", std::move(over));
    sink.Picture("map_on", std::move(on));

    UDIB hit;
    MakeCodes(hit, 800, 600);
    // The code is the place's index, so 0 is a real place here, while in the button masks 0 means
    // outside. A pointer at 500, 150 falls in the second rectangle and reads 1.
    for (uint8_t i = 0; i < 3; ++i) FillCodes(hit, kPlaces[i].x, kPlaces[i].y, kPlaces[i].w, kPlaces[i].h, i);
    sink.Codes("map_hit", hit);

    DemoLayer frame;
    // The layer is as large as the screen, though only its top 60 rows are painted, so it can be
    // placed at the same origin as the map.
    Painter::Make(frame.image, 800, 600);
    Painter f(frame.image);
    f.Rect(0, 0, 800, 60, Argb(180, 30, 40, 70));
    f.Text(400, 14, u"町の地図 ― 行き先を選んでください", 26, Rgb(0xFFF4E0), 1);
    sink.Picture("map_frame", std::move(frame));

    // The place plates shown under the pointer: "plase%d" (from the
    // configuration) and "plase_%d" names the same pictures.
    for (int32_t i = 0; i < 3; ++i) {
        // The number is written without padding, giving plase0 to plase2 in the order of kPlaces.
        DemoLayer plate;
        Painter::Make(plate.image, 120, 36);
        Painter q(plate.image);
        q.RoundRect(0, 0, 120, 36, 12, Argb(230, 120, 40, 50));
        q.Text(60, 6, kPlaceNames[i], 22, Rgb(0xFFFFFF), 1);
        sink.Picture("plase" + std::to_string(i), std::move(plate));
    }
    // Character icons: two cells, the second lit.
    const struct {
        const char* name;
        const char16_t* label;
        uint32_t colour;
    } icons[] = {{"map_icon_haruka", u"春香", Rgb(0xE0708A)}, {"map_icon_minato", u"湊", Rgb(0x5A7AC8)}};
    for (const auto& c : icons) {
        DemoLayer icon;
        MakeCells(icon.image, 64, 64, 2, [&](Painter& q, int32_t cell, int32_t top) {
            // Only this outer disc depends on the cell. The coloured disc is 4 pixels smaller in
            // radius, so what changes is a ring around an otherwise equal icon.
            q.Ellipse(32, float(top) + 32, 31, 31, cell ? Rgb(0xFFF4C0) : Rgb(0xFFFFFF));
            q.Ellipse(32, float(top) + 32, 27, 27, c.colour);
            q.Text(32, top + 20, c.label, 22, Rgb(0xFFFFFF), 1);
        });
        icon.cells = 2;
        sink.Picture(c.name, std::move(icon));
    }
    DemoLayer next = Button(kNextTime.w, kNextTime.h, 4, u"次の機会に", 22);
    // The mask is read from the button's pixels, so it must be made before the next line moves the
    // image away.
    sink.Codes("map_next_hit", MaskCodes(next.image, kNextTime.h));
    sink.Picture("map_next", std::move(next));

    // The eight system buttons along the bottom (config/60-map.cfg places them).
    const std::pair<const char*, const char16_t*> system[] = {
        {"map_qsave", u"Ｑセーブ"}, {"map_qload", u"Ｑロード"}, {"map_save", u"セーブ"},    {"map_load", u"ロード"},
        {"map_config", u"設定"},     {"map_item", u"ステータス"}, {"map_log", u"ログ"}, {"map_dress", u"着せ替え"}};
    for (const auto& [name, label] : system) {
        DemoLayer b = Button(70, 26, 4, label, 12);
        // The mask again comes before the move. The height of 26 must equal the one given to
        // Button, or the mask would take in rows of the second cell or miss part of the first.
        sink.Codes(std::string(name) + "_hit", MaskCodes(b.image, 26));
        sink.Picture(name, std::move(b));
    }
}

// ---- The custom map: two buttons over the evening road ----

void CustomMap(DemoArtSink& sink)
{
    const struct {
        const char* name;
        const char16_t* label;
    } buttons[] = {{"cm_park", u"公園に寄る"}, {"cm_station", u"駅まで送る"}};
    for (const auto& b : buttons) {
        DemoLayer button = Button(240, 60, 2, b.label, 26);
        // Unlike the town map's buttons, these get their mask as a layer, sent through Picture
        // rather than Codes. It too is taken from the button before the move.
        DemoLayer hit = HitMaskOf(button.image, 60);
        sink.Picture(b.name, std::move(button));
        sink.Picture(std::string(b.name) + "_hit", std::move(hit));
    }
}

// ---- The museum ----

constexpr Area kTabs[] = {{40, 70, 160, 44}, {220, 70, 160, 44}, {400, 70, 160, 44}};
constexpr Area kReturn = {600, 536, 180, 48};
constexpr Area kTracks[] = {{120, 160, 420, 50}, {120, 230, 420, 50}};
constexpr Area kPlay = {120, 320, 130, 48}, kStop = {270, 320, 130, 48};
// The size is that of the pictures made by Thumbnail; changing one without the other would make
// the clickable area differ from what is drawn.
constexpr Area kThumbs[] = {{120, 170, 160, 120}, {320, 170, 160, 120}};

// Adds the codes shared by the museum's pages: 107 to 109 for the tabs and 125 for the return
// button. They stay clear of the page codes 0, 1, 64 and 65, and the rectangles don't overlap
// those of the pages, so the order of filling doesn't matter.
void Tabs(UDIB& hit)
{
    for (uint8_t i = 0; i < 3; ++i) FillCodes(hit, kTabs[i].x, kTabs[i].y, kTabs[i].w, kTabs[i].h, uint8_t(107 + i));
    FillCodes(hit, kReturn.x, kReturn.y, kReturn.w, kReturn.h, 125);
}

void PageBase(DemoArtSink& sink, const char* name, const std::u16string& heading)
{
    DemoLayer l;
    Painter::Make(l.image, 800, 600);
    Painter p(l.image);
    // The panel covers y 130 to 520, between the tabs, which end at 114, and the return button,
    // which starts at 536.
    p.RoundRect(40, 130, 720, 390, 18, Argb(150, 255, 250, 240));
    p.Text(60, 140, heading, 18, Rgb(0x4A3040));
    sink.Picture(name, std::move(l));
}

// A thumbnail picture of an event or a scene (160 x 120).
void Thumbnail(DemoArtSink& sink, const std::string& name, uint32_t top, uint32_t bottom, const std::u16string& label)
{
    DemoLayer l;
    Painter::Make(l.image, 160, 120, 0xFF000000u);
    Painter p(l.image);
    p.VerticalGradient(0, 0, 160, 120, top, bottom);
    p.Text(80, 84, label, 16, Rgb(0xFFFFFF), 1, Argb(200, 40, 30, 40));
    l.blend = 0;
    sink.Picture(name, std::move(l));
}

// The gallery's event pictures, full screen.
void EventPicture(DemoArtSink& sink, const char* name, uint32_t top, uint32_t bottom, uint32_t figure,
                  const std::u16string& caption)
{
    DemoLayer l;
    Painter::Make(l.image, 800, 600, 0xFF000000u);
    Painter p(l.image);
    p.VerticalGradient(0, 0, 800, 600, top, bottom);
    // The centre lies 100 pixels below the picture, so only the top of the ellipse shows, as a
    // hill rising to y 480.
    p.Ellipse(400, 700, 600, 220, Rgb(0x2E3A2E));
    p.Ellipse(400, 300, 70, 80, figure);
    // The body starts at y 360 while the head reaches down to 380; the overlap joins them without
    // a gap. Its lower end runs 20 pixels past the picture.
    p.RoundRect(300, 360, 200, 260, 60, figure);
    p.Text(400, 60, caption, 30, Rgb(0xFFFFFF), 1, Argb(200, 40, 30, 40));
    l.blend = 0;
    sink.Picture(name, std::move(l));
}

void Museum(DemoArtSink& sink)
{
    DemoLayer base;
    Painter::Make(base.image, 800, 600, 0xFF000000u);
    Painter p(base.image);
    p.VerticalGradient(0, 0, 800, 600, Rgb(0x3B2A4E), Rgb(0xC98A8E));
    p.Text(400, 14, u"おまけ ― ミュージアム", 32, Rgb(0xFFF4E0), 1, Argb(200, 60, 30, 50));
    base.blend = 0;
    sink.Picture("mu_base", std::move(base));

    const char16_t* tabs[] = {u"音楽鑑賞", u"ＣＧ鑑賞", u"シーン回想"};
    // The tabs have all four looks, the return button only normal and hovered. Sizes come from the
    // same tables that Tabs uses, so picture and hit area stay equal.
    for (int32_t i = 0; i < 3; ++i) sink.Picture("mu_tab" + std::to_string(i), Button(kTabs[i].w, kTabs[i].h, 4, tabs[i]));
    sink.Picture("mu_return", Button(kReturn.w, kReturn.h, 2, u"タイトルへ"));

    // The music page: two tracks (normal, hovered, playing), play and stop.
    PageBase(sink, "mu_bgm_page", u"曲を選んでください");
    sink.Picture("mu_track01", Button(kTracks[0].w, kTracks[0].h, 3, u"１．ひだまりの約束"));
    sink.Picture("mu_track02", Button(kTracks[1].w, kTracks[1].h, 3, u"２．放課後の教室"));
    sink.Picture("mu_play", Button(kPlay.w, kPlay.h, 3, u"再生"));
    sink.Picture("mu_stop", Button(kStop.w, kStop.h, 2, u"停止"));
    UDIB hit;
    MakeCodes(hit, 800, 600);
    Tabs(hit);
    // Tracks take their index as the code; play and stop take 64 and 65, leaving a gap for more
    // tracks. A pointer at 130, 240 is in the second track and reads 1.
    for (uint8_t i = 0; i < 2; ++i) FillCodes(hit, kTracks[i].x, kTracks[i].y, kTracks[i].w, kTracks[i].h, i);
    FillCodes(hit, kPlay.x, kPlay.y, kPlay.w, kPlay.h, 64);
    FillCodes(hit, kStop.x, kStop.y, kStop.w, kStop.h, 65);
    sink.Codes("mu_bgm_hit", hit);

    // The CG and scene pages: thumbnail slots.
    PageBase(sink, "mu_cg_page", u"ＣＧをクリックすると大きく表示します");
    PageBase(sink, "mu_scene_page", u"シーンをクリックすると回想します");
    // Both pages use the same slot layout, so the two tables are equal and differ only in name.
    // Slot codes are 0 and 1, reusing the track codes, so a code has meaning only together with
    // its page.
    for (const char* name : {"mu_cg_hit", "mu_scene_hit"}) {
        UDIB codes;
        MakeCodes(codes, 800, 600);
        Tabs(codes);
        for (uint8_t i = 0; i < 2; ++i) FillCodes(codes, kThumbs[i].x, kThumbs[i].y, kThumbs[i].w, kThumbs[i].h, i);
        sink.Codes(name, codes);
    }
    DemoLayer frame;
    // 168 x 128 is the thumbnail size plus 4 pixels on each side, which remain visible as a border
    // when the thumbnail is centred on it.
    Painter::Make(frame.image, 168, 128);
    Painter(frame.image).RoundRect(0, 0, 168, 128, 8, Argb(230, 255, 255, 255));
    sink.Picture("mu_thumb_base", std::move(frame));
    DemoLayer loading;
    MakeCells(loading.image, 160, 120, 2, [](Painter& q, int32_t cell, int32_t top) {
        q.Rect(0, top, 160, 120, Argb(200, 40, 40, 60));
        // The two cells differ only in the trailing dots, so switching between them makes the text
        // appear to move.
        q.Text(80, top + 50, cell ? u"読み込み中…" : u"読み込み中", 16, Rgb(0xFFFFFF), 1);
    });
    loading.cells = 2;
    sink.Picture("mu_loading", std::move(loading));
    // Gradient and caption repeat those of ev01 below, so the thumbnail previews that picture;
    // change them together.
    Thumbnail(sink, "mu_cg0_0", Rgb(0x1B2250), Rgb(0xF3B27A), u"夕焼けの約束");
    Thumbnail(sink, "mu_scene0_0", Rgb(0xF4F0E6), Rgb(0xB85C4A), u"放課後の教室");
    Thumbnail(sink, "mu_scene0_1", Rgb(0x26324A), Rgb(0x5E8F4E), u"帰り道の寄り道");
    EventPicture(sink, "ev01", Rgb(0x1B2250), Rgb(0xF3B27A), Rgb(0xE0708A), u"夕焼けの約束");
    EventPicture(sink, "ev02", Rgb(0x0B1030), Rgb(0x3A4A80), Rgb(0x5A7AC8), u"星空の下で");

    // The CG viewer's panel and its exit button (cells 1 normal, 2 under the pointer).
    DemoLayer panel;
    Painter::Make(panel.image, 200, 60);
    Painter(panel.image).RoundRect(0, 0, 200, 60, 14, Argb(200, 24, 32, 72));
    sink.Picture("cgv_panel", std::move(panel));
    sink.Picture("cgv_exit", Button(120, 40, 3, u"戻る"));

    // The route choice of a scene with two routes.
    DemoLayer header, body, footer;
    Painter::Make(header.image, 360, 40);
    // The shape is 60 high on an image of 40, so its rounded lower corners are cut off and the
    // straight edge meets the body.
    Painter(header.image).RoundRect(0, 0, 360, 60, 14, Argb(230, 24, 32, 72));
    Painter(header.image).Text(180, 8, u"どちらを回想しますか", 20, Rgb(0xFFF4E0), 1);
    Painter::Make(body.image, 360, 44);
    // The body is a plain full-width strip in the same colour, so copies can be stacked, one per
    // route. Two routes would make 40 + 2 * 44 + 20 = 148 pixels in total.
    Painter(body.image).Rect(0, 0, 360, 44, Argb(230, 24, 32, 72));
    Painter(body.image).RoundRect(16, 4, 328, 36, 10, Argb(200, 70, 90, 160));
    Painter::Make(footer.image, 360, 20);
    // The mirror of the header: starting at -20 puts the upper corners outside the image and
    // leaves only the lower ones rounded.
    Painter(footer.image).RoundRect(0, -20, 360, 40, 14, Argb(230, 24, 32, 72));
    sink.Picture("rs_header", std::move(header));
    sink.Picture("rs_body", std::move(body));
    sink.Picture("rs_footer", std::move(footer));
    sink.Picture("rs_close", Button(40, 30, 2, u"×", 18));
}

// The three groups share no state and none reads what another made. Their picture names have to
// stay distinct, since all go to one sink.
void Modes(DemoArtSink& sink)
{
    Map(sink);
    CustomMap(sink);
    Museum(sink);
}

} // namespace

// Modes has internal linkage, so this registration under the name "modes" is what makes it
// reachable from outside.
VKXX_DEMO_ART("modes", Modes);
