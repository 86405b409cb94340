// The demo's scene pictures: three backgrounds, two characters' bust-ups
// (two dresses, two expressions, blinking eyes) with their whole-body pictures
// for the dress-up screen, a cut-in and falling petals.
#include <cmath>
#include <cstdint>

#include "tools/DemoArt.h"

namespace {

using namespace demo;

// Backgrounds are larger than the 800 x 600 screen, placed at (-80, -60), so
// that the camera can move over them.
constexpr int32_t kBgW = 960, kBgH = 720;

// A small fixed sequence for stars and leaves: the same picture every build.
struct Sequence {
    // The seed, then the running value. The unsigned product wraps at 32 bits, which is well
    // defined and part of the generator.
    uint32_t state;
    float Next(float lo, float hi)
    {
        // The state advances before it is used. Bits 8 to 23 are taken because the lowest bits of
        // such a generator repeat quickly. Dividing by 65535 lets both lo and hi occur. Seed 7
        // gives state 3429651764, then 27733 of 65535, so Next(60, 130) returns about 89.6.
        state = state * 1103515245u + 12345u;
        return lo + (hi - lo) * float((state >> 8) & 0xFFFF) / 65535.0f;
    }
};

// Gives the painters a common opaque canvas, so a spot they leave out would be black, not
// transparent. The argument is a plain function pointer, so a painter can't carry state of its
// own.
DemoLayer Background(void (*paint)(Painter&))
{
    DemoLayer l;
    Painter::Make(l.image, kBgW, kBgH, 0xFF000000u);
    Painter p(l.image);
    paint(p);
    l.blend = 0;
    return l;
}

// Offsets and radii all scale with s, so the shape stays the same at each size; x, y is the centre
// of the largest puff. The white is slightly see-through, so overlapping puffs look denser.
void Cloud(Painter& p, float x, float y, float s)
{
    const uint32_t c = Argb(230, 255, 255, 255);
    p.Ellipse(x, y, 60 * s, 22 * s, c);
    p.Ellipse(x - 40 * s, y + 6 * s, 40 * s, 16 * s, c);
    p.Ellipse(x + 45 * s, y + 4 * s, 44 * s, 18 * s, c);
    p.Ellipse(x + 5 * s, y - 14 * s, 36 * s, 20 * s, c);
}

// Daytime classroom: windows on the left, the blackboard on the right, desks.
void Classroom(Painter& p)
{
    p.VerticalGradient(0, 0, kBgW, 560, Rgb(0xF3EBD9), Rgb(0xE2D5BA));
    p.Rect(0, 540, kBgW, 20, Rgb(0xB89C74));
    p.VerticalGradient(0, 560, kBgW, kBgH - 560, Rgb(0xA77B4F), Rgb(0x7A5534));
    for (int32_t i = 0; i < 12; ++i) p.Rect(i * 80, 560, 2, kBgH - 560, Argb(60, 60, 30, 10));
    // Each window is painted from back to front: a frame 8 pixels larger on every side, the glass,
    // then the bars. At a step of 150 the frames are 136 wide, which leaves 14 pixels of wall
    // between them.
    for (int32_t w = 0; w < 3; ++w) {
        const int32_t x = 40 + w * 150, y = 110;
        p.Rect(x - 8, y - 8, 136, 316, Rgb(0xD8D8D8));
        p.VerticalGradient(x, y, 120, 300, Rgb(0x6FB7F0), Rgb(0xCDE9FB));
        p.Rect(x + 58, y, 4, 300, Rgb(0xD8D8D8));
        p.Rect(x, y + 148, 120, 4, Rgb(0xD8D8D8));
    }
    Cloud(p, 110, 170, 0.8f);
    Cloud(p, 380, 230, 0.6f);
    p.Rect(540, 120, 380, 220, Rgb(0x8B6B3E));
    p.Rect(550, 130, 360, 200, Rgb(0x2F5A3C));
    p.Text(580, 160, u"今日の日直", 28, Argb(220, 250, 250, 240));
    p.Text(580, 210, u"春香・湊", 28, Argb(220, 250, 250, 240));
    p.Line(800, 280, 880, 270, 3, Argb(180, 255, 255, 255));
    p.Rect(550, 330, 360, 10, Rgb(0x7A5C35));
    // The back row comes first so that the front row covers it. The front desks are 30 wider, 40
    // further right and 110 lower, which gives depth; the last one spans 790 to 990 and is cut by
    // the right edge at 960.
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t d = 0; d < 4; ++d) {
            const float x = 60.0f + float(d) * 230.0f + float(row) * 40.0f, y = 520.0f + float(row) * 110.0f;
            const float w = 170.0f + float(row) * 30.0f;
            p.RoundRect(x, y, w, 26, 4, Rgb(0xC9A26B));
            p.Rect(int32_t(x + 10), int32_t(y + 26), 8, 70, Rgb(0x6B6B6B));
            p.Rect(int32_t(x + w - 18), int32_t(y + 26), 8, 70, Rgb(0x6B6B6B));
        }
}

