/*
 * Draws one frame of a screen transition per call, in plain scalar code apart from the blur's
 * vector sums. Run picks the operation by number and calls it through the virtual table, so a
 * derived class can replace single operations. The operations first reject null buffers through
 * Given, then loop over the picture size fixed by the constructor. Several of them share scratch
 * tables held in the object (row and column indices, triangle spans, tile positions, blur sums),
 * which they refill before reading. One object therefore cannot run two such operations at the
 * same time, and no picture state passes from one call to the next.
 */
#include "base/Effect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Holds the values 0 to 15 once each, so every step of level >> 4 in OrderedDither switches one
// more pixel of each 4 x 4 cell.
constexpr uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
constexpr float kPi = 3.1415927f;
// cos 45 and sin 45 in single precision are the same value.
constexpr float kCos45 = 0.70710677f;
// Cannot collide with a real position, because positions within a tile run from 0 to 63.
constexpr uint8_t kDropped = 0xFF;

// Byte 0 of a pixel is blue only on a little-endian machine. The code that builds pixels with
// shifts, as the blurs do, relies on the same order.
inline uint8_t* Bytes(uint32_t* p) { return reinterpret_cast<uint8_t*>(p); }
inline const uint8_t* Bytes(const uint32_t* p) { return reinterpret_cast<const uint8_t*>(p); }

// Single-precision cosine and sine rounded from double, so that every
// machine gets the same float.
inline float CosF(float radians) { return float(std::cos(double(radians))); }
inline float SinF(float radians) { return float(std::sin(double(radians))); }

// f + ((k (s - f)) >> 8) on B, G and R; alpha left as it is in dst.
inline void BlendColour(uint8_t* d, const uint8_t* f, const uint8_t* s, int k)
{
    // The shift rounds towards minus infinity, so rising and falling channels behave differently:
    // from 10 to 9 with k = 1 gives -1 >> 8 = -1, hence 9 at once, while from 9 to 10 stays at 9
    // even with k = 255.
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(f[c] + ((k * (s[c] - f[c])) >> 8));
}

// The blinds' rule for one pixel with weight k.
inline void BlindPixel(uint32_t* d, const uint32_t* f, const uint32_t* s, int k)
{
    // Weights outside 0..255 are expected here, since the blinds' ramps run past both ends. The
    // two copies take alpha along; the blend between them leaves the alpha already in dst.
    if (k <= 0)
        *d = *f;
    else if (k >= 255)
        *d = *s;
    else
        BlendColour(Bytes(d), Bytes(f), Bytes(s), k);
}

// Source index of a zoom: trunc(centre + k (i - centre)) in double, -1 when
// outside 0..size-1 or the int range.
inline int ZoomIndex(int i, int centre, double k, int size)
{
    // k is the step in the source per target pixel, so a value below 1 magnifies and one above 1
    // shrinks.
    const double v = double(centre) + k * double(i - centre);
    // Converting a double outside the int range is undefined, so the test comes before the cast.
    // Written as a negation it also rejects NaN.
    if (!(v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0)) return -1;
    // The cast cuts towards zero, so a value such as -0.5 becomes index 0 and is accepted.
    const int t = int(v);
    return t >= 0 && t < size ? t : -1;
}

} // namespace

// Takes the height before the width. Negative sizes become 0, which leaves empty tables and loops
// that do nothing. All scratch tables get their final size here, so the operations index them
// without resizing.
CEffect::CEffect(int height, int width)
{
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixelCount_ = size_t(width_) * size_t(height_);
    byteCount_ = pixelCount_ * 4;
    blocksAcross_ = width_ / kBlockSize;
    blocksDown_ = height_ / kBlockSize;
    blockCount_ = blocksAcross_ + blocksDown_;
    // A partial last tile in both directions adds a diagonal beyond the
    // block count; the tables hold every diagonal that is drawn.
    tileColumns_ = (width_ + kBlockSize - 1) / kBlockSize;
    // Rounded up, unlike blocksDown_. A picture of 800 x 600 has 12 + 9 = 21 whole blocks counted,
    // but 13 columns and 10 rows of tiles, which makes 22 diagonals.
    tileRows_ = (height_ + kBlockSize - 1) / kBlockSize;
    // An empty picture needs the zero: 0 + 0 - 1 would turn into a huge table size below.
    tileDiagonals_ = pixelCount_ ? tileColumns_ + tileRows_ - 1 : 0;
    // The entries lie in -255..255, cut towards zero. The 64 entries past a full turn let a caller
    // mask its angle to 0..255 once and read the cosine at k + 64 without wrapping again.
    for (int i = 0; i < kSineEntries; ++i) sine_[i] = int(255.0f * SinF(float(i) * kPi / 128.0f));
    rowTable_.assign(size_t(height_), 0);
    columnTable_.assign(size_t(width_), 0);
    spanMin_.assign(size_t(height_), 0);
    spanMax_.assign(size_t(height_), 0);
    tilePositions_.assign(size_t(tileDiagonals_) * kBlockSize * kBlockSize * 2, 0);
    tileAngles_.assign(size_t(tileDiagonals_), 0.0f);
    blurSums_.assign(size_t(width_) * 4, 0);
    // Entry j is the sum of the columns before j, so a row of width_ pixels needs one entry more.
    blurPrefix_.assign(size_t(width_) + 1, BlurQuad{});
}

