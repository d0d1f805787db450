/*
 * Tests kit::Image loading, orientation, scale and encoding. JPEGs for each EXIF orientation are
 * built from an upright four-colour picture with storedFor and withExifOrientation. The loaded
 * image, a resampled bitmap and the re-encoded JPEG must each come out upright. Other tests cover
 * the PNG alpha round trip, point sizes derived from scale, clamping of JPEG quality, Adobe CMYK
 * built with libjpeg, and a table of malformed files, each refused with its ImageError code and a
 * description that names the path.
 */
#include "kit/image/Image.h"
#include "kit/image/ImageError.h"

#include "tests/support/TempDirectory.h"
#include "tests/support/TestPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>

namespace {

using testing_support::encodedPicture;
using testing_support::near;
using testing_support::quadrants;
using testing_support::withExifOrientation;

// These are the quadrant colours as expectUprightQuadrants expects them: red top left, green top
// right, blue bottom left and yellow bottom right.
const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);

// Checks the four quadrant colours of an upright picture by their centres.
void expectUprightQuadrants(const QImage& image)
{
    ASSERT_FALSE(image.isNull());
    // Sampling the centre of each quadrant with near keeps JPEG loss and resampling at the borders
    // out of the result.
    const int w = image.width(), h = image.height();
    EXPECT_TRUE(near(image.pixel(w / 4, h / 4), red)) << "top left";
    EXPECT_TRUE(near(image.pixel(3 * w / 4, h / 4), green)) << "top right";
    EXPECT_TRUE(near(image.pixel(w / 4, 3 * h / 4), blue)) << "bottom left";
    EXPECT_TRUE(near(image.pixel(3 * w / 4, 3 * h / 4), yellow)) << "bottom right";
}

// The pixels a camera would store for `upright` under an EXIF orientation,
// written out from the tag's definition: shown pixel (x, y) comes from stored
// pixel source(x, y).
QImage storedFor(const QImage& upright, unsigned orientation)
{
    const int w = upright.width(), h = upright.height();
    // Orientations 5 to 8 swap the axes, so a 96 × 64 upright picture is stored 64 wide and 96
    // tall.
    const bool swap = orientation >= 5;
    const int sw = swap ? h : w, sh = swap ? w : h;
    QImage stored(sw, sh, QImage::Format_RGB32);
    // Each orientation maps pixels one to one, so the loop fills every stored pixel exactly once.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = sw - 1 - x; break;
            case 3: sx = sw - 1 - x, sy = sh - 1 - y; break;
            case 4: sy = sh - 1 - y; break;
            case 5: sx = y, sy = x; break;
            // For example, with orientation 6 and a 96 × 64 upright picture, sh is 96. The shown
            // top-left pixel (0, 0) is then stored at (0, 95), the stored bottom-left corner.
            case 6: sx = y, sy = sh - 1 - x; break;
            case 7: sx = sw - 1 - y, sy = sh - 1 - x; break;
            case 8: sx = sw - 1 - y, sy = x; break;
            }
            stored.setPixel(sx, sy, upright.pixel(x, y));
        }
    }
    return stored;
}

struct OrientationCase {
    unsigned exif;
    kit::ImageOrientation orientation;
    // The byte order that withExifOrientation uses for the EXIF block. Orientation 6 is tried in
    // both byte orders.
    bool bigEndian;
};

class ImageOrientationTest : public testing::TestWithParam<OrientationCase> {};

TEST_P(ImageOrientationTest, LoadedJpegComesOutUpright)
{
    const OrientationCase& c = GetParam();
    const QImage upright = quadrants(96, 64);
    auto image = kit::Image::fromData(
        withExifOrientation(encodedPicture(storedFor(upright, c.exif), "jpeg"), c.exif, c.bigEndian));
    ASSERT_TRUE(image) << image.error().describe();

    EXPECT_EQ(image->orientation(), c.orientation);
    // The size is the upright 96 × 64 even when the stored pixels are 64 × 96.
    EXPECT_EQ(image->size(), (kit::Size {96, 64}));
    expectUprightQuadrants(image->toQImage());
    // Resampled to another size the picture is upright as well.
    auto small = image->bitmap(48, 40);
    ASSERT_TRUE(small) << small.error().describe();
    EXPECT_EQ(small->size(), QSize(48, 40));
    expectUprightQuadrants(*small);
    // And its JPEG carries upright pixels, not a tag.
    auto jpeg = image->jpegData(0.9);
    ASSERT_TRUE(jpeg);
    expectUprightQuadrants(QImage::fromData(QByteArray::fromStdString(*jpeg), "JPEG"));
}

