/*
 * Tests kit::BitmapContext, a drawing surface sized in points with a pixels-per-point scale. The
 * tests cover stretching whole pictures into rectangles, alpha blending over earlier drawing,
 * snapshots that later drawing leaves alone, rounding of fractional sizes, refusal of bad sizes,
 * and clipping of rectangles that are off the surface or huge. Test pictures come from the stripes
 * and encodedPicture helpers. Each snapshot is read through contentOf, which converts to ARGB32 so
 * that pixel() and qAlpha read straight colour and alpha.
 */
#include "kit/image/BitmapContext.h"
#include "kit/image/ImageError.h"

#include "tests/support/TestPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testing_support::encodedPicture;
using testing_support::near;
using testing_support::stripes;

// Fully opaque reference colours. The stripe checks compare against them with near, and a few
// checks compare exactly.
const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);

// When image() fails, this records a nonfatal failure and returns a null QImage, so the caller's
// own size or pixel checks fail as well.
QImage contentOf(const kit::BitmapContext& context)
{
    auto image = context.image();
    EXPECT_TRUE(image) << image.error().describe();
    return image ? image->toQImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// A picture stretched into a rectangle lands where its four stripes scale to,
// whatever its proportions, and from either source: a bitmap, or JPEG data
// that the decoder may reduce on the way.
struct StretchCase {
    const char* name;
    int width, height;  // picture
    // The surface size in points, which is also its size in pixels because the scale is 1.
    kit::Size surface;  // points, scale 1
    // When true, the stripes go through JPEG at quality 95 and Image::fromData. When false,
    // fromQImage wraps the bitmap directly.
    bool fromJpeg;
};

class BitmapContextStretch : public testing::TestWithParam<StretchCase> {};

TEST_P(BitmapContextStretch, FillsTheRectangleWithTheWholePicture)
{
    const StretchCase& c = GetParam();
    const QImage source = stripes(c.width, c.height, {red, green, blue, white});
    auto image = c.fromJpeg ? kit::Image::fromData(encodedPicture(source, "jpeg", 95)) : kit::Image::fromQImage(source);
    ASSERT_TRUE(image) << image.error().describe();

    auto context = kit::BitmapContext::create(c.surface);
    ASSERT_TRUE(context);
    // drawImage returns an error value that is empty on success, so ASSERT_FALSE means the drawing
    // worked. An infinite width makes it return an error, as checked further down.
    ASSERT_FALSE(context->drawImage(*image, {0, 0, c.surface.width, c.surface.height}));
    const QImage out = contentOf(*context);
    ASSERT_EQ(out.size(), QSize(int(c.surface.width), int(c.surface.height)));

    // Each stripe keeps a quarter of the width; top and bottom rows are
    // picture too (nothing cropped, no bars).
    const QRgb expected[] = {red, green, blue, white};
    for (int i = 0; i < 4; ++i) {
        // Samples the centre column of each stripe. For a 200-point width, x is 25, 75, 125 and
        // 175.
        const int x = static_cast<int>((i + 0.5) * out.width() / 4);
        // Rows one pixel in from the top and bottom, plus the middle row, show that the picture
        // reaches both edges.
        for (int y : {1, out.height() / 2, out.height() - 2}) {
            EXPECT_TRUE(near(out.pixel(x, y), expected[i])) << "stripe " << i << " at y " << y;
            EXPECT_EQ(qAlpha(out.pixel(x, y)), 255);
        }
    }
}

// The cases change the picture's proportions in both directions: they squeeze a wide and a tall
// picture into squares, shrink a large JPEG, stretch a small one up, and keep one at the same
// size.
const StretchCase stretchCases[] = {
    {"wide_squeezed_into_square", 800, 200, {200, 200}, false},
    {"tall_squeezed_into_square", 200, 800, {200, 200}, true},
    {"jpeg_reduced_by_decoder", 1600, 1200, {120, 100}, true},
    {"small_stretched_up", 40, 30, {300, 90}, true},
    {"same_size", 64, 64, {64, 64}, false},
};

INSTANTIATE_TEST_SUITE_P(Pictures, BitmapContextStretch, testing::ValuesIn(stretchCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BitmapContext, StartsTransparentAndDrawsOverWhatIsThere)
{
    auto context = kit::BitmapContext::create({40, 20});
    ASSERT_TRUE(context);
    // A fresh context has alpha 0 everywhere.
    EXPECT_EQ(qAlpha(contentOf(*context).pixel(5, 5)), 0);

    auto redPicture = kit::Image::fromQImage(stripes(4, 4, {red}));
    auto halfBlue = QImage(4, 4, QImage::Format_ARGB32);
    // Blue at alpha 128 is drawn over half of the red area. The red area spans x 0–20 and the blue
    // area spans x 10–30.
    halfBlue.fill(qRgba(0, 0, 255, 128));
    auto bluePicture = kit::Image::fromQImage(halfBlue);
    ASSERT_TRUE(redPicture && bluePicture);

    ASSERT_FALSE(context->drawImage(*redPicture, {0, 0, 20, 20}));
    ASSERT_FALSE(context->drawImage(*bluePicture, {10, 0, 20, 20}));
    const QImage out = contentOf(*context);
    EXPECT_EQ(out.pixel(5, 10), red);
    // Drawing over: red becomes 255 × (1 − 128/255) ≈ 127 and blue becomes 255 × 128/255 = 128,
    // within a tolerance of 3.
    EXPECT_TRUE(near(out.pixel(15, 10), qRgb(127, 0, 128), 3)) << "half blue over red";
    // x 25 lies in the area that is blue only, so the half alpha is kept as it is.
    EXPECT_EQ(qAlpha(out.pixel(25, 10)), 128) << "half blue over nothing";
    EXPECT_EQ(qAlpha(out.pixel(35, 10)), 0) << "untouched";
}

TEST(BitmapContext, SnapshotIsNotChangedByLaterDrawing)
{
    auto context = kit::BitmapContext::create({10, 10});
    auto picture = kit::Image::fromQImage(stripes(2, 2, {red}));
    ASSERT_TRUE(context && picture);
    ASSERT_FALSE(context->drawImage(*picture, {0, 0, 10, 10}));
    // The snapshot is taken before the green drawing. The last two checks show it keeps red at (2,
    // 2) while the context itself turns green there.
    auto first = context->image();
    ASSERT_TRUE(first);
    auto other = kit::Image::fromQImage(stripes(2, 2, {green}));
    ASSERT_FALSE(context->drawImage(*other, {0, 0, 5, 5}));
    EXPECT_EQ(first->toQImage().pixel(2, 2), red);
    EXPECT_EQ(contentOf(*context).pixel(2, 2), green);
}

TEST(BitmapContext, ScaleGivesPixelsPerPointAndFractionsRoundUp)
{
    // At scale 2.0 the 10 × 5 point surface has 20 × 10 pixels, but the snapshot still reports its
    // size in points.
    auto retina = kit::BitmapContext::create({10, 5}, 2.0);
    ASSERT_TRUE(retina);
    auto picture = kit::Image::fromQImage(stripes(2, 2, {red}));
    ASSERT_FALSE(retina->drawImage(*picture, {0, 0, 10, 5}));
    auto snapshot = retina->image();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->scale(), 2.0);
    EXPECT_EQ(snapshot->size(), (kit::Size {10, 5}));
    EXPECT_EQ(snapshot->toQImage().size(), QSize(20, 10));

    auto fractional = kit::BitmapContext::create({10.2, 3.5});
    ASSERT_TRUE(fractional);
    // Fractional sizes round up per side: 10.2 × 3.5 points become 11 × 4 pixels.
    EXPECT_EQ(fractional->image()->toQImage().size(), QSize(11, 4));
}

TEST(BitmapContext, RefusesSurfacesWithoutAreaOrBeyondTheLimit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The refused sizes are zero, negative, NaN, infinite, and 1e6 × 1e6 (10^12 pixels). All of
    // them must fail with InvalidSize.
    for (kit::Size size : {kit::Size {0, 10}, kit::Size {10, -1}, kit::Size {nan, 10}, kit::Size {10, inf},
                           kit::Size {1e6, 1e6}}) {
        auto context = kit::BitmapContext::create(size);
        ASSERT_FALSE(context) << size.width << " × " << size.height;
        EXPECT_EQ(context.error().code, kit::ImageError::InvalidSize);
    }
    // A scale of 0 is refused too, but its error code is not checked.
    EXPECT_FALSE(kit::BitmapContext::create({10, 10}, 0.0));
}

TEST(BitmapContext, RectanglesOutsideOrHugeDrawOnlyWhatShows)
{
    auto context = kit::BitmapContext::create({20, 20});
    auto picture = kit::Image::fromQImage(stripes(8, 8, {red, blue}));
    ASSERT_TRUE(context && picture);
    // A rectangle entirely off the surface and one with zero width both succeed, and neither
    // changes any pixel.
    ASSERT_FALSE(context->drawImage(*picture, {100, 100, 10, 10}));
    ASSERT_FALSE(context->drawImage(*picture, {0, 0, 0, 10}));
    EXPECT_EQ(qAlpha(contentOf(*context).pixel(10, 10)), 0);

    // A rectangle far larger than the surface: only its left (red) part shows.
    ASSERT_FALSE(context->drawImage(*picture, {0, 0, 100000, 100000}));
    // The picture is split into red and blue halves. The red half spans the first 50000 points, so
    // the whole 20 × 20 surface shows red.
    EXPECT_TRUE(near(contentOf(*context).pixel(10, 10), red));
    EXPECT_TRUE(context->drawImage(*picture, {0, 0, std::numeric_limits<double>::infinity(), 1}));
}

} // namespace
