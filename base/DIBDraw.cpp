// UDIB::Draw and its pipeline: offset, sub-images, source cut, rotation
// raster, clip, nearest scaling about the clipped centre, and the blend modes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/DIB.h"
#include "base/DIBBlend.h"
#include "base/DIBInternal.h"

namespace {

// Largest scratch picture a rotated or scaled draw may build.
constexpr uint64_t kMaxScratchBytes = 0x7FFFFF00u;

// A source region: pixels in memory order (row 0 the bottom of the picture),
// a stride in pixels, the full picture height, and the region's position and
// size in picture coordinates.
struct SourceView {
    const uint32_t* base = nullptr;
    int32_t stride = 0;
    int32_t fullHeight = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    // Memory row (counted from the bottom) of the region's bottom row.
    int32_t BottomRow() const { return fullHeight - y - h; }
    const uint32_t* MemoryRow(int32_t i) const { return base + size_t(BottomRow() + i) * size_t(stride) + x; }
};

// The quad's facing product: (B.y - A.y)(D.x - A.x) - (D.y - A.y)(B.x - A.x).
float FacingOf(const DIBVertex* q)
{
    return (q[1].y - q[0].y) * (q[3].x - q[0].x) - (q[3].y - q[0].y) * (q[1].x - q[0].x);
}

// Extent of the quad in whole pixels; false when it cannot be held. The
// bounds must also stay where steps of 1.0 are exact, or the raster's walks
// would never end.
bool QuadExtent(const UDIB& s, int32_t& tw, int32_t& th)
{
    constexpr float kLimit = 4194304.0f; // 2^22
    for (float v : {s.minX, s.minY, s.maxX, s.maxY})
        if (!(v > -kLimit && v < kLimit)) return false;
    const float ex = s.maxX - s.minX, ey = s.maxY - s.minY;
    if (!(ex >= 0.0f && ey >= 0.0f)) return false;
    tw = int32_t(ex);
    th = int32_t(ey);
    return true;
}

// ceil of a value known to lie within the int range, without a library call.
inline int32_t CeilToInt(float v)
{
    const int32_t t = int32_t(v);
    return t + (float(t) < v ? 1 : 0);
}

// The part of the quad's tw x th raster that a draw can show: columns
// [col0, col1) and memory rows [row0, row1) (rows count from the bottom).
struct RasterWindow {
    int32_t col0 = 0, col1 = 0, row0 = 0, row1 = 0;
    int32_t Width() const { return col1 - col0; }
    int32_t Height() const { return row1 - row0; }
};

// Rasterises the source's quad into a cleared scratch that holds only the
// window (stride: its width); rows of the quad, the texture and the scratch
// all count from the bottom. Each row and column of the window gets exactly
// what a raster of the whole quad would put there: every coordinate stays
// below 2^22, so minY + j and left + k are exact and can be started anywhere.
void RasteriseQuad(const UDIB& s, const SourceView& tex, uint32_t* out, const RasterWindow& win)
{
    const DIBVertex* q = s.quad;
    if (FacingOf(q) == 0.0f) return;
    const float w = float(tex.w), h = float(tex.h);
    const size_t stride = size_t(win.Width());
    for (int32_t row = win.row0; row < win.row1; ++row) {
        const float y = s.minY + float(row);
        if (!(y <= s.maxY)) break;
        float left = s.maxX, right = s.minX;
        float uL = 0, vL = 0, uR = 0, vR = 0;
        for (int e = 0; e < 4; ++e) {
            const DIBVertex& p0 = q[e];
            const DIBVertex& p1 = q[(e + 1) & 3];
            const float dy = p1.y - p0.y;
            if (dy == 0.0f) continue;
            const float t = (y - p0.y) / dy;
            if (!(t >= 0.0f && t <= 1.0f)) continue;
            const float cx = p0.x + t * (p1.x - p0.x);
            const float cu = p0.u + t * (p1.u - p0.u);
            const float cv = p0.v + t * (p1.v - p0.v);
            if (cx <= left) {
                left = cx;
                uL = cu;
                vL = cv;
            }
            if (cx >= right) {
                right = cx;
                uR = cu;
                vR = cv;
            }
        }
        const float span = right - left;
        if (span == 0.0f) continue;
        uint32_t* dst = out + size_t(row - win.row0) * stride;
        // Start a little before the window's first column: the column of
        // left + k never decreases as k grows.
        const float skip = std::floor(float(win.col0) + s.minX - left) - 2.0f;
        for (float k = skip > 0.0f ? skip : 0.0f;; k += 1.0f) {
            const float x = left + k;
            if (!(x <= right)) break;
            const int32_t col = int32_t(x - s.minX);
            if (col >= win.col1) break;
            if (col < win.col0) continue;
            const float t = (x - left) / span;
            const float u = uL + t * (uR - uL);
            const float v = vL + t * (vR - vL);
            // Source column ceil(u w - 0.4) and row ceil(v h - 0.4): inside
            // exactly when the value lies in (-1, size - 1].
            const float fc = u * w - 0.4f, fr = v * h - 0.4f;
            if (!(fc > -1.0f && fc <= w - 1.0f && fr > -1.0f && fr <= h - 1.0f)) continue;
            const uint32_t p = tex.MemoryRow(CeilToInt(fr))[CeilToInt(fc)];
            if (p >> 24) dst[col - win.col0] = p;
        }
    }
}

} // namespace