const OrientationCase orientationCases[] = {
    {1, kit::ImageOrientation::Up, false},
    {2, kit::ImageOrientation::UpMirrored, false},
    {3, kit::ImageOrientation::Down, true},
    {4, kit::ImageOrientation::DownMirrored, false},
    {5, kit::ImageOrientation::LeftMirrored, true},
    {6, kit::ImageOrientation::Right, false},
    {6, kit::ImageOrientation::Right, true},
    {7, kit::ImageOrientation::RightMirrored, false},
    {8, kit::ImageOrientation::Left, true},
};

INSTANTIATE_TEST_SUITE_P(Exif, ImageOrientationTest, testing::ValuesIn(orientationCases), [](const auto& p) {
    // This gives names such as "orientation6_big_endian".
    return "orientation" + std::to_string(p.param.exif) + (p.param.bigEndian ? "_big_endian" : "_little_endian");
});

TEST(ImageOrientation, OutOfRangeOrMalformedTagLeavesThePictureAsStored)
{
    const std::string jpeg = encodedPicture(quadrants(40, 20), "jpeg");
    // 0 and 9 fall outside the tag's range of 1 to 8, and 0xffff is far outside it. Each must load
    // as Up with the stored 40 × 20 size.
    for (unsigned bad : {0u, 9u, 0xffffu}) {
        auto image = kit::Image::fromData(withExifOrientation(jpeg, bad));
        ASSERT_TRUE(image) << bad;
        EXPECT_EQ(image->orientation(), kit::ImageOrientation::Up) << bad;
        EXPECT_EQ(image->size(), (kit::Size {40, 20}));
    }
    // A directory offset pointing past the segment is ignored, not followed.
    std::string broken = withExifOrientation(jpeg, 6);
    // The index counts 2 bytes of start marker, 4 of segment marker and length, 6 of EXIF header
    // and 4 of byte order and magic number. It overwrites the offset that follows.
    broken[2 + 4 + 6 + 4] = '\x7f'; // the low byte of the little-endian directory offset
    auto image = kit::Image::fromData(broken);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->orientation(), kit::ImageOrientation::Up);
}

TEST(ImagePng, LoadsLosslesslyWithAlpha)
{
    QImage source(30, 20, QImage::Format_ARGB32);
    source.fill(qRgba(10, 200, 30, 255));
    // The fully transparent pixel is checked only for alpha; its colour is not compared.
    source.setPixel(3, 4, qRgba(250, 0, 0, 0));
    source.setPixel(29, 19, qRgba(1, 2, 3, 128));
    auto image = kit::Image::fromData(encodedPicture(source, "png"));
    ASSERT_TRUE(image) << image.error().describe();
    EXPECT_EQ(image->size(), (kit::Size {30, 20}));

    QImage back = image->toQImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(back.pixel(0, 0), qRgba(10, 200, 30, 255));
    EXPECT_EQ(qAlpha(back.pixel(3, 4)), 0);
    EXPECT_EQ(qAlpha(back.pixel(29, 19)), 128);

    auto png = image->pngData();
    ASSERT_TRUE(png);
    QImage reencoded = QImage::fromData(QByteArray::fromStdString(*png), "PNG").convertToFormat(QImage::Format_ARGB32);
    // The PNG from pngData must decode to exactly the pixels read back, including alpha.
    EXPECT_EQ(reencoded, back);
}

TEST(ImageScale, SizeInPointsIsPixelsOverScale)
{
    kit::Image::LoadOptions options;
    options.scale = 2.0;
    // 100 × 60 pixels at scale 2 give 50 × 30 points, while pixelWidth still reports 100.
    auto image = kit::Image::fromData(encodedPicture(quadrants(100, 60), "png"), options);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->size(), (kit::Size {50, 30}));
    EXPECT_EQ(image->pixelWidth(), 100);

    // The Left orientation swaps the axes to 60 × 100 pixels, and at scale 4 that gives 15 × 25
    // points.
    auto wrapped = kit::Image::fromQImage(quadrants(100, 60), 4.0, kit::ImageOrientation::Left);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->size(), (kit::Size {15, 25}));
}

TEST(ImageQImage, WrapsAndReturnsTheBitmap)
{
    const QImage source = quadrants(64, 32);
    auto image = kit::Image::fromQImage(source);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->toQImage(), source);
    // A null QImage and a scale of 0 are both refused.
    EXPECT_FALSE(kit::Image::fromQImage(QImage()));
    EXPECT_FALSE(kit::Image::fromQImage(source, 0.0));
}