// Evening road home: sunset sky, house silhouettes, the road, poles and wires.
void EveningRoad(Painter& p)
{
    p.VerticalGradient(0, 0, kBgW, 460, Rgb(0x3B2A5C), Rgb(0xF59A4A));
    p.Ellipse(640, 400, 70, 70, Argb(120, 255, 220, 150));
    p.Ellipse(640, 400, 46, 46, Rgb(0xFFD27A));
    // The fixed seed decides the skyline. Each house draws its height first and its width second,
    // so swapping or adding draws changes all the houses after it.
    Sequence s{7};
    for (int32_t i = 0; i < 14; ++i) {
        // A step of 72 with widths of 50 to 70 leaves at least 2 pixels between walls. The first
        // house starts at -10 and the last at 926, so the row reaches past both edges.
        const float x = float(i) * 72.0f - 10.0f, h = s.Next(60, 130), w = s.Next(50, 70);
        const uint32_t c = Rgb(0x2A1E33);
        p.Rect(int32_t(x), int32_t(460 - h), int32_t(w), int32_t(h), c);
        p.Triangle(x - 6, 460 - h, x + w + 6, 460 - h, x + w / 2, 460 - h - 30, c);
        // Every third house, starting with the first, has a lit window. It sits 30 pixels below
        // the top of the wall, so even the lowest house, 60 high, has it above the horizon at 460.
        if (i % 3 == 0) p.Rect(int32_t(x + 14), int32_t(470 - h + 20), 12, 12, Rgb(0xFFD98A));
    }
    // The ground comes after the sun and houses and covers whatever reaches below the horizon,
    // such as the lower rim of the sun's glow.
    p.Rect(0, 460, kBgW, kBgH - 460, Rgb(0x5B4B55));
    // Two triangles form the road, 300 wide at the horizon and 960 at the bottom edge. They share
    // the diagonal from 330, 460 to 960, 720, and the opaque colour keeps that seam from showing.
    p.Triangle(330, 460, 630, 460, 960, 720, Rgb(0x6E6470));
    p.Triangle(330, 460, 0, 720, 960, 720, Rgb(0x6E6470));
    for (int32_t i = 0; i < 6; ++i) {
        // t runs from 0 at the horizon to 5/6 near the viewer and drives position and size
        // together. The first mark is 4 x 10 at y 470, the last 14 x 30 at y 670.
        const float t = float(i) / 6.0f;
        p.Rect(int32_t(478 - t * 10), int32_t(470 + t * 240), int32_t(4 + t * 12), int32_t(10 + t * 24), Rgb(0xE8E0C8));
    }
    for (int32_t i = 0; i < 3; ++i) {
        const float x = 90.0f + float(i) * 360.0f;
        p.Rect(int32_t(x), 120, 14, 400, Rgb(0x24182A));
        p.Rect(int32_t(x - 30), 150, 74, 8, Rgb(0x24182A));
        // Each wire runs from the right end of one crossbar to the left end of the next: 130 to
        // 420 for the first, where the second pole's bar begins at 450 - 30. The last pole has no
        // neighbour, hence the test.
        if (i < 2) p.Line(x + 40, 155, x + 330, 165, 2, Argb(200, 36, 24, 42));
    }
}

