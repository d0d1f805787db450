/*
 * Checks custom::scaleToSize and four Base64 encoders on kit::Image pictures made from striped
 * QImages by testing_support helpers. scaleToSize must stretch a picture to exactly the target
 * size without cropping or letterboxing, follow the EXIF orientation, leave the source unchanged,
 * and refuse a size with no area. Each encoder's text is checked for its line layout, for strict
 * Base64, for the leading bytes of its picture format, and for decoding back to a picture of the
 * original size. The two PNG encoders must agree and be lossless, and the lower-quality JPEG must
 * be smaller.
 */
#include "recognition/ImageCustom.h"

#include "kit/Base64.h"

#include "tests/support/TestPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::encodedPicture;
using testing_support::near;
using testing_support::stripes;

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);

kit::Image picture(const QImage& bitmap)
{
    // Uses EXPECT_TRUE because ASSERT macros cannot be used in a function that returns a value.
    auto image = kit::Image::fromQImage(bitmap);
    EXPECT_TRUE(image);
    return std::move(image).value();
}

TEST(ScaleToSize, WideJpegIsSqueezedTo2048SquareNotCroppedOrLetterboxed)
{
    // Four stripes, each 750 wide; squeezing 3000 to 2048 makes each stripe 512 wide.
    const QImage source = stripes(3000, 2100, {red, green, blue, white});
    auto loaded = kit::Image::fromData(encodedPicture(source, "jpeg", 92));
    ASSERT_TRUE(loaded) << loaded.error().describe();

    auto scaled = custom::scaleToSize(*loaded, {2048, 2048});
    ASSERT_TRUE(scaled) << scaled.error().describe();
    EXPECT_EQ(scaled->size(), (kit::Size {2048, 2048}));
    EXPECT_EQ(scaled->scale(), 1.0);
    EXPECT_EQ(loaded->size(), (kit::Size {3000, 2100})) << "the receiver is unchanged";

    const QImage out = scaled->toQImage();
    ASSERT_EQ(out.size(), QSize(2048, 2048));
    const QRgb expected[] = {red, green, blue, white};
    for (int i = 0; i < 4; ++i) {
        // Rows 0, 1024 and 2047 sample the top, middle and bottom of each stripe, so every height
        // shows the same colour and nothing was letterboxed.
        const int x = 256 + 512 * i; // stripe centres, each stripe now 512 wide
        for (int y : {0, 1024, 2047})
            EXPECT_TRUE(near(out.pixel(x, y), expected[i])) << "stripe " << i << " row " << y;
    }
    // The stripe borders moved with the squeeze: 750 → 512 in x.
    EXPECT_TRUE(near(out.pixel(500, 1024), red));
    // Column 500 lies in red and column 524 in green, on either side of the new border at 512;
    // without the squeeze both would be red, since the old border was at 750.
    EXPECT_TRUE(near(out.pixel(524, 1024), green));
}

TEST(ScaleToSize, RotatedJpegComesOutUpright)
{
    // Stored sideways and tagged "turn 90° clockwise": what shows on top is
    // stored on the left.
    QImage stored(60, 40, QImage::Format_RGB32);
    stored.fill(blue);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 30; ++x)
            stored.setPixel(x, y, red);
    }
    // The picture is stored with EXIF orientation 6, which tells a viewer to turn it 90°
    // clockwise.
    auto loaded = kit::Image::fromData(
        testing_support::withExifOrientation(encodedPicture(stored, "jpeg"), 6));
    ASSERT_TRUE(loaded);
    auto scaled = custom::scaleToSize(*loaded, {100, 100});
    ASSERT_TRUE(scaled) << scaled.error().describe();
    const QImage out = scaled->toQImage();
    // Turned upright, the 60×40 stored picture stands 40 wide and 60 tall, and its red left half
    // becomes the top half. After scaling to 100×100, row 20 is red and row 80 is blue.
    EXPECT_TRUE(near(out.pixel(50, 20), red)) << "top";
    EXPECT_TRUE(near(out.pixel(50, 80), blue)) << "bottom";
}

TEST(ScaleToSize, RefusesSizesWithoutArea)
{
    // A zero width is refused even though the height is valid.
    auto scaled = custom::scaleToSize(picture(stripes(10, 10, {red})), {0, 2048});
    EXPECT_FALSE(scaled);
}