CEffect::~CEffect() = default;

// Also takes the height first. The result is held by its base class, whose virtual destructor lets
// the derived object be deleted through it.
std::unique_ptr<CEffect> CEffect::Create(int height, int width, const CpuFeatures& features)
{
    if (features.mmx) return std::make_unique<CEffectMMX>(height, width);
    return std::make_unique<CEffect>(height, width);
}

// Scales alpha as well as the colours. Level 255 is slightly darker than the source: (255 * 255)
// >> 8 is 254.
bool CEffect::Darken(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    uint8_t* d = Bytes(dst);
    const uint8_t* s = Bytes(src);
    for (size_t i = 0; i < byteCount_; ++i) d[i] = uint8_t((a * s[i]) >> 8);
    return true;
}

bool CEffect::Crossfade(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    // At 255 the formula below would stop short of the second picture (0 to 255 gives 254), so the
    // end level is a copy. memmove allows dst to be one of the inputs.
    if (a == 0 || a >= 255) {
        std::memmove(dst, a == 0 ? first : second, byteCount_);
        return true;
    }
    uint8_t* d = Bytes(dst);
    const uint8_t* f = Bytes(first);
    const uint8_t* s = Bytes(second);
    for (size_t i = 0; i < byteCount_; ++i) d[i] = uint8_t(f[i] + ((a * (s[i] - f[i])) >> 8));
    return true;
}

namespace {

// Compiler vector types with lane-wise arithmetic: eight bytes, the eight 16-bit sums they widen
// to, and one pixel's four channel sums in 16 and in 32 bits.
typedef uint8_t Bytes8 __attribute__((vector_size(8)));
typedef uint16_t Sums8 __attribute__((vector_size(16)));
typedef uint16_t Sums4 __attribute__((vector_size(8)));
typedef uint32_t Quad __attribute__((vector_size(16)));

// sums[k] += bytes[k] (or -= when subtracting) along a row, 8 at a time.
// A window of up to 14 rows of bytes fits 16 bits.
void AccumulateRow(uint16_t* sums, const uint8_t* bytes, size_t count, bool subtract)
{
    // The memcpy calls load and store without requiring the row or the sums to be aligned to the
    // vector size.
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        Bytes8 b;
        Sums8 v;
        std::memcpy(&b, bytes + k, 8);
        std::memcpy(&v, sums + k, 16);
        const Sums8 w = __builtin_convertvector(b, Sums8);
        v = subtract ? v - w : v + w;
        std::memcpy(sums + k, &v, 16);
    }
    // A row holds four bytes per pixel, so an odd width leaves four bytes for this loop.
    for (; k < count; ++k) sums[k] = uint16_t(subtract ? sums[k] - bytes[k] : sums[k] + bytes[k]);
}

} // namespace

