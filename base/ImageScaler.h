#pragma once
// Software scaling of a finished frame to the window's view size: nearest
// neighbour or bilinear filtering over tables that map every output column
// and row to its source column and row (and a weight for the next one).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/CpuFeatures.h"
#include "base/DIB.h"
#include "base/ScalerSteps.h"

// A 32-bit header for width x height pixels, rows bottom-up (the scaled
// frame's own header).
inline DIBHeader MakeHeader32(int32_t width, int32_t height)
{
    DIBHeader h;
    h.size = 40;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = 32;
    h.sizeImage = uint32_t(width) * uint32_t(height) * 4u;
    return h;
}

// One output column: byte offset of the source pixel in its row, of the
// pixel to its right (itself at the last column), and the weight of that
// right-hand pixel (0..255) stored twice as two 16-bit halves.
struct ScaleColumn {
    size_t offset = 0;
    size_t nextOffset = 0;
    uint32_t weight = 0;
};

// One output row: the source row in memory, the next row in memory (itself
// at the last row) and the weight of the next row, stored like the column's.
struct ScaleRow {
    const uint8_t* row = nullptr;
    const uint8_t* nextRow = nullptr;
    uint32_t weight = 0;
};

// Walks Bresenham's table of n outputs over a source of size s: calls
// emit(i, k, weight) with source index k (0 first, s - 1 last) and the weight
// 0..255 of source k + 1. One output (n == 1) is source 0 with weight 0.
template <class Emit>
void WalkScaleTable(int n, int64_t s, Emit&& emit)
{
    if (n <= 0 || s <= 0) return;
    if (n == 1) {
        emit(0, 0, 0u);
        return;
    }
    const int64_t span = n - 1;
    int64_t remainder = 0;
    int64_t k = 0;
    for (int i = 0; i < n; ++i) {
        emit(i, k, uint32_t(remainder * 256 / span));
        remainder += s - 1;
        // Compared with >= so that the last entry reaches s - 1 and the
        // weights stay below 256.
        while (remainder >= span) {
            ++k;
            remainder -= span;
        }
    }
}

class FilterBase {
public:
    virtual ~FilterBase() = default;
    // Scales a 32-bit frame into output (width x height pixels); null for any
    // other bit depth or an empty size. The tables are rebuilt only when a
    // size, the source pointer or its stride changed.
    virtual uint32_t* Scale(uint32_t* output, int width, int height, const void* pixels, const DIBHeader& info);

    // How often each table was built (the scaler's tests watch the reuse).
    int ColumnTableBuilds() const { return columnBuilds_; }
    int RowTableBuilds() const { return rowBuilds_; }

protected:
    virtual void PixelLoop(uint32_t* output, int width, int height, const uint8_t* source,
                           const DIBHeader& info, const ScaleColumn* columns, const ScaleRow* rows) = 0;

private:
    std::vector<ScaleColumn> columns_;
    int64_t cachedSourceWidth_ = -1;
    std::vector<ScaleRow> rows_;
    int64_t cachedSourceHeight_ = -1;
    const uint8_t* cachedSource_ = nullptr;
    int64_t cachedStride_ = -1;
    int columnBuilds_ = 0;
    int rowBuilds_ = 0;
};

class NearestCPP : public FilterBase {
protected:
    void PixelLoop(uint32_t* output, int width, int height, const uint8_t* source, const DIBHeader& info,
                   const ScaleColumn* columns, const ScaleRow* rows) override;
};

// The nearest loop has nothing to gain from wider registers: the same loop.
class NearestMMX : public NearestCPP {};

// Per-byte bilinear formula.
class BiLinearCPP : public FilterBase {
protected:
    void PixelLoop(uint32_t* output, int width, int height, const uint8_t* source, const DIBHeader& info,
                   const ScaleColumn* columns, const ScaleRow* rows) override;
};

// The same formula in 16-bit lanes: each source row is blended across once
// per frame into a row of the output width (two such rows are kept, as
// consecutive output rows share their source rows), then each output row
// is the blend of two of those. The steps run in SSE2, or in AVX2 when asked.
class BiLinearMMX : public FilterBase {
public:
    explicit BiLinearMMX(bool avx2 = false);
    bool UsesAvx2() const { return avx2_; }

protected:
    void PixelLoop(uint32_t* output, int width, int height, const uint8_t* source, const DIBHeader& info,
                   const ScaleColumn* columns, const ScaleRow* rows) override;

private:
    bool avx2_;
    scaler::BilinearSteps steps_;
    std::vector<uint32_t> across_[2];
    // The column table in the steps' form, rebuilt with the table.
    std::vector<uint32_t> pairOffsets_;
    std::vector<uint64_t> pairWeights_;
    int pairs_ = 0;
    int pairsBuild_ = -1;
};

class ImageScaler {
public:
    enum { kFilterNone = 0, kFilterNearest = 1, kFilterBilinear = 2 };
    enum { kFlavourNone = -2, kFlavourPlain = 0, kFlavourMmx = 1 };

    // Reads the processor's features into the record.
    ImageScaler();
    ~ImageScaler();
    ImageScaler(const ImageScaler&) = delete;
    ImageScaler& operator=(const ImageScaler&) = delete;

    // 1 nearest, 2 bilinear (MMX form when the record has MMX, its steps in
    // AVX2 when it has that too); any other type leaves no filter. True when
    // a filter was created.
    bool SelectFilter(int type);
    // The frame scaled to viewWidth x viewHeight (bottom-up rows like the
    // source), or null when there is no filter, the frame is not 32-bit or
    // the size is empty. The pixels stay valid until the next call.
    const uint32_t* Scale(int viewWidth, int viewHeight, const void* pixels, const DIBHeader& info);

    CpuFeatures& Features() { return features_; }
    const CpuFeatures& Features() const { return features_; }
    int FilterType() const { return filterType_; }
    int FilterFlavour() const { return filterFlavour_; }
    const FilterBase* Filter() const { return filter_.get(); }

private:
    CpuFeatures features_;
    std::vector<uint32_t> output_;
    std::unique_ptr<FilterBase> filter_;
    int filterType_ = kFilterNone;
    int filterFlavour_ = kFlavourNone;
};