// Night park: stars, the moon, trees, a lamp with its glow and a bench.
void NightPark(Painter& p)
{
    p.VerticalGradient(0, 0, kBgW, 500, Rgb(0x0B1030), Rgb(0x2C3A6B));
    // One sequence serves stars and trees. Each of the 90 stars takes four draws, so the trees
    // start at draw 361; changing the number of stars moves the trees as well.
    Sequence s{42};
    for (int32_t i = 0; i < 90; ++i) {
        const float x = s.Next(0, kBgW), y = s.Next(0, 420), r = s.Next(0.8f, 2.2f);
        p.Ellipse(x, y, r, r, Argb(uint32_t(s.Next(120, 255)), 255, 255, 230));
    }
    p.Ellipse(760, 130, 60, 60, Argb(60, 255, 250, 210));
    p.Ellipse(760, 130, 42, 42, Rgb(0xFFF6D8));
    // An opaque dark disc, shifted right and up, covers most of the moon and leaves a crescent on
    // its lower left. It must come after the moon.
    p.Ellipse(776, 120, 34, 38, Rgb(0x1A2148));
    p.VerticalGradient(0, 500, kBgW, kBgH - 500, Rgb(0x1C3324), Rgb(0x0E1B12));
    for (int32_t i = 0; i < 7; ++i) {
        const float x = 40.0f + float(i) * 150.0f + s.Next(-20, 20), y = 420.0f + s.Next(-30, 20);
        p.Rect(int32_t(x - 8), int32_t(y), 16, 110, Rgb(0x2B1E14));
        p.Ellipse(x, y - 20, 80, 70, Rgb(0x14301E));
        p.Ellipse(x - 30, y + 10, 50, 40, Rgb(0x183823));
        p.Ellipse(x + 34, y + 4, 52, 42, Rgb(0x12291A));
    }
    p.Rect(596, 300, 10, 300, Rgb(0x3A3F48));
    // Two faint discs, the smaller one stronger, make the light fade outwards. They come after the
    // post, so they tint its top, and before the lamp, which stays bright.
    p.Ellipse(601, 296, 90, 90, Argb(50, 255, 240, 170));
    p.Ellipse(601, 296, 36, 36, Argb(110, 255, 240, 170));
    p.RoundRect(588, 282, 26, 26, 6, Rgb(0xFFF2B8));
    p.RoundRect(340, 560, 220, 16, 4, Rgb(0x7A4E2B));
    p.RoundRect(340, 530, 220, 14, 4, Rgb(0x7A4E2B));
    p.Rect(352, 576, 10, 40, Rgb(0x3A3F48));
    p.Rect(538, 576, 10, 40, Rgb(0x3A3F48));
}

// ---------------------------------------------------------------- bust-ups

constexpr int32_t kBuW = 360, kBuH = 540;
// The anchor for Body, Face and the eye strip. These are painted into separate layers and line up
// only because they share this point and the canvas size.
constexpr float kHeadX = 180, kHeadY = 175;

// number goes into the picture names. clothes and trim are indexed by dress, 0 or 1. longHair
// chooses more than the hair: it also selects the outfit in Body and the blush in Face.
struct Character {
    const char* number;   // "01", "02"
    bool longHair;
    uint32_t hair, hairShade, iris;
    uint32_t clothes[2], trim[2];
};

