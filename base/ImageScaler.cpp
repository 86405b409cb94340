/*
 * Scales a 32-bit frame to a requested size through two lookup tables, one for columns and one for
 * rows. ImageScaler owns the output buffer and one filter: SelectFilter must create that filter
 * before Scale can return pixels. FilterBase::Scale checks the input, refreshes whichever table no
 * longer fits, then hands both tables to the filter's PixelLoop. Columns are byte offsets within a
 * row while rows are absolute pointers, so a new source buffer of the same size renews only the
 * row table.
 */
#include "base/ImageScaler.h"

#include <cstring>
#include <new>


namespace {

// memcpy reads the four bytes without requiring p to be aligned or breaking aliasing rules.
uint32_t LoadPixel(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A weight of 64 becomes 0x00400040; the loops here mask with 0xFFFF to get 64 back.
uint32_t DoubledWeight(uint32_t w) { return w | (w << 16); }

} // namespace

uint32_t* FilterBase::Scale(uint32_t* output, int width, int height, const void* pixels, const DIBHeader& info)
{
    if (info.bitCount != 32) return nullptr;
    if (!output || !pixels || width <= 0 || height <= 0 || info.width <= 0 || info.height == 0) return nullptr;
    const int64_t sourceWidth = info.width;
    // A negative height is a top-down frame: memory order is all that matters here.
    const int64_t sourceHeight = info.height < 0 ? -int64_t(info.height) : int64_t(info.height);
    // Derived from the width alone, so rows must be packed without padding.
    const int64_t stride = sourceWidth * 4;
    const auto* source = static_cast<const uint8_t*>(pixels);

    if (columns_.size() != size_t(width) || cachedSourceWidth_ != sourceWidth) {
        columns_.resize(size_t(width));
        WalkScaleTable(width, sourceWidth, [&](int i, int64_t k, uint32_t weight) {
            // The last column pairs with itself, so no tap reads past the row. Five outputs over
            // three source pixels give k = 0, 0, 1, 1, 2 with weights 0, 128, 0, 128, 0.
            const int64_t next = k + 1 < sourceWidth ? k + 1 : k;
            columns_[size_t(i)] = ScaleColumn{size_t(k) * 4, size_t(next) * 4, DoubledWeight(weight)};
        });
        cachedSourceWidth_ = sourceWidth;
        // BiLinearMMX compares this count with its own to notice a new table, so it has to change
        // before PixelLoop runs.
        ++columnBuilds_;
    }
    // The entries hold pointers into the source, so a moved buffer or a changed stride makes them
    // stale even when both heights match.
    if (rows_.size() != size_t(height) || cachedSourceHeight_ != sourceHeight || cachedSource_ != source ||
        cachedStride_ != stride) {
        rows_.resize(size_t(height));
        WalkScaleTable(height, sourceHeight, [&](int i, int64_t k, uint32_t weight) {
            const int64_t next = k + 1 < sourceHeight ? k + 1 : k;
            rows_[size_t(i)] = ScaleRow{source + k * stride, source + next * stride, DoubledWeight(weight)};
        });
        cachedSourceHeight_ = sourceHeight;
        cachedSource_ = source;
        cachedStride_ = stride;
        ++rowBuilds_;
    }
    PixelLoop(output, width, height, source, info, columns_.data(), rows_.data());
    return output;
}

// Ignores the weights and takes source index k as it is: two source pixels over four outputs are
// picked as 0, 0, 0, 1.
void NearestCPP::PixelLoop(uint32_t* output, int width, int height, const uint8_t*, const DIBHeader&,
                           const ScaleColumn* columns, const ScaleRow* rows)
{
    for (int i = 0; i < height; ++i) {
        const uint8_t* row = rows[i].row;
        uint32_t* out = output + size_t(i) * size_t(width);
        for (int j = 0; j < width; ++j) out[j] = LoadPixel(row + columns[j].offset);
    }
}

namespace {

// Runs pixel(r0, r1, column, wx, wy) for every output pixel, r0 and r1 being
// the two source rows of the output row and wx, wy the weights of the right
// and lower taps.
template <class Pixel>
void ForEachBilinearTap(uint32_t* output, int width, int height, const ScaleColumn* columns, const ScaleRow* rows,
                        Pixel&& pixel)
{
    for (int i = 0; i < height; ++i) {
        const uint8_t* r0 = rows[i].row;
        const uint8_t* r1 = rows[i].nextRow;
        const uint32_t wy = rows[i].weight & 0xFFFF;
        uint32_t* out = output + size_t(i) * size_t(width);
        for (int j = 0; j < width; ++j) out[j] = pixel(r0, r1, columns[j], columns[j].weight & 0xFFFF, wy);
    }
}

// B, R, G, A of a pixel in the four 16-bit lanes of a 64-bit word. Every lane
// holds at most 255 x 256, so a weighted sum never carries into the next lane.
constexpr uint64_t kLaneMask = 0x00FF00FF00FF00FFull;
inline uint64_t Spread(uint32_t p) { return (p & 0x00FF00FFu) | (uint64_t(p & 0xFF00FF00u) << 24); }
inline uint32_t Gather(uint64_t v) { return uint32_t(v & 0x00FF00FFu) | uint32_t((v >> 24) & 0xFF00FF00u); }
// Both products are summed before the shift, so each lane rounds down once: 10 and 20 with w = 64
// give 3200 >> 8 = 12. The shift pushes a lane's fraction bits into the lane below, and the mask
// clears them.
inline uint64_t Mix(uint64_t a, uint64_t b, uint32_t w) { return ((a * (256 - w) + b * w) >> 8) & kLaneMask; }

} // namespace

void BiLinearCPP::PixelLoop(uint32_t* output, int width, int height, const uint8_t*, const DIBHeader&,
                            const ScaleColumn* columns, const ScaleRow* rows)
{
    // Blends across both rows first, then down, rounding down at each stage. With taps 0 and 100
    // above, 100 and 200 below, wx = 128 and wy = 64, top is 50, bottom is 150 and the result is
    // 75.
    ForEachBilinearTap(output, width, height, columns, rows,
                       [](const uint8_t* r0, const uint8_t* r1, const ScaleColumn& col, uint32_t wx, uint32_t wy) {
                           const size_t x0 = col.offset, x1 = col.nextOffset;
                           uint32_t pixel = 0;
                           for (int c = 0; c < 4; ++c) {
                               const uint32_t top = (r0[x0 + c] * (256 - wx) + r0[x1 + c] * wx) >> 8;
                               const uint32_t bottom = (r1[x0 + c] * (256 - wx) + r1[x1 + c] * wx) >> 8;
                               pixel |= ((top * (256 - wy) + bottom * wy) >> 8) << (8 * c);
                           }
                           return pixel;
                       });
}

// Fills out[from] up to but excluding out[to], indexed by output column, so a row can be done in
// separate ranges.
void scaler::AcrossPlain(uint32_t* out, const uint8_t* row, const ScaleColumn* columns, int from, int to)
{
    for (int j = from; j < to; ++j) {
        const ScaleColumn& c = columns[j];
        out[j] = Gather(Mix(Spread(LoadPixel(row + c.offset)), Spread(LoadPixel(row + c.nextOffset)), c.weight & 0xFFFF));
    }
}

void scaler::DownPlain(uint32_t* out, const uint32_t* top, const uint32_t* bottom, size_t n, uint32_t wy)
{
    for (size_t i = 0; i < n; ++i) out[i] = Gather(Mix(Spread(top[i]), Spread(bottom[i]), wy));
}

// The avx2 flag is taken on trust here; SelectFilter does the processor check.
BiLinearMMX::BiLinearMMX(bool avx2) : avx2_(avx2), steps_(avx2 ? scaler::StepsAvx2() : scaler::StepsSse2()) {}

void BiLinearMMX::PixelLoop(uint32_t* output, int width, int height, const uint8_t*, const DIBHeader&,
                            const ScaleColumn* columns, const ScaleRow* rows)
{
    for (auto& row : across_) row.resize(size_t(width));
    if (pairsBuild_ != ColumnTableBuilds()) {
        // The leading columns whose right-hand pixel is the next one (all but
        // those on the last source column), with offsets that fit 32 bits.
        pairOffsets_.resize(size_t(width));
        pairWeights_.resize(size_t(width));
        pairs_ = 0;
        // Stops at the first column that fails, so the pairs form a prefix; testing pairs_ first
        // keeps the read inside the table.
        while (pairs_ < width && columns[pairs_].nextOffset == columns[pairs_].offset + 4 &&
               columns[pairs_].offset <= 0x7FFFFFF0u) {
            pairOffsets_[size_t(pairs_)] = uint32_t(columns[pairs_].offset);
            // Twice the weight, repeated in four 16-bit lanes: 64 becomes 0x0080008000800080.
            pairWeights_[size_t(pairs_)] = uint64_t(2 * (columns[pairs_].weight & 0xFFFF)) * 0x0001000100010001ull;
            ++pairs_;
        }
        pairsBuild_ = ColumnTableBuilds();
    }
    const scaler::AcrossColumns across{columns, pairOffsets_.data(), pairWeights_.data(), pairs_, width};
    // The source row each buffer holds blended across (none yet this frame:
    // the pixels behind a pointer change from frame to frame).
    const uint8_t* held[2] = {nullptr, nullptr};
    auto blendAcross = [&](int slot, const uint8_t* row) {
        steps_.across(across_[slot].data(), row, across);
        held[slot] = row;
    };
    for (int i = 0; i < height; ++i) {
        const uint8_t* upper = rows[i].row;
        const uint8_t* lower = rows[i].nextRow;
        const uint32_t wy = rows[i].weight & 0xFFFF;
        int u = held[0] == upper ? 0 : held[1] == upper ? 1 : -1;
        if (u < 0) {
            // Neither slot holds the upper row. If slot 0 already has the lower row and it will be
            // needed, slot 1 is overwritten instead.
            u = held[0] == lower && wy ? 1 : 0;
            blendAcross(u, upper);
        }
        uint32_t* out = output + size_t(i) * size_t(width);
        const uint32_t* top = across_[u].data();
        // With weight 0 the blend would return the top row unchanged, so copying it also avoids
        // preparing the lower row.
        if (wy == 0) {
            std::memcpy(out, top, size_t(width) * 4);
            continue;
        }
        int l = held[0] == lower ? 0 : held[1] == lower ? 1 : -1;
        if (l < 0) {
            // Must be the other slot, because top still points into slot u. Two source rows over
            // three outputs need just two blends across: the third output reuses slot 1.
            l = 1 - u;
            blendAcross(l, lower);
        }
        steps_.down(out, top, across_[l].data(), size_t(width), wy);
    }
}

ImageScaler::ImageScaler() { DetectCpuFeatures(features_); }

ImageScaler::~ImageScaler() = default;

bool ImageScaler::SelectFilter(int type)
{
    // The old filter goes even when the type is unknown, which invalidates pointers obtained from
    // Filter() and discards its tables.
    filter_.reset();
    const bool mmx = features_.mmx != 0;
    if (type == kFilterNearest) {
        if (mmx)
            filter_ = std::make_unique<NearestMMX>();
        else
            filter_ = std::make_unique<NearestCPP>();
    } else if (type == kFilterBilinear) {
        // Both tests are needed, as the feature record can be edited through Features(). Such
        // edits take effect at the next SelectFilter.
        if (mmx)
            filter_ = std::make_unique<BiLinearMMX>(features_.avx2 && IsAvx2Usable());
        else
            filter_ = std::make_unique<BiLinearCPP>();
    }
    if (!filter_) {
        filterType_ = kFilterNone;
        filterFlavour_ = kFlavourNone;
        return false;
    }
    filterType_ = type;
    filterFlavour_ = mmx ? kFlavourMmx : kFlavourPlain;
    return true;
}

const uint32_t* ImageScaler::Scale(int viewWidth, int viewHeight, const void* pixels, const DIBHeader& info)
{
    if (!filter_ || viewWidth <= 0 || viewHeight <= 0) return nullptr;
    try {
        // Resizing may move the buffer, which is why earlier results last only until this call.
        output_.resize(size_t(viewWidth) * size_t(viewHeight));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return filter_->Scale(output_.data(), viewWidth, viewHeight, pixels, info);
}