TEST(ImageJpeg, QualityChoosesSizeAndIsClamped)
{
    auto image = kit::Image::fromQImage(testing_support::stripes(200, 150, {red, green, blue, yellow}));
    ASSERT_TRUE(image);
    auto best = image->jpegData(1.0), worst = image->jpegData(0.0);
    ASSERT_TRUE(best);
    ASSERT_TRUE(worst);
    EXPECT_LT(worst->size(), best->size());
    // Quality is clamped to 0..1: 7.0 gives bytes identical to 1.0, and −1.0 gives bytes identical
    // to 0.0.
    EXPECT_EQ(*image->jpegData(7.0), *best);
    EXPECT_EQ(*image->jpegData(-1.0), *worst);

    for (const std::string* bytes : {&*best, &*worst}) {
        QImage decoded = QImage::fromData(QByteArray::fromStdString(*bytes), "JPEG");
        ASSERT_EQ(decoded.size(), QSize(200, 150));
        // The wide tolerance of 60 allows for the lowest quality. Columns 25 and 175 are the
        // centres of the first and last stripes.
        EXPECT_TRUE(near(decoded.pixel(25, 75), red, 60));
        EXPECT_TRUE(near(decoded.pixel(175, 75), yellow, 60));
    }
}

TEST(ImageJpeg, TransparentPartsEncodeBlack)
{
    QImage source(16, 16, QImage::Format_ARGB32);
    // Qt::transparent fills with alpha 0 and colour 0. The encoded pixel must come out black,
    // within a tolerance of 8.
    source.fill(Qt::transparent);
    auto image = kit::Image::fromQImage(source);
    ASSERT_TRUE(image);
    auto jpeg = image->jpegData(1.0);
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(near(QImage::fromData(QByteArray::fromStdString(*jpeg), "JPEG").pixel(8, 8), qRgb(0, 0, 0), 8));
}

// CMYK as Adobe applications write it (inverted), made with libjpeg directly
// since Qt writes no CMYK.
std::string adobeCmykJpeg(int width, int height, const unsigned char cmyk[4])
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and sets size as compression runs. The bytes are
    // copied into the string, then freed with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so that field has to be set before it is called.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        for (int k = 0; k < 4; ++k)
            row[size_t(x) * 4 + size_t(k)] = static_cast<unsigned char>(255 - cmyk[k]);
    }
    // The same row is written for every scanline, so the whole picture has one colour.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

TEST(ImageJpeg, DecodesAdobeCmyk)
{
    const unsigned char cyanHalfBlack[4] = {255, 0, 0, 128}; // → about (0, 127, 127)
    auto image = kit::Image::fromData(adobeCmykJpeg(24, 16, cyanHalfBlack));
    ASSERT_TRUE(image) << image.error().describe();
    // Tolerance 12 covers JPEG loss at quality 95 and the rounding of half black to 127.
    EXPECT_TRUE(near(image->toQImage().pixel(12, 8), qRgb(0, 127, 127), 12));
}

// Loading errors: each must be refused with its code, from the header alone
// where possible.
class ImageLoadErrors : public testing::Test {
public:
    std::string jpeg = encodedPicture(quadrants(64, 48), "jpeg");
    std::string png = encodedPicture(quadrants(64, 48), "png");
    // Each test gets a fresh fixture, so the pictures and the temporary directory are made again
    // per test.
    testing_support::TempDirectory directory;

    // The same JPEG with the frame header claiming another size.
    std::string jpegClaiming(unsigned width, unsigned height) const
    {
        std::string patched = jpeg;
        // Finds the first baseline frame header. Past its 2-byte marker come 2 bytes of length and
        // 1 byte of precision, so height sits at offsets 5–6 and width at 7–8, both big-endian.
        const size_t frame = patched.find("\xff\xc0");
        EXPECT_NE(frame, std::string::npos);
        patched[frame + 5] = static_cast<char>(height >> 8);
        patched[frame + 6] = static_cast<char>(height & 0xff);
        patched[frame + 7] = static_cast<char>(width >> 8);
        patched[frame + 8] = static_cast<char>(width & 0xff);
        return patched;
    }
};

struct LoadErrorCase {
    const char* name;
    // Builds the file content from the fixture, so cases can cut or patch its jpeg and png.
    std::function<std::string(const ImageLoadErrors&)> content;
    long code;
};