constexpr Character kHaruka{"01", true, Rgb(0x7A4A2A), Rgb(0x5A331C), Rgb(0x8A5A2E),
                            {Rgb(0x24345E), Rgb(0xF2A7B8)}, {Rgb(0xFFFFFF), Rgb(0xFFF3F6)}};
constexpr Character kMinato{"02", false, Rgb(0x2A2A34), Rgb(0x16161E), Rgb(0x3A5A8A),
                            {Rgb(0x1E1E26), Rgb(0x5E8A4E)}, {Rgb(0xD9B44A), Rgb(0xE8F0E0)}};
// Written as full ARGB values with alpha FF, so later shapes cover earlier ones completely.
constexpr uint32_t kSkin = 0xFFFBE3D2, kSkinShade = 0xFFEEC9B4, kLine = 0xFF4A2E22;

// Paints from back to front: rear hair, neck, clothes, ears, head, front hair. Eyes, brows and
// mouth are left out, because Face and Eyes supply them as layers that can change without
// repainting the body.
void Body(Painter& p, const Character& c, int32_t dress)
{
    if (c.longHair) {
        p.RoundRect(kHeadX - 118, kHeadY - 40, 236, 330, 90, c.hairShade);
    }
    p.Rect(int32_t(kHeadX - 30), int32_t(kHeadY + 80), 60, 70, kSkinShade);
    // Shoulders and chest.
    const uint32_t cloth = c.clothes[dress], trim = c.trim[dress];
    // The torso spans y 305 to 625 on a canvas of 540, so its lower rounded corners, which begin
    // at 555, never show and the figure seems to continue below.
    p.RoundRect(kHeadX - 160, kHeadY + 130, 320, 320, 70, cloth);
    // dress and longHair together choose one of four outfits: these two branches are dress 0, the
    // next two dress 1.
    if (dress == 0 && c.longHair) {
        p.Triangle(kHeadX - 70, kHeadY + 128, kHeadX + 70, kHeadY + 128, kHeadX, kHeadY + 220, trim);
        // A smaller skin triangle inside the trim triangle leaves the trim visible as a collar
        // along both sides.
        p.Triangle(kHeadX - 44, kHeadY + 128, kHeadX + 44, kHeadY + 128, kHeadX, kHeadY + 190, kSkin);
        p.Triangle(kHeadX - 30, kHeadY + 205, kHeadX, kHeadY + 225, kHeadX - 34, kHeadY + 250, Rgb(0xD0303C));
        p.Triangle(kHeadX + 30, kHeadY + 205, kHeadX, kHeadY + 225, kHeadX + 34, kHeadY + 250, Rgb(0xD0303C));
        p.Ellipse(kHeadX, kHeadY + 222, 10, 9, Rgb(0xB02030));
    } else if (dress == 0) {
        p.Rect(int32_t(kHeadX - 40), int32_t(kHeadY + 128), 80, 22, cloth);
        p.Line(kHeadX - 40, kHeadY + 132, kHeadX + 40, kHeadY + 132, 4, Rgb(0x3A3A44));
        for (int32_t i = 0; i < 4; ++i) p.Ellipse(kHeadX, kHeadY + 175 + float(i) * 48, 7, 7, trim);
    } else if (c.longHair) {
        p.Triangle(kHeadX - 50, kHeadY + 128, kHeadX + 50, kHeadY + 128, kHeadX, kHeadY + 300, trim);
        p.Line(kHeadX - 50, kHeadY + 130, kHeadX - 4, kHeadY + 300, 5, Rgb(0xD98A9E));
        p.Line(kHeadX + 50, kHeadY + 130, kHeadX + 4, kHeadY + 300, 5, Rgb(0xD98A9E));
    } else {
        p.RoundRect(kHeadX - 75, kHeadY + 110, 150, 50, 25, Rgb(0x4E7A40));
        p.Line(kHeadX - 20, kHeadY + 160, kHeadX - 24, kHeadY + 230, 4, trim);
        p.Line(kHeadX + 20, kHeadY + 160, kHeadX + 24, kHeadY + 230, 4, trim);
        p.RoundRect(kHeadX - 60, kHeadY + 280, 120, 60, 10, Rgb(0x527E44));
    }
    // The head, ears and hair in front.
    p.Ellipse(kHeadX - 92, kHeadY + 10, 14, 22, kSkinShade);
    p.Ellipse(kHeadX + 92, kHeadY + 10, 14, 22, kSkinShade);
    p.Ellipse(kHeadX, kHeadY, 94, 108, kSkin);
    p.Ellipse(kHeadX, kHeadY - 68, 104, 56, c.hair);
    if (c.longHair) {
        p.Triangle(kHeadX - 100, kHeadY - 70, kHeadX - 60, kHeadY - 40, kHeadX - 96, kHeadY + 90, c.hair);
        p.Triangle(kHeadX + 100, kHeadY - 70, kHeadX + 60, kHeadY - 40, kHeadX + 96, kHeadY + 90, c.hair);
        // The fringe: triangles 44 wide at a step of 35 overlap by 9, so no skin shows between
        // their upper ends.
        for (int32_t i = 0; i < 5; ++i) {
            const float x = kHeadX - 70 + float(i) * 35;
            p.Triangle(x - 22, kHeadY - 30, x + 22, kHeadY - 30, x + 4, kHeadY - 2, c.hair);
        }
        p.Ellipse(kHeadX + 74, kHeadY - 88, 22, 14, Rgb(0xE0405A));
    } else {
        for (int32_t i = 0; i < 6; ++i) {
            const float x = kHeadX - 80 + float(i) * 32;
            p.Triangle(x - 20, kHeadY - 32, x + 22, kHeadY - 32, x + 10, kHeadY - 10, c.hair);
        }
        p.Triangle(kHeadX - 104, kHeadY - 60, kHeadX - 80, kHeadY - 60, kHeadX - 96, kHeadY + 30, c.hair);
        p.Triangle(kHeadX + 104, kHeadY - 60, kHeadX + 80, kHeadY - 60, kHeadX + 96, kHeadY + 30, c.hair);
    }
    p.Line(kHeadX - 4, kHeadY + 38, kHeadX - 1, kHeadY + 42, 3, kSkinShade);
}

