#pragma once
// The rectangle test font registered and held at 12 points (16 pixels to the
// em, ascent 14, descent 2) for the text tests. One font unit is a quarter
// pixel, so at four times the size one unit is one pixel.
#include <gtest/gtest.h>

#include "base/DIB.h"
#include "base/FontHolder.h"
#include "platform/Font.h"
#include "support/TestFont.h"

class TextFontFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(SharedTestFontFile().empty());
        ASSERT_TRUE(platform::AddPrivateFontFile(SharedTestFontFile()));
        ASSERT_TRUE(holder.Create(12, 400, u"VkxxTestFont", nullptr));
    }
    void TearDown() override
    {
        holder.Release();
        platform::RemovePrivateFontFile(SharedTestFontFile());
    }
    static UDIB Canvas(int32_t w, int32_t h)
    {
        UDIB image;
        image.CreateFilled(w, h, 0);
        return image;
    }
    static uint32_t Px(const UDIB& image, int32_t x, int32_t y) { return *image.PixelAt(x, y); }
    // The bounding box of the pixels whose alpha is not 0.
    static DIBRect Inked(const UDIB& image)
    {
        int32_t x0 = image.Width(), y0 = image.Height(), x1 = -1, y1 = -1;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                if (Px(image, x, y) >> 24) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return x1 < 0 ? DIBRect{} : DIBRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

    FontHolder holder;
};