bool UDIB::Draw(int32_t mode, int32_t x, int32_t y, const UDIB& source, const DIBRect* sourceRect, uint32_t tint)
{
    return DrawAt(mode, x, y, source, sourceRect, tint);
}

// Positions are 64-bit here: a position plus offsets (and, for a composition,
// plus the source rectangle) may lie outside the int range.
bool UDIB::DrawAt(int32_t mode, int64_t x, int64_t y, const UDIB& source, const DIBRect* sourceRect, uint32_t tint)
{
    const UDIB& S = source;
    // 1. The source's hot spot.
    x += S.offsetX;
    y += S.offsetY;

    // 2. A composition draws its sub-images one by one; its own opacity,
    // scale and rotation take no part.
    if (S.subImages) {
        for (uint32_t i = 0; i < S.subImageCount; ++i) {
            const UDIB& sub = S.subImages[i];
            if (!sourceRect) {
                DrawAt(mode, x, y, sub, nullptr, tint);
            } else {
                // A moved rectangle beyond the int range shows nothing either
                // way, so it is held at the range's ends.
                const int64_t mx = int64_t(sourceRect->x) - sub.offsetX, my = int64_t(sourceRect->y) - sub.offsetY;
                const DIBRect moved{int32_t(std::clamp<int64_t>(mx, INT32_MIN, INT32_MAX)),
                                    int32_t(std::clamp<int64_t>(my, INT32_MIN, INT32_MAX)), sourceRect->width,
                                    sourceRect->height};
                DrawAt(mode, x + mx, y + my, sub, &moved, tint);
            }
        }
        return true;
    }

    // 3. Requirements.
    if (!S.Is32Bit() || !Is32Bit() || S.opacity == 0 || S.scale == 0.0f) return false;
    if (x >= Width() || y >= Height()) return false;

    // 4. Source rectangle, cut to the source picture.
    DIBRect r = sourceRect ? *sourceRect : S.cell;
    if (r.x >= S.Width() || r.y >= S.Height()) return false;
    int64_t tx = x, ty = y;
    int64_t rx = r.x, ry = r.y, rw = r.width, rh = r.height;
    if (rx < 0) {
        rw += rx;
        tx -= rx;
        rx = 0;
    }
    if (ry < 0) {
        rh += ry;
        ty -= ry;
        ry = 0;
    }
    rw = std::min<int64_t>(rw, S.Width() - rx);
    rh = std::min<int64_t>(rh, S.Height() - ry);

    SourceView src;
    src.base = reinterpret_cast<const uint32_t*>(S.pixels);
    src.stride = S.Width();
    src.fullHeight = S.Height();

    // 5. Rotation: the quad is rasterised into the pixel scratch, which
    // becomes the source.
    if (S.transformed) {
        if (S.facing == 0.0f) return false;
        const int32_t shown = S.facing > 0.0f ? S.backCell : S.frontCell;
        if (shown >= 0 && uint32_t(shown) < S.cellCount) {
            ry = int64_t(shown) * S.cell.height;
            // The cut of step 4 used the old y: limit the height again.
            rh = std::min<int64_t>(rh, S.Height() - ry);
        }
        int32_t tw = 0, th = 0;
        if (!QuadExtent(S, tw, th)) return false;
        // Only the part of the raster that lands inside the clip is made:
        // the raster would stand at (qx, qy) of this image.
        const int64_t qx = tx + (rw - tw) / 2, qy = ty + (rh - th) / 2;
        const int64_t vl = std::max<int64_t>({qx, clip.left, 0}), vt = std::max<int64_t>({qy, clip.top, 0});
        const int64_t vr = std::min<int64_t>({qx + tw, clip.right, Width()});
        const int64_t vb = std::min<int64_t>({qy + th, clip.bottom, Height()});
        if (vr <= vl || vb <= vt) return false;
        RasterWindow win;
        win.col0 = int32_t(vl - qx);
        win.col1 = int32_t(vr - qx);
        win.row0 = int32_t(qy + th - vb);   // memory rows count from the raster's bottom
        win.row1 = int32_t(qy + th - vt);
        const uint64_t bytes = uint64_t(win.Width()) * uint64_t(win.Height()) * 4;
        if (bytes == 0 || bytes > kMaxScratchBytes) return false;
        uint32_t* scratch = reinterpret_cast<uint32_t*>(dib::GetScratch(dib::Scratch::Pixels, size_t(bytes)));
        if (!scratch) return false;
        std::memset(scratch, 0, size_t(bytes));
        src.x = int32_t(rx);
        src.y = int32_t(ry);
        src.w = int32_t(rw);
        src.h = int32_t(rh);
        RasteriseQuad(S, src, scratch, win);
        tx = vl;
        ty = vt;
        src = SourceView{scratch, win.Width(), win.Height(), 0, 0, win.Width(), win.Height()};
        rx = ry = 0;
        rw = win.Width();
        rh = win.Height();
    }

    // 6. Clip to this image's clip rectangle: cut, never shift. (The clip is
    // taken within the image as well, in case it was set by hand.)
    const int64_t cl = std::max(clip.left, 0), ct = std::max(clip.top, 0);
    const int64_t cr = std::min(clip.right, Width()), cb = std::min(clip.bottom, Height());
    if (tx < cl) {
        rx += cl - tx;
        rw -= cl - tx;
        tx = cl;
    }
    if (ty < ct) {
        ry += ct - ty;
        rh -= ct - ty;
        ty = ct;
    }
    if (tx + rw > cr) rw = cr - tx;
    if (ty + rh > cb) rh = cb - ty;
    if (rw <= 0 || rh <= 0) return false;
    src.x = int32_t(rx);
    src.y = int32_t(ry);
    src.w = int32_t(rw);
    src.h = int32_t(rh);
    const int32_t w = src.w, h = src.h;

    // 7. Nearest scaling about the centre of the clipped rectangle.
    if (!S.transformed && S.scale != 1.0f) {
        const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
        if (bytes > kMaxScratchBytes) return false;
        uint32_t* scratch = reinterpret_cast<uint32_t*>(dib::GetScratch(dib::Scratch::Pixels, size_t(bytes)));
        int32_t* rows = reinterpret_cast<int32_t*>(dib::GetScratch(dib::Scratch::Rows, size_t(h) * 4));
        int32_t* cols = reinterpret_cast<int32_t*>(dib::GetScratch(dib::Scratch::Columns, size_t(w) * 4));
        if (!scratch || !rows || !cols) return false;
        if (S.scale < 1.0f) std::memset(scratch, 0, size_t(bytes));
        const float inv = 1.0f / S.scale;
        const int32_t h2 = h / 2, w2 = w / 2;
        for (int32_t i = 0; i < h; ++i) rows[i] = dib::TruncToInt(std::floor(float(i - h2) * inv + float(h2)));
        for (int32_t j = 0; j < w; ++j) cols[j] = dib::TruncToInt(std::floor(float(j - w2) * inv + float(w2)));
        for (int32_t i = 0; i < h; ++i) {
            if (rows[i] < 0 || rows[i] >= h) continue;
            const uint32_t* from = src.MemoryRow(rows[i]);
            uint32_t* to = scratch + size_t(i) * size_t(w);
            for (int32_t j = 0; j < w; ++j)
                if (cols[j] >= 0 && cols[j] < w) to[j] = from[cols[j]];
        }
        src = SourceView{scratch, w, h, 0, 0, w, h};
    }

    // 8. Blend, rows in memory order from the bottom row of the area.
    if (mode == kBlendOwn) mode = S.blendMode;
    if (mode == kBlendCopy && S.opacity < 255) mode = kBlendAlpha;
    if (uint32_t(mode) >= uint32_t(kBlendTint) && tint == 0) return true;
    const int32_t targetBottom = Height() - int32_t(ty) - h;
    for (int32_t i = 0; i < h; ++i) {
        uint32_t* to = reinterpret_cast<uint32_t*>(pixels) + size_t(targetBottom + i) * size_t(Width()) + tx;
        dib::BlendRow(uint32_t(mode), to, src.MemoryRow(i), size_t(w), S.opacity, tint);
    }
    return true;
}