bool CEffect::Blur(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    // From level 64 on r is at least 2. The copy keeps alpha, whereas a blurred picture gets alpha
    // 0.
    if (a < 64) {
        std::memmove(dst, src, byteCount_);
        return true;
    }
    // The window of rows i - r .. i + r - 1 and columns j - r .. j + r - 1,
    // clipped to the picture: per byte of a row, the sum over the row window
    // (moved one row at a time); then prefix sums along the row give every
    // window's sum by one subtraction. Past 14 x 14 (levels beyond 255) the
    // plain window sums.
    const int r = a >> 5;
    constexpr int kMaxRadius = 7;
    if (r > kMaxRadius) return WideBlur(dst, src, r);
    const int w = width_, h = height_;
    const size_t rowBytes = size_t(w) * 4;
    const uint8_t* s = Bytes(src);
    uint16_t* sums = blurSums_.data();
    // The sums of an earlier call are still in the table and would be added to this picture.
    std::fill(blurSums_.begin(), blurSums_.end(), uint16_t(0));
    Quad* prefix = blurPrefix_.data();
    // Division by multiplication: a window of n bytes sums to at most
    // 255 n, and for such sums (sum x ceil(2^24 / n)) >> 24 is the exact
    // quotient and fits 32 bits.
    uint32_t reciprocal[(2 * kMaxRadius) * (2 * kMaxRadius) + 1] = {};
    // The index is the number of pixels in the window, at most 4 r r. For 16 pixels the entry is
    // 2^20, and a sum of 4080 gives (4080 * 2^20) >> 24 = 255.
    for (int c = 1; c <= 4 * r * r; ++c) reciprocal[c] = ((1u << 24) + uint32_t(c) - 1) / uint32_t(c);
    // The window of row 0 has no rows below index 0, so it starts with rows 0 to r - 1, or fewer
    // in a low picture.
    for (int row = 0; row < std::min(r, h); ++row) AccumulateRow(sums, s + size_t(row) * rowBytes, rowBytes, false);
    for (int i = 0; i < h; ++i) {
        if (i > 0) {
            // Going from row i - 1 to row i, the window loses row i - 1 - r and gains row i - 1 +
            // r. The source is read again for the row that leaves, so dst must not overwrite src.
            // Nothing underflows, as the leaving row was added earlier.
            if (i - 1 - r >= 0) AccumulateRow(sums, s + size_t(i - 1 - r) * rowBytes, rowBytes, true);
            if (i - 1 + r < h) AccumulateRow(sums, s + size_t(i - 1 + r) * rowBytes, rowBytes, false);
        }
        prefix[0] = Quad{0, 0, 0, 0};
        for (int j = 0; j < w; ++j) {
            Sums4 column;
            std::memcpy(&column, sums + size_t(j) * 4, 8);
            prefix[j + 1] = prefix[j] + __builtin_convertvector(column, Quad);
        }
        // Near an edge the divisor counts just the pixels that exist, so borders do not darken.
        // With r = 2 the corner pixel averages 2 x 2 pixels, an inner one 4 x 4.
        const uint32_t rowsIn = uint32_t(std::min(h, i + r) - std::max(0, i - r));
        uint32_t* out = dst + size_t(i) * size_t(w);
        for (int j = 0; j < w; ++j) {
            const int lo = std::max(0, j - r), hi = std::min(w, j + r);
            // The difference of the two prefix entries is the sum over columns lo to hi - 1, taken
            // for all four channels in one step. The alpha lane is computed too but not stored.
            const Quad q = ((prefix[hi] - prefix[lo]) * reciprocal[rowsIn * uint32_t(hi - lo)]) >> 24;
            out[j] = q[0] | q[1] << 8 | q[2] << 16;  // alpha 0
        }
    }
    return true;
}

// Uses the same clipped window as Blur and also writes alpha 0, but adds up every window from
// scratch, so its cost grows with the square of r. Blur has already checked the buffers.
bool CEffect::WideBlur(uint32_t* dst, const uint32_t* src, int r)
{
    const int w = width_, h = height_;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            // count advances in the step of the x loop, once per pixel. It cannot be 0, since the
            // window contains the pixel itself.
            uint32_t sum[3] = {0, 0, 0}, count = 0;
            for (int y = std::max(0, i - r); y < std::min(h, i + r); ++y)
                for (int x = std::max(0, j - r); x < std::min(w, j + r); ++x, ++count)
                    for (int c = 0; c < 3; ++c) sum[c] += Bytes(src)[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)];
            dst[size_t(i) * size_t(w) + size_t(j)] = sum[0] / count | (sum[1] / count) << 8 | (sum[2] / count) << 16;
        }
    return true;
}

// Flips alpha too: a byte v becomes 255 - v.
bool CEffect::Invert(uint32_t* dst, const uint32_t* src)
{
    if (!Given(dst, src)) return false;
    for (size_t i = 0; i < pixelCount_; ++i) dst[i] = ~src[i];
    return true;
}

bool CEffect::TowardsGrey(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    uint8_t* d = Bytes(dst);
    const uint8_t* s = Bytes(src);
    for (size_t i = 0; i < byteCount_; i += 4) {
        // The weights 1, 4 and 2 add up to 7, so a pixel that is already grey keeps its value.
        // Blue 10, green 20 and red 30 give 150 / 7 = 21. Alpha is not written and stays as dst
        // had it.
        const int g = (s[i] + 4 * s[i + 1] + 2 * s[i + 2]) / 7;
        for (int c = 0; c < 3; ++c) d[i + c] = uint8_t(s[i + c] + (((g - s[i + c]) * a) >> 8));
    }
    return true;
}

bool CEffect::Add(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    uint8_t* d = Bytes(dst);
    const uint8_t* f = Bytes(first);
    const uint8_t* s = Bytes(second);
    // Moves from the first picture towards the sum capped at 255. With 200, 100 and level 128:
    // (128 * 55) >> 8 = 27, giving 227. Capping after the scaling instead would change the result.
    for (size_t i = 0; i < byteCount_; ++i) d[i] = uint8_t(f[i] + ((a * (std::min(255, f[i] + s[i]) - f[i])) >> 8));
    return true;
}

// f - max(0, f - s) is the smaller of f and s, so the result cannot fall below 0 for levels up to
// 255. With 200, 100 and level 128, -12800 >> 8 is -50, giving 150. The negated product makes the
// removed amount round up, so 200 less 1 at level 1 is already 199.
bool CEffect::Subtract(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    uint8_t* d = Bytes(dst);
    const uint8_t* f = Bytes(first);
    const uint8_t* s = Bytes(second);
    // ceil(x / 256) is -floor(-x / 256).
    for (size_t i = 0; i < byteCount_; ++i) d[i] = uint8_t(f[i] + ((-a * (f[i] - std::max(0, f[i] - s[i]))) >> 8));
    return true;
}