class ImageLoadErrorTable : public ImageLoadErrors, public testing::WithParamInterface<LoadErrorCase> {};

TEST_P(ImageLoadErrorTable, FileIsRefusedWithItsReason)
{
    const LoadErrorCase& c = GetParam();
    // The file is named "picture" with no extension.
    const std::string path = directory.write("picture", c.content(*this));
    auto image = kit::Image::load(path);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().domain, kit::ImageError::domain);
    EXPECT_EQ(image.error().code, c.code) << image.error().describe();
    // The description must contain the full path that was loaded.
    EXPECT_NE(image.error().description.find(path), std::string::npos) << "names the file";
}

// The cuts differ on purpose: a JPEG signature followed by text is NotAPicture, not CutShort.
// Removing bytes 8 to 32 drops the PNG header chunk (4 length, 4 type, 13 data, 4 CRC). The
// end-marker case drops only the final 2 bytes.
const LoadErrorCase loadErrorCases[] = {
    {"empty", [](const ImageLoadErrors&) { return std::string(); }, kit::ImageError::NotAPicture},
    {"text", [](const ImageLoadErrors&) { return std::string("hello, this is no picture\n"); }, kit::ImageError::NotAPicture},
    {"gif", [](const ImageLoadErrors&) { return std::string("GIF89a\x01\x00\x01\x00", 10); }, kit::ImageError::NotAPicture},
    {"jpeg_signature_then_text", [](const ImageLoadErrors&) { return std::string("\xff\xd8\xff plain text follows"); },
     kit::ImageError::NotAPicture},
    {"jpeg_cut_in_header", [](const ImageLoadErrors& f) { return f.jpeg.substr(0, 30); }, kit::ImageError::CutShort},
    {"jpeg_cut_in_data", [](const ImageLoadErrors& f) { return f.jpeg.substr(0, f.jpeg.size() / 2 + 200); },
     kit::ImageError::CutShort},
    {"jpeg_without_end_marker", [](const ImageLoadErrors& f) { return f.jpeg.substr(0, f.jpeg.size() - 2); },
     kit::ImageError::CutShort},
    {"png_cut", [](const ImageLoadErrors& f) { return f.png.substr(0, f.png.size() / 2); }, kit::ImageError::CutShort},
    {"png_without_header", [](const ImageLoadErrors& f) { return f.png.substr(0, 8) + f.png.substr(33); },
     kit::ImageError::NotAPicture},
    {"jpeg_over_pixel_limit", [](const ImageLoadErrors& f) { return f.jpegClaiming(60000, 60000); },
     kit::ImageError::TooManyPixels},
};

INSTANTIATE_TEST_SUITE_P(Pictures, ImageLoadErrorTable, testing::ValuesIn(loadErrorCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImageLoadErrors, MissingFileIsUnreadable)
{
    // A file that does not exist is Unreadable. An empty file that exists is NotAPicture instead.
    auto image = kit::Image::load(directory.path() + "/absent.jpg");
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().code, kit::ImageError::Unreadable);
}

TEST_F(ImageLoadErrors, PixelLimitIsCheckedFromTheHeader)
{
    // 60000 × 60000 would need 14 GB decoded: the refusal names the claimed
    // size, so it came from the header and not from a failed allocation.
    auto huge = kit::Image::fromData(jpegClaiming(60000, 60000));
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().description.find("60000 × 60000"), std::string::npos) << huge.error().describe();

    for (const std::string* bytes : {&jpeg, &png}) {
        kit::Image::LoadOptions options;
        // The limit is inclusive: 3072 pixels (64 × 48) load and 3071 are refused, for both JPEG
        // and PNG.
        options.maxPixels = 64 * 48;
        EXPECT_TRUE(kit::Image::fromData(*bytes, options)) << "exactly at the limit";
        options.maxPixels = 64 * 48 - 1;
        auto refused = kit::Image::fromData(*bytes, options);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, kit::ImageError::TooManyPixels);
    }
}

TEST_F(ImageLoadErrors, PictureFileLoads)
{
    // write returns the path it wrote. This file has a .jpg name, unlike the extension-less files
    // in the table.
    auto image = kit::Image::load(directory.write("photo.jpg", jpeg));
    ASSERT_TRUE(image) << image.error().describe();
    EXPECT_EQ(image->size(), (kit::Size {64, 48}));
    expectUprightQuadrants(image->toQImage());
}

} // namespace