// Expression 1 smiles; expression 2 is surprised.
void Face(Painter& p, int32_t expression, bool girl)
{
    const float browY = expression == 1 ? kHeadY - 30 : kHeadY - 40;
    p.Line(kHeadX - 60, browY + 2, kHeadX - 24, browY - 2, 4, kLine);
    p.Line(kHeadX + 24, browY - 2, kHeadX + 60, browY + 2, 4, kLine);
    if (expression == 1) {
        // The smile is the part of one ellipse that lies outside a second, placed slightly higher.
        // On the centre line the first reaches down to y 241 and the second to 235, so 6 pixels
        // are filled; towards the ends the shape rises. The box given to Shape must enclose the
        // whole curve.
        p.Shape(kHeadX - 22, kHeadY + 50, kHeadX + 22, kHeadY + 70,
                [](float x, float y) {
                    const float dx = (x - kHeadX) / 20.0f, dy = (y - (kHeadY + 54)) / 12.0f;
                    const float dx2 = (x - kHeadX) / 20.0f, dy2 = (y - (kHeadY + 50)) / 10.0f;
                    return dx * dx + dy * dy <= 1.0f && !(dx2 * dx2 + dy2 * dy2 <= 1.0f) && y > kHeadY + 50;
                },
                kLine);
    } else {
        p.Ellipse(kHeadX, kHeadY + 62, 10, 13, Rgb(0xA0403C));
    }
    if (girl) {
        p.Ellipse(kHeadX - 58, kHeadY + 36, 18, 9, Argb(90, 255, 120, 130));
        p.Ellipse(kHeadX + 58, kHeadY + 36, 18, 9, Argb(90, 255, 120, 130));
    }
}