bool CEffect::GridDissolve(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    if (a >= 224) {
        std::memmove(dst, second, byteCount_);
        return true;
    }
    // Below 112 the first picture with a grid of the second's colours, the
    // grid getting denser; above, the second with a thinning grid of the first's.
    const bool firstBase = a < 112;
    const uint32_t* base = firstBase ? first : second;
    const uint32_t* dots = firstBase ? second : first;
    // The spacing falls from 8 at level 0 to 2 at level 111, then rises from 3 at level 112 to 9
    // at level 223. It must not reach 0, because both loops below step by it.
    const int n = firstBase ? 8 - (a >> 4) : (a >> 4) - 4;
    std::memmove(dst, base, byteCount_);
    for (int i = 0; i < height_; i += n)
        for (int j = 0; j < width_; j += n) {
            const size_t at = size_t(i) * size_t(width_) + size_t(j);
            // Takes the colours from the dots and keeps the base picture's alpha.
            dst[at] = (dst[at] & 0xFF000000u) | (dots[at] & 0x00FFFFFFu);
        }
    return true;
}

bool CEffect::RuleCut(uint32_t* dst, const uint32_t* first, const uint32_t* second, const uint32_t* rule, int t)
{
    if (!Given(dst, first, second, rule)) return false;
    uint8_t* d = Bytes(dst);
    const uint8_t *f = Bytes(first), *s = Bytes(second), *r = Bytes(rule);
    // Each byte is decided by the matching byte of the rule, alpha included, so a rule with
    // unequal channels switches the channels of a pixel at different levels. At level 255
    // everything comes from the second picture.
    for (size_t i = 0; i < byteCount_; ++i) d[i] = t < r[i] ? f[i] : s[i];
    return true;
}

bool CEffect::SoftRule(uint32_t* dst, const uint32_t* first, const uint32_t* second, const uint32_t* rule, int a)
{
    if (!Given(dst, first, second, rule)) return false;
    uint8_t* d = Bytes(dst);
    const uint8_t *f = Bytes(first), *s = Bytes(second), *r = Bytes(rule);
    for (size_t i = 0; i < byteCount_; ++i) {
        if (2 * a >= r[i]) {
            // A byte starts to change when 2a reaches its rule value and has arrived 128 levels
            // later. For a rule value of 100, level 50 gives k = 0, level 114 gives 128 and level
            // 178 gives 256, which is exactly the second picture.
            const int k = std::clamp(2 * a - r[i], 0, 256);
            d[i] = uint8_t(f[i] + ((k * (s[i] - f[i])) >> 8));
        } else {
            d[i] = f[i];
        }
    }
    return true;
}

