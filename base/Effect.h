#pragma once
// The transition effect engine: full-screen operations on 32-bit pixel
// buffers of one size (rows bottom-up, bytes B, G, R, A), each driven by a
// level 0..255. The first picture is the outgoing one, the second the
// incoming one. The output buffer must not be one of the inputs, except for
// the per-pixel operations (1, 2, 4 to 7, 9, 10, 20 to 23). A missing (null)
// buffer, as an 8-bit screen image gives, makes an operation do nothing and
// return false.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/CpuFeatures.h"

class CEffect {
public:
    static constexpr int kBlockSize = 64;
    static constexpr int kSineEntries = 320;  // 256 make a full turn; entry i + 64 is the cosine

    CEffect(int height, int width);
    virtual ~CEffect();
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    // The MMX form when the record has MMX, else the plain one.
    static std::unique_ptr<CEffect> Create(int height, int width, const CpuFeatures& features);

    // Operations 1 to 25, in this order; each returns true (false only for a null buffer).
    virtual bool Darken(uint32_t* dst, const uint32_t* src, int a);
    virtual bool Crossfade(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool Blur(uint32_t* dst, const uint32_t* src, int a);
    virtual bool Invert(uint32_t* dst, const uint32_t* src);
    virtual bool TowardsGrey(uint32_t* dst, const uint32_t* src, int a);
    virtual bool Add(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool Subtract(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool GridDissolve(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool RuleCut(uint32_t* dst, const uint32_t* first, const uint32_t* second, const uint32_t* rule, int t);
    virtual bool SoftRule(uint32_t* dst, const uint32_t* first, const uint32_t* second, const uint32_t* rule, int a);
    virtual bool RotatingStar(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool SpiralStar(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool Swing(uint32_t* dst, const uint32_t* src, int a);
    virtual bool SwingHorizontal(uint32_t* dst, const uint32_t* src, int a);
    virtual bool SwingVertical(uint32_t* dst, const uint32_t* src, int a);
    virtual bool Rotate(uint32_t* dst, const uint32_t* src, int a);
    virtual bool ZoomIn(uint32_t* dst, const uint32_t* src, int a);
    virtual bool ZoomOut(uint32_t* dst, const uint32_t* src, int a);
    virtual bool Mosaic(uint32_t* dst, const uint32_t* src, int a);
    virtual bool BlindsLeftToRight(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool BlindsTopToBottom(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool BlindsBottomToTop(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool OrderedDither(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);
    virtual bool ZoomGlow(uint32_t* dst, const uint32_t* src, const uint32_t* mask, int a);
    virtual bool TileFlip(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a);

    // Operation `number` (1..25) with its picture operands in the order of
    // the operation's arguments (unused ones ignored); false for any other number.
    bool Run(int number, uint32_t* dst, const uint32_t* in1, const uint32_t* in2, const uint32_t* in3, int level);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BlockCount() const { return blockCount_; }
    // Diagonals of tiles the tile flip draws (partial tiles included).
    int TileDiagonals() const { return tileDiagonals_; }
    int Sine(int index) const { return sine_[index]; }

protected:
    size_t PixelCount() const { return pixelCount_; }
    template <class... P>
    static bool Given(const P*... buffers)
    {
        return (... && (buffers != nullptr));
    }

private:
    void FillTriangles(uint32_t* dst, const uint32_t* second, const int (*corners)[2]);
    void WalkEdge(int x0, int y0, int x1, int y1);
    void Move(uint32_t* dst, const uint32_t* src, int dx, int dy);
    bool ZoomByFactor(uint32_t* dst, const uint32_t* src, double k);
    bool WideBlur(uint32_t* dst, const uint32_t* src, int r);
    typedef uint32_t BlurQuad __attribute__((vector_size(16)));

    int width_ = 0;
    int height_ = 0;
    size_t pixelCount_ = 0;
    size_t byteCount_ = 0;
    int blocksAcross_ = 0;
    int blocksDown_ = 0;
    int blockCount_ = 0;
    int tileColumns_ = 0;
    int tileRows_ = 0;
    int tileDiagonals_ = 0;
    int sine_[kSineEntries] = {};
    std::vector<int> rowTable_;
    std::vector<int> columnTable_;
    std::vector<int> spanMin_;
    std::vector<int> spanMax_;
    std::vector<uint8_t> tilePositions_;  // per diagonal, per tile pixel: target column, row (0xFF dropped)
    std::vector<float> tileAngles_;
    std::vector<uint16_t> blurSums_;      // the blur's row-window sums per byte of a row
    std::vector<BlurQuad> blurPrefix_;    // and their prefix sums along the row, per pixel
};

// The same operations with the darken, crossfade, add, subtract and rule
// loops working on 8 bytes (two pixels) per step in 16-bit lanes. The
// crossfade computes (f (256 - a) + s a) >> 8, saturated to 0..255, with no
// special levels; the others give the plain results. The zoom glow keeps the
// plain loop, which gives the same results.
class CEffectMMX : public CEffect {
public:
    using CEffect::CEffect;
    ~CEffectMMX() override;

    bool Darken(uint32_t* dst, const uint32_t* src, int a) override;
    bool Crossfade(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a) override;
    bool Add(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a) override;
    bool Subtract(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a) override;
    bool RuleCut(uint32_t* dst, const uint32_t* first, const uint32_t* second, const uint32_t* rule, int t) override;
    bool SoftRule(uint32_t* dst, const uint32_t* first, const uint32_t* second, const uint32_t* rule, int a) override;
};