// The blink strip: open, half shut, shut, half shut, each 180 x 40.
constexpr int32_t kEyeW = 180, kEyeH = 40, kEyeX = int32_t(kHeadX) - kEyeW / 2, kEyeY = int32_t(kHeadY) - 22;

void Eyes(Painter& p, int32_t cell, int32_t top, uint32_t iris)
{
    for (int32_t side = -1; side <= 1; side += 2) {
        // The eyes sit 42 pixels either side of the cell's middle, at 48 and 132, which become 138
        // and 222 on the canvas.
        const float cx = float(kEyeW) / 2 + float(side) * 42, cy = float(top) + 20;
        // Cells 1 and 3 are the same picture, so playing the four cells in a loop closes and
        // reopens the eyes evenly.
        const float open = cell == 0 ? 1.0f : cell == 2 ? 0.0f : 0.45f;
        if (open > 0) {
            // Heights shrink with open while the centre sinks by up to 6 pixels, so the eye closes
            // towards its lower lid.
            p.Ellipse(cx, cy + (1 - open) * 6, 19, 15 * open, Rgb(0xFFFFFF));
            p.Ellipse(cx, cy + 1 + (1 - open) * 6, 12, 14 * open, iris);
            p.Ellipse(cx, cy + 2 + (1 - open) * 6, 6, 7 * open, Rgb(0x20140E));
            // The highlight belongs to the fully open eye only; at 0.45 it would lie outside the
            // narrowed eye.
            if (open > 0.9f) p.Ellipse(cx - 4, cy - 4, 4, 4, Rgb(0xFFFFFF));
            // The lid line moves down with the lid: 13 above the centre when open, about 1.5 above
            // when half shut, and 6 below in the shut cell.
            p.Line(cx - 21, cy - 13 * open + (1 - open) * 8, cx + 21, cy - 13 * open + (1 - open) * 8, 4, kLine);
        } else {
            p.Line(cx - 19, cy + 6, cx + 19, cy + 6, 4, kLine);
        }
    }
}

void Bustups(DemoArtSink& sink)
{
    for (const Character* c : {&kHaruka, &kMinato})
        for (int32_t dress = 0; dress < 2; ++dress) {
            // Body: "st" + character + 'u' (size follows the view) + variant 0 +
            // dress number + expression set 1 + variant letter 'a'.
            const std::string body = std::string("st") + c->number + "u00" + char('0' + dress) + "1a";
            // Paints a new body at each call, because every layer is moved into its receiver and
            // the body is needed twice per dress.
            const auto bodyLayer = [&] {
                DemoLayer b;
                Painter::Make(b.image, kBuW, kBuH);
                Painter bp(b.image);
                Body(bp, *c, dress);
                return b;
            };
            // The face and the blink strip of an expression.
            const auto faceLayers = [&](int32_t expression) {
                DemoLayer face, strip;
                Painter::Make(face.image, kBuW, kBuH);
                Painter fp(face.image);
                Face(fp, expression, c->longHair);
                MakeCells(strip.image, kEyeW, kEyeH, 4,
                          [&](Painter& sp, int32_t cell, int32_t top) { Eyes(sp, cell, top, c->iris); });
                strip.cells = 4;
                // The offset is relative to the bust canvas; without it the strip would land in
                // the canvas corner instead of on the head.
                strip.x = kEyeX;
                strip.y = kEyeY;
                // Order is stacking order, with the eyes above the face. The layers are pushed one
                // by one because a braced list would copy the images instead of moving them.
                std::vector<DemoLayer> layers;
                layers.push_back(std::move(face));
                layers.push_back(std::move(strip));
                return layers;
            };
            sink.Picture(body, bodyLayer());
            for (int32_t expression = 1; expression <= 2; ++expression)
                sink.Composition(body + "e" + char('0' + expression), kBuW, kBuH, faceLayers(expression));
            // The dress-up screen's whole-body picture "co" + character + level
            // + "01" + pose 1 of wear item 1, whose level 0 is dress 01 and
            // level 1 the other dress (as the bust-ups of dress 01 show them).
            std::vector<DemoLayer> whole;
            whole.push_back(bodyLayer());
            // The body is already in the list, so face and eyes land above it. The temporary
            // vector lives until the loop ends, which makes moving its elements out valid.
            for (DemoLayer& l : faceLayers(1)) whole.push_back(std::move(l));
            // The level is the dress number reversed: for Haruka, dress 0 gives co011011 and dress
            // 1 gives co010011.
            sink.Composition(std::string("co") + c->number + char('0' + (1 - dress)) + "011", kBuW, kBuH,
                             std::move(whole));
        }
}