// Walks a line with Bresenham's integer steps and widens the span of each row it touches. Rows
// outside the picture are walked but not recorded, so corners may lie off screen; columns are left
// unclipped for FillTriangles to cut.
void CEffect::WalkEdge(int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (y0 >= 0 && y0 < height_) {
            spanMin_[size_t(y0)] = std::min(spanMin_[size_t(y0)], x0);
            spanMax_[size_t(y0)] = std::max(spanMax_[size_t(y0)], x0);
        }
        // Tested after recording, so both end points count and an edge of zero length still marks
        // its one pixel.
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        // Both tests use the error from before the step, so one pass can move in x and in y, which
        // gives the diagonal steps.
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Expects six corners, three per triangle. A triangle meets a row in one unbroken span, so the
// smallest and largest edge column are enough to fill it.
void CEffect::FillTriangles(uint32_t* dst, const uint32_t* second, const int (*corners)[2])
{
    for (int t = 0; t < 2; ++t) {
        const int(*c)[2] = corners + 3 * t;
        // Reset for each triangle: spans kept from the first would merge with the second's and
        // fill the notches between the star's points.
        std::fill(spanMin_.begin(), spanMin_.end(), INT_MAX);
        std::fill(spanMax_.begin(), spanMax_.end(), INT_MIN);
        for (int e = 0; e < 3; ++e) WalkEdge(c[e][0], c[e][1], c[(e + 1) % 3][0], c[(e + 1) % 3][1]);
        for (int y = 0; y < height_; ++y) {
            // No edge touched this row; its span still holds the reset values.
            if (spanMax_[size_t(y)] < spanMin_[size_t(y)]) continue;
            const int x0 = std::max(spanMin_[size_t(y)], 0), x1 = std::min(spanMax_[size_t(y)], width_ - 1);
            if (x0 > x1) continue;
            const size_t at = size_t(y) * size_t(width_) + size_t(x0);
            std::memcpy(dst + at, second + at, size_t(x1 - x0 + 1) * 4);
        }
    }
}

bool CEffect::RotatingStar(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    std::memmove(dst, first, byteCount_);
    const int b = -(a >> 1), radius = 3 * a, cx = width_ / 2, cy = height_ / 2;
    // Two triangles with corners a third of a turn apart (85 or 86 of 256 steps), the second
    // turned 128 steps against the first, which makes a six-pointed star. b falls as the level
    // rises, so the star turns while it grows.
    const int ks[6] = {b, b + 85, b - 86, b + 42, b - 128, b - 43};
    int corners[6][2];
    for (int i = 0; i < 6; ++i) {
        // Masking wraps negative angles as well: -86 becomes 170.
        const int k = ks[i] & 255;
        corners[i][0] = cx - ((sine_[k] * radius) >> 8);
        corners[i][1] = cy + ((sine_[k + 64] * radius) >> 8);
    }
    FillTriangles(dst, second, corners);
    return true;
}

bool CEffect::SpiralStar(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    std::memmove(dst, first, byteCount_);
    // The angle of the centre is the radius modulo a full turn, so the star circles almost four
    // times over the levels while its distance from the middle grows to about the level itself.
    // Level 64 gives turn 0 and moves the centre by (255 * 256) >> 10 = 63 rows.
    const int radius = 4 * a, turn = radius & 255;
    const int cx = width_ / 2 + ((sine_[turn] * radius) >> 10);
    const int cy = height_ / 2 + ((sine_[turn + 64] * radius) >> 10);
    const int ks[6] = {a, a + 85, a - 86, a + 42, a + 128, a - 43};
    int corners[6][2];
    for (int i = 0; i < 6; ++i) {
        const int k = ks[i] & 255;
        corners[i][0] = cx + ((sine_[k] * radius) >> 8);
        corners[i][1] = cy + ((sine_[k + 64] * radius) >> 8);
    }
    FillTriangles(dst, second, corners);
    return true;
}

// Copies the part of the picture that stays inside after the shift. Pixels of dst that nothing
// moves onto keep their old content, so the caller decides what shows at the uncovered border.
void CEffect::Move(uint32_t* dst, const uint32_t* src, int dx, int dy)
{
    // Source columns whose moved column lies inside.
    const int x0 = std::max(0, -dx), x1 = std::min(width_, width_ - dx);
    // A shift by the whole width or more leaves nothing to copy, and the unsigned length below
    // would wrap.
    if (x0 >= x1) return;
    for (int y = std::max(0, -dy); y < std::min(height_, height_ - dy); ++y)
        std::memmove(dst + size_t(y + dy) * size_t(width_) + size_t(x0 + dx), src + size_t(y) * size_t(width_) + size_t(x0),
                     size_t(x1 - x0) * 4);
}

bool CEffect::Swing(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    const int k = (-4 * a) & 255;
    // The sideways swing fades as 4a nears 768, is gone at level 192 and grows again a little
    // after it. Level 16 gives k = 192 and a shift of -((-704 * -255) >> 12) = -43 columns and no
    // rows. The vertical part keeps its size of about 8 rows.
    Move(dst, src, -(((4 * a - 768) * sine_[k]) >> 12), -(sine_[k + 64] >> 5));
    return true;
}

bool CEffect::SwingHorizontal(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    const int k = (-4 * a) & 255;
    Move(dst, src, -(((4 * a - 768) * sine_[k]) >> 12), 0);
    return true;
}

bool CEffect::SwingVertical(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    const int k = (-4 * a) & 255;
    // Twice the vertical swing of Swing, up to 16 rows, and the same strength at every level.
    Move(dst, src, 0, -(sine_[k + 64] >> 4));
    return true;
}

// Works backwards from each target pixel to its source, so the turned picture has no holes;
// positions outside the source become 0. The table's full scale is 255 against a shift by 8, so
// even at level 0 a pixel 10 columns right of the centre reads column 9.
bool CEffect::Rotate(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    const int s = sine_[a & 255], c = sine_[(a & 255) + 64];
    const int w2 = width_ / 2, h2 = height_ / 2;
    for (int i = 0; i < height_; ++i) {
        const int rowX = w2 - ((s * (i - h2)) >> 8), rowY = ((c * (i - h2)) >> 8) + h2;
        uint32_t* out = dst + size_t(i) * size_t(width_);
        for (int j = 0; j < width_; ++j) {
            const int x = ((c * (j - w2)) >> 8) + rowX, y = rowY + ((s * (j - w2)) >> 8);
            out[j] = x >= 0 && x < width_ && y >= 0 && y < height_ ? src[size_t(y) * size_t(width_) + size_t(x)] : 0;
        }
    }
    return true;
}

bool CEffect::ZoomByFactor(uint32_t* dst, const uint32_t* src, double k)
{
    const int w2 = width_ / 2, h2 = height_ / 2;
    // A column maps the same way in every row, so the floating-point work is done once per column
    // and once per row. An entry of -1 stands for outside and is drawn as 0.
    for (int j = 0; j < width_; ++j) columnTable_[size_t(j)] = ZoomIndex(j, w2, k, width_);
    for (int i = 0; i < height_; ++i) rowTable_[size_t(i)] = ZoomIndex(i, h2, k, height_);
    for (int i = 0; i < height_; ++i) {
        uint32_t* out = dst + size_t(i) * size_t(width_);
        const int y = rowTable_[size_t(i)];
        if (y < 0) {
            std::memset(out, 0, size_t(width_) * 4);
            continue;
        }
        const uint32_t* in = src + size_t(y) * size_t(width_);
        for (int j = 0; j < width_; ++j) {
            const int x = columnTable_[size_t(j)];
            out[j] = x >= 0 ? in[x] : 0;
        }
    }
    return true;
}

bool CEffect::ZoomIn(uint32_t* dst, const uint32_t* src, int a)
{
    // Level 0 gives the factor 1 and the unchanged picture; level 255 gives 64 / 319, about five
    // times magnified. The && keeps null buffers away from ZoomByFactor, which does not check
    // them.
    return Given(dst, src) && ZoomByFactor(dst, src, 64.0 / double(a + 64));
}

bool CEffect::ZoomOut(uint32_t* dst, const uint32_t* src, int a)
{
    // Grows the picture from a speck to full size: at level 0 the step is 256, so a picture 640
    // wide fills 3 columns, and at level 255 the step is 1.
    return Given(dst, src) && ZoomByFactor(dst, src, 256.0 / double(a + 1));
}

bool CEffect::Mosaic(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    if (a <= 15) {
        std::memmove(dst, src, byteCount_);
        return true;
    }
    // Squares of rows y - n/2 .. y + n - 1 drawn in order leave every pixel
    // with the last sample whose square covers it: the largest multiple of n
    // not beyond the pixel + n/2 (and not beyond the last sample).
    const int n = (a >> 3) * 2;
    // With n = 4, pixel 5 gives 7 / 4 * 4 = 4 and pixels 6 to 9 give 8. In a picture of 8 the last
    // sample is 7 / 4 * 4 = 4, so pixel 7 uses 4 rather than index 8, which lies outside.
    auto sampleOf = [n](int p, int size) { return std::min((p + n / 2) / n * n, (size - 1) / n * n); };
    for (int j = 0; j < width_; ++j) columnTable_[size_t(j)] = sampleOf(j, width_);
    for (int i = 0; i < height_; ++i) rowTable_[size_t(i)] = sampleOf(i, height_);
    for (int i = 0; i < height_; ++i) {
        uint8_t* out = Bytes(dst + size_t(i) * size_t(width_));
        const uint8_t* in = Bytes(src + size_t(rowTable_[size_t(i)]) * size_t(width_));
        // Copies three bytes, leaving alpha as it is in dst.
        for (int j = 0; j < width_; ++j) std::memcpy(out + j * 4, in + columnTable_[size_t(j)] * 4, 3);
    }
    return true;
}

bool CEffect::BlindsLeftToRight(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    if (a == 0 || a >= 255) {
        std::memmove(dst, a == 0 ? first : second, byteCount_);
        return true;
    }
    // Strips of 16 columns, with each column 8 behind its neighbour and each strip 8 behind the
    // one before. Column 0 is finished at level 85. Column 639 lags by 8 * (39 + 15) = 432, so it
    // starts after level 144 and is finished at level 229.
    for (int x = 0; x < width_; ++x) columnTable_[size_t(x)] = 3 * a - 8 * ((x >> 4) + (x & 15));
    for (size_t i = 0; i < pixelCount_; i += size_t(width_))
        for (int x = 0; x < width_; ++x) BlindPixel(dst + i + x, first + i + x, second + i + x, columnTable_[size_t(x)]);
    return true;
}

namespace {

// Blinds running along the rows: weight k of picture row y (counted from
// the top or from the bottom) applied to the whole row.
template <class RowWeight>
bool RowBlinds(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a, int width, int height,
               RowWeight&& weightOfMemoryRow)
{
    // The end levels are copied, so they are exact whatever the height. The callers have already
    // checked the buffers.
    if (a == 0 || a >= 255) {
        std::memmove(dst, a == 0 ? first : second, size_t(width) * size_t(height) * 4);
        return true;
    }
    for (int row = 0; row < height; ++row) {
        const int k = weightOfMemoryRow(row);
        const size_t at = size_t(row) * size_t(width);
        for (int x = 0; x < width; ++x) BlindPixel(dst + at + x, first + at + x, second + at + x, k);
    }
    return true;
}

// The factor 616 / 256 lets the ramp reach 613 at level 255. In a picture of 480 rows the last one
// lags by 8 * (29 + 15) = 352 and needs 607, which it has from level 253 on.
inline int RowBlindWeight(int a, int y) { return ((a * 616) >> 8) - 8 * ((y >> 4) + (y & 15)); }

} // namespace

bool CEffect::BlindsTopToBottom(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    const int h = height_;
    // Memory row 0 is the bottom of the picture, so the top row, h - 1, must get y = 0 to open
    // first.
    return RowBlinds(dst, first, second, a, width_, h, [&](int row) { return RowBlindWeight(a, h - 1 - row); });
}

bool CEffect::BlindsBottomToTop(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    return RowBlinds(dst, first, second, a, width_, height_, [&](int row) { return RowBlindWeight(a, row); });
}

bool CEffect::OrderedDither(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    // Without this copy the cell with value 0 would show the second picture from the start. At
    // level 16 two pixels in 16 come from it, and from level 240 on all of them.
    if (a <= 15) {
        std::memmove(dst, first, byteCount_);
        return true;
    }
    const int level = a >> 4;
    for (int i = 0; i < height_; ++i) {
        const size_t at = size_t(i) * size_t(width_);
        for (int j = 0; j < width_; ++j) dst[at + j] = level < kDither[i & 3][j & 3] ? first[at + j] : second[at + j];
    }
    return true;
}

bool CEffect::ZoomGlow(uint32_t* dst, const uint32_t* src, const uint32_t* mask, int a)
{
    if (!Given(dst, src, mask)) return false;
    // Full strength up to level 50, then a straight fall: 127 at level 153 and 0 at level 255,
    // where the source is simply copied.
    const int c = a < 51 ? 255 : int(std::floor((1.0 - double(a - 51) / 204.0) * 255.0));
    if (c == 0) {
        std::memmove(dst, src, byteCount_);
        return true;
    }
    const double x = 1.0 / (double(a) / 255.0 + 1.05);
    const int w2 = width_ / 2, h2 = height_ / 2;
    // The factor goes from about 0.95 down towards 0.49, so the overlaid copy grows to about twice
    // the size. It stays below 1 for levels 0 to 255, which keeps these indices inside the
    // picture.
    for (int j = 0; j < width_; ++j) columnTable_[size_t(j)] = int(std::floor(double(w2) + x * double(j - w2)));
    for (int i = 0; i < height_; ++i) rowTable_[size_t(i)] = int(std::floor(double(h2) + x * double(i - h2)));
    // The lift and the mask weight of every byte value.
    int lifted[256], weight[256];
    for (int v = 0; v < 256; ++v) {
        // Lifts a value by 102 / 255, two fifths, of its distance to white: 0 becomes 102, 100
        // becomes 162 and 255 stays.
        lifted[v] = v + (255 - v) * 102 / 255;
        weight[v] = c * v / 255;
    }
    const uint8_t *s = Bytes(src), *m = Bytes(mask);
    uint8_t* d = Bytes(dst);
    for (int i = 0; i < height_; ++i) {
        const int r = rowTable_[size_t(i)];
        if (r < 0 || r >= height_) continue;
        const size_t fromRow = size_t(r) * size_t(width_) * 4, toRow = size_t(i) * size_t(width_) * 4;
        for (int j = 0; j < width_; ++j) {
            const int col = columnTable_[size_t(j)];
            if (col < 0 || col >= width_) continue;
            const size_t from = fromRow + size_t(col) * 4, to = toRow + size_t(j) * 4;
            for (int ch = 0; ch < 4; ++ch) {
                // The mask is read at the zoomed position, so it grows with the overlaid copy,
                // while the unzoomed source pixel is the ground it is blended onto. Source pixels
                // are read at two places, so dst must be a separate buffer.
                const int here = s[to + ch];
                d[to + ch] = uint8_t(here + (((lifted[s[from + ch]] - here) * weight[m[from + ch]]) >> 8));
            }
        }
    }
    return true;
}

bool CEffect::TileFlip(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    if (a == 0 || a >= 255) {
        std::memmove(dst, a == 0 ? first : second, byteCount_);
        return true;
    }
    // Turning tiles leave parts of their squares uncovered; these show as 0.
    std::memset(dst, 0, byteCount_);
    constexpr int kTile = kBlockSize, kHalf = kBlockSize / 2;
    for (int j = 0; j < tileDiagonals_; ++j) {
        // Each diagonal runs 5 degrees behind the one before. For 640 x 480 blockCount_ is 17, so
        // level 128 gives 130 degrees on diagonal 0 and 50 on diagonal 16. The 35 makes diagonal
        // blockCount_ - 1 arrive at exactly 180 at level 255.
        const int theta = std::clamp(a * (blockCount_ + 35) * 5 / 255 - 5 * j, 0, 180);
        tileAngles_[size_t(j)] = float(theta);
        if (theta <= 10 || theta >= 170) continue;
        // Where each tile pixel lands when the tile turns by theta about its diagonal.
        const float cosTheta = CosF(float(theta) * kPi / 180.0f);
        uint8_t* pos = tilePositions_.data() + size_t(j) * kTile * kTile * 2;
        for (int v = -kHalf; v < kHalf; ++v)
            for (int u = -kHalf; u < kHalf; ++u, pos += 2) {
                // hh is the distance along the tile's main diagonal, shortened by the cosine, and
                // g the distance along the other one, which is the axis and keeps its length. The
                // next two lines turn the pair back into columns and rows. At 60 degrees a pixel
                // 20 away from the axis lands about 10 away.
                const float hh = cosTheta * (kCos45 * float(u) + kCos45 * float(v));
                const float g = kCos45 * float(v) - kCos45 * float(u);
                const int tx = kHalf + int(std::floor(kCos45 * hh - kCos45 * g));
                const int ty = kHalf + int(std::floor(kCos45 * g + kCos45 * hh));
                const bool inside = tx >= 0 && tx < kTile && ty >= 0 && ty < kTile;
                pos[0] = inside ? uint8_t(tx) : kDropped;
                pos[1] = inside ? uint8_t(ty) : kDropped;
            }
    }
    for (int k = 0; k < tileRows_; ++k)
        for (int l = 0; l < tileColumns_; ++l) {
            // Tiles on the same diagonal share the angle and the position table.
            const float theta = tileAngles_[size_t(k + l)];
            const int x0 = l * kTile, y0 = k * kTile;
            // Tiles at the far edges may be cut: with 600 rows the last tile row starts at 576 and
            // has 24 rows.
            const int tw = std::min(kTile, width_ - x0), th = std::min(kTile, height_ - y0);
            const uint32_t* from = theta < 90.0f ? first : second;
            // Must match the limits used when the positions were built. For these angles no
            // positions were written in this call, so the table may hold those of an earlier one.
            if (theta <= 10.0f || theta >= 170.0f) {
                for (int y = y0; y < y0 + th; ++y) {
                    const size_t at = size_t(y) * size_t(width_) + size_t(x0);
                    std::memcpy(dst + at, from + at, size_t(tw) * 4);
                }
                continue;
            }
            // Past 90 degrees the back shows: the second picture turned half a turn.
            const bool back = theta >= 90.0f;
            const uint8_t* pos = tilePositions_.data() + size_t(k + l) * kTile * kTile * 2;
            for (int v = 0; v < kTile; ++v)
                for (int u = 0; u < kTile; ++u, pos += 2) {
                    if (pos[0] == kDropped) continue;
                    const int su = back ? kTile - 1 - u : u, sv = back ? kTile - 1 - v : v;
                    // In a cut tile both the pixel read and the pixel written can fall beyond the
                    // picture, and either is skipped.
                    if (su >= tw || sv >= th || pos[0] >= tw || pos[1] >= th) continue;
                    dst[size_t(y0 + pos[1]) * size_t(width_) + size_t(x0 + pos[0])] =
                        from[size_t(y0 + sv) * size_t(width_) + size_t(x0 + su)];
                }
        }
    return true;
}

// The level is passed on unclamped, and Invert takes none. An operand the chosen operation uses
// must not be null, or the result is false; the others may be. ZoomGlow takes its mask from in2,
// and the two rule operations take the rule from in3.
bool CEffect::Run(int number, uint32_t* dst, const uint32_t* in1, const uint32_t* in2, const uint32_t* in3, int level)
{
    switch (number) {
    case 1: return Darken(dst, in1, level);
    case 2: return Crossfade(dst, in1, in2, level);
    case 3: return Blur(dst, in1, level);
    case 4: return Invert(dst, in1);
    case 5: return TowardsGrey(dst, in1, level);
    case 6: return Add(dst, in1, in2, level);
    case 7: return Subtract(dst, in1, in2, level);
    case 8: return GridDissolve(dst, in1, in2, level);
    case 9: return RuleCut(dst, in1, in2, in3, level);
    case 10: return SoftRule(dst, in1, in2, in3, level);
    case 11: return RotatingStar(dst, in1, in2, level);
    case 12: return SpiralStar(dst, in1, in2, level);
    case 13: return Swing(dst, in1, level);
    case 14: return SwingHorizontal(dst, in1, level);
    case 15: return SwingVertical(dst, in1, level);
    case 16: return Rotate(dst, in1, level);
    case 17: return ZoomIn(dst, in1, level);
    case 18: return ZoomOut(dst, in1, level);
    case 19: return Mosaic(dst, in1, level);
    case 20: return BlindsLeftToRight(dst, in1, in2, level);
    case 21: return BlindsTopToBottom(dst, in1, in2, level);
    case 22: return BlindsBottomToTop(dst, in1, in2, level);
    case 23: return OrderedDither(dst, in1, in2, level);
    case 24: return ZoomGlow(dst, in1, in2, level);
    case 25: return TileFlip(dst, in1, in2, level);
    default: return false;
    }
}