void UDIB::UpdateTransform()
{
    transformed = (rotationX != 0.0f || rotationY != 0.0f || rotationZ != 0.0f) ? 1 : 0;
    if (!transformed) return;
    const int32_t hw = cell.width / 2, hh = cell.height / 2;
    DIBVertex q[4] = {
        {float(-hw) - 0.5f, float(-hh) - 0.5f, 0, 0, 0},
        {float(hw) - 0.5f, float(-hh) - 0.5f, 0, 1, 0},
        {float(hw) - 0.5f, float(hh) - 0.5f, 0, 1, 1},
        {float(-hw) - 0.5f, float(hh) - 0.5f, 0, 0, 1},
    };
    for (auto& v : q) {
        v.x *= scale;
        v.y *= scale;
    }
    // Each rotation turns one pair of coordinates: a' = cos a - sin b,
    // b' = cos b + sin a, with (a, b) = (y, z) about x, (x, z) about y and
    // (y, x) about z.
    auto rotate = [&q](float degrees, float DIBVertex::*a, float DIBVertex::*b) {
        if (degrees == 0.0f) return;
        const float radians = degrees * 3.1415927f / 180.0f;
        const float sn = std::sin(radians), cs = std::cos(radians);
        for (auto& v : q) {
            const float na = cs * (v.*a) - sn * (v.*b), nb = cs * (v.*b) + sn * (v.*a);
            v.*a = na;
            v.*b = nb;
        }
    };
    rotate(rotationX, &DIBVertex::y, &DIBVertex::z);
    rotate(rotationY, &DIBVertex::x, &DIBVertex::z);
    rotate(rotationZ, &DIBVertex::y, &DIBVertex::x);
    // Perspective with a viewing distance of 500.
    for (auto& v : q) {
        float k = 500.0f + v.z;
        if (k == 0.0f) k = 1.0f;
        v.x = 500.0f * v.x / k;
        v.y = 500.0f * v.y / k;
    }
    const float f = FacingOf(q);
    facing = f;
    if (f == 0.0f) return;
    if (frontCell != backCell && f > 0.0f) {
        q[0].u = q[3].u = 1.0f;
        q[1].u = q[2].u = 0.0f;
    }
    float lx = 32767.0f, ly = 32767.0f, hx = -32768.0f, hy = -32768.0f;
    for (const auto& v : q) {
        lx = std::min(lx, v.x);
        ly = std::min(ly, v.y);
        hx = std::max(hx, v.x);
        hy = std::max(hy, v.y);
    }
    std::copy(std::begin(q), std::end(q), std::begin(quad));
    minX = lx;
    minY = ly;
    maxX = hx;
    maxY = hy;
    const int32_t ew = dib::TruncToInt(hx - lx), eh = dib::TruncToInt(hy - ly);
    box.left = int32_t((int64_t(cell.width) - ew) / 2);
    box.top = int32_t((int64_t(cell.height) - eh) / 2);
    box.right = int32_t(int64_t(box.left) + ew);
    box.bottom = int32_t(int64_t(box.top) + eh);
}