// A cut-in band across the screen with a close-up of surprised eyes.
void Cutin(DemoArtSink& sink)
{
    DemoLayer l;
    Painter::Make(l.image, 800, 180);
    Painter p(l.image);
    p.VerticalGradient(0, 10, 800, 160, Argb(230, 250, 240, 245), Argb(230, 245, 200, 210));
    p.Rect(0, 0, 800, 10, Rgb(0xE0405A));
    p.Rect(0, 170, 800, 10, Rgb(0xE0405A));
    // The streaks lean 120 pixels to the left on their way down, so they continue beyond the right
    // edge: the last goes from 920 at the top to 800 at the bottom and closes the corner.
    for (int32_t i = 0; i < 24; ++i) p.Line(float(i) * 40, 10, float(i) * 40 - 120, 170, 2, Argb(60, 255, 255, 255));
    // The face spans y -60 to 240 on a band 180 high, so chin and forehead are cut off, which
    // gives the close-up. It also covers the red edges where it crosses them.
    p.Ellipse(260, 90, 200, 150, kSkin);
    for (int32_t side = -1; side <= 1; side += 2) {
        const float cx = 260.0f + float(side) * 90.0f;
        p.Ellipse(cx, 95, 50, 40, Rgb(0xFFFFFF));
        p.Ellipse(cx, 98, 30, 36, kHaruka.iris);
        p.Ellipse(cx, 100, 14, 18, Rgb(0x20140E));
        p.Ellipse(cx - 10, 84, 9, 9, Rgb(0xFFFFFF));
        p.Line(cx - 54, 58, cx + 54, 58, 7, kLine);
    }
    p.Text(610, 56, u"えっ！？", 64, Rgb(0xE0405A), 1, Rgb(0xFFFFFF));
    sink.Picture("cutin01", std::move(l));
}

// One petal; the other petals are links to it, each with its own action file.
void Petals(DemoArtSink& sink)
{
    DemoLayer l;
    Painter::Make(l.image, 28, 28);
    Painter p(l.image);
    p.Ellipse(14, 14, 12, 8, Rgb(0xF7B6C8));
    p.Ellipse(11, 12, 6, 4, Rgb(0xFCDDE6));
    sink.Picture("petal", std::move(l));
    // A link carries a name and no pixels of its own, so a change to the petal's picture applies
    // to all three.
    sink.Link("petal2", "petal");
    sink.Link("petal3", "petal");
}

// The bg pictures are numbered in the order classroom, evening road, night park; the numbers are
// fixed here and not derived from the painters.
void Scene(DemoArtSink& sink)
{
    sink.Picture("bg01", Background(Classroom));
    sink.Picture("bg02", Background(EveningRoad));
    sink.Picture("bg03", Background(NightPark));
    Bustups(sink);
    Cutin(sink);
    Petals(sink);
}

} // namespace

// Scene is local to this file, so this line is its only way out, under the name "scene".
VKXX_DEMO_ART("scene", Scene);