// The Base64 texts: format, Base64 route and line layout.
struct EncoderCase {
    const char* name;
    std::function<kit::Expected<std::string>(const kit::Image&)> encode;
    std::string magic; // first bytes of the encoded picture
    bool lines;        // 64-character lines joined by CR LF
};

class Base64Encoders : public testing::TestWithParam<EncoderCase> {};

TEST_P(Base64Encoders, TextDecodesToAPictureThatLoads)
{
    const EncoderCase& c = GetParam();
    const kit::Image image = picture(stripes(120, 90, {red, green, blue, white}));
    auto text = c.encode(image);
    ASSERT_TRUE(text) << text.error().describe();
    ASSERT_FALSE(text->empty());

    std::string joined;
    if (c.lines) {
        // Splits the text on CR LF. Every line but the last must be exactly 64 characters, and the
        // last must hold 1 to 64 with no break after it.
        size_t start = 0;
        while (true) {
            const size_t end = text->find("\r\n", start);
            const std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "no bare CR or LF";
            if (end == std::string::npos) {
                EXPECT_GT(line.size(), 0u) << "no line break after the last line";
                EXPECT_LE(line.size(), 64u);
                joined += line;
                break;
            }
            EXPECT_EQ(line.size(), 64u);
            joined += line;
            start = end + 2;
        }
        // At least one full line plus more, so the layout rules were really exercised.
        EXPECT_GT(joined.size(), 64u) << "long enough to be broken";
    } else {
        EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos);
        joined = *text;
    }

    EXPECT_EQ(joined.size() % 4, 0u);
    auto bytes = kit::base64DecodeStrict(joined);
    ASSERT_TRUE(bytes);
    // Base64 length is 4×ceil(n/3): 100 bytes give (100+2)/3 = 34 groups, or 136 characters, so
    // there is no extra padding or text.
    EXPECT_EQ(joined.size(), 4 * ((bytes->size() + 2) / 3));
    EXPECT_EQ(bytes->substr(0, c.magic.size()), c.magic);
    auto back = kit::Image::fromData(*bytes);
    ASSERT_TRUE(back) << back.error().describe();
    EXPECT_EQ(back->size(), (kit::Size {120, 90}));
    // A tolerance of 60 allows for JPEG loss. Column 15 is in the middle of the first, red stripe,
    // since each stripe is 30 wide.
    EXPECT_TRUE(near(back->toQImage().pixel(15, 45), red, 60));
}

const EncoderCase encoderCases[] = {
    {"base64String3", custom::base64String3, "\xff\xd8\xff", false},
    {"base64StringJPEG", custom::base64StringJPEG, "\xff\xd8\xff", true},
    {"base64String2", custom::base64String2, "\x89PNG", true},
    {"base64String1", custom::base64String1, "\x89PNG", true},
};

INSTANTIATE_TEST_SUITE_P(Encoders, Base64Encoders, testing::ValuesIn(encoderCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Base64Encoders, PngTextsAreIdenticalAndLossless)
{
    const QImage source = stripes(50, 40, {red, green});
    const kit::Image image = picture(source);
    auto one = custom::base64String1(image), two = custom::base64String2(image);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(*one, *two);

    std::string joined;
    for (char ch : *one) {
        if (ch != '\r' && ch != '\n')
            joined += ch;
    }
    auto bytes = kit::base64DecodeStrict(joined);
    ASSERT_TRUE(bytes);
    // The decoded PNG, converted to RGB32, must equal the source pixel for pixel, which shows the
    // PNG route loses nothing.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(*bytes), "PNG").convertToFormat(QImage::Format_RGB32), source);
}

TEST(Base64Encoders, LowestQualityJpegIsSmallerThanHighest)
{
    const kit::Image image = picture(stripes(400, 300, {red, green, blue, white}));
    auto best = custom::base64String3(image), worst = custom::base64StringJPEG(image);
    ASSERT_TRUE(best && worst);
    // Both encoders get the same picture, so the Base64 lengths compare the sizes of their JPEG
    // outputs.
    EXPECT_LT(worst->size(), best->size());
}

} // namespace
