/*
 * Tests PictureDecoder, with a limit of 1,000,000 pixels, on pictures made in memory with Qt and
 * on hand-made or damaged files. Good PNG and JPEG files must come back at their own size, with a
 * depth of 1, 8 or 32, no colour map and no fourth sample. Refused input must come back as a
 * ServiceError with status 400 or 413, and inspect() must report the 413 cases on its own. A
 * seeded damage test checks that every damaged file ends in either a picture or one of those two
 * statuses.
 */
#include "service/PictureDecoder.h"

#include "tests/service/RenderedText.h"

#include <leptonica/allheaders.h>

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

using ocrd::PictureDecoder;
using ocrd::ServiceError;

// Saves to a memory buffer at quality 90 in the named format; the result of save() is not checked.
std::string encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes.toStdString();
}

QImage filled(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(Qt::white);
    return image;
}

std::uint32_t crc32(std::string_view bytes)
{
    // Processes one bit at a time: 0u - (crc & 1u) is all ones when the low bit is set and zero
    // otherwise, so the constant is XORed in only on those steps.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string bigEndian32(std::uint32_t value)
{
    // Most significant byte first, as PNG stores numbers; 13 becomes the bytes 00 00 00 0D.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A PNG file of signature and header only: it claims a picture of the given
// size, of which no pixel data follows.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    // A chunk is its data length, then type and data, then a CRC over type and data; the data is 4
    // + 4 + 5 = 13 bytes, the length written below.
    const std::string ihdr = "IHDR" + bigEndian32(width) + bigEndian32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    return "\x89PNG\r\n\x1A\n" + bigEndian32(13) + ihdr + bigEndian32(crc32(ihdr));
}

// A real JPEG file whose frame header is changed to claim another size.
std::string jpegClaiming(std::uint16_t width, std::uint16_t height)
{
    // A real 16×16 JPEG; only its frame header is rewritten.
    std::string bytes = encode(filled(16, 16), "JPG");
    const size_t sof = bytes.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    // After the two marker bytes come a two-byte length and a one-byte precision, so height sits
    // at +5..+6 and width at +7..+8, high byte first.
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xFF);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

class PictureDecoderTest : public testing::Test {
protected:
    void SetUp() override { service_testing::ensureGuiApplication(); }

    // Maps success to 200 so that accepted and refused cases compare as one int.
    static int statusOf(const std::variant<ocrd::Picture, ServiceError>& result)
    {
        if (auto* error = std::get_if<ServiceError>(&result))
            return error->status;
        return 200;
    }

    // A limit of 1,000,000 pixels: 1000×1000 passes, 1001×1000 does not.
    PictureDecoder decoder {1'000'000};
};

TEST_F(PictureDecoderTest, DecodesJpegAndPngInTheirOwnPixels)
{
    for (const char* format : {"PNG", "JPG"}) {
        // Odd sizes such as 321×123 show that width and height are not swapped or rounded.
        QImage image(321, 123, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        auto result = decoder.decode(encode(image, format));
        ASSERT_TRUE(std::holds_alternative<ocrd::Picture>(result)) << format;
        const auto& picture = std::get<ocrd::Picture>(result);
        EXPECT_EQ(picture.width(), 321) << format;
        EXPECT_EQ(picture.height(), 123) << format;
        EXPECT_EQ(pixGetDepth(picture.pix()), 32) << format;
    }
}

TEST_F(PictureDecoderTest, BringsEveryPngKindToAnEngineDepth)
{
    // A two-colour palette picture with every pixel at index 1.
    QImage palette(40, 30, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    palette.fill(1);
    QImage transparent(40, 30, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    const QImage kinds[] = {palette, transparent, filled(40, 30, QImage::Format_Grayscale16),
                            filled(40, 30, QImage::Format_Mono), filled(40, 30, QImage::Format_Grayscale8)};
    for (const QImage& image : kinds) {
        auto result = decoder.decode(encode(image, "PNG"));
        ASSERT_TRUE(std::holds_alternative<ocrd::Picture>(result)) << image.format();
        Pix* pix = std::get<ocrd::Picture>(result).pix();
        EXPECT_TRUE(pixGetDepth(pix) == 1 || pixGetDepth(pix) == 8 || pixGetDepth(pix) == 32) << image.format();
        EXPECT_EQ(pixGetColormap(pix), nullptr) << image.format();
        EXPECT_NE(pixGetSpp(pix), 4) << image.format();
    }
    // A transparent picture is seen on white, as a viewer shows it.
    auto result = decoder.decode(encode(transparent, "PNG"));
    l_uint32 pixel = 0;
    pixGetPixel(std::get<ocrd::Picture>(result).pix(), 5, 5, &pixel);
    EXPECT_EQ(pixel & 0xFFFFFF00u, 0xFFFFFF00u);
}

// Bytes come from a function, so each file is built when its case runs, after SetUp, not when the
// table is initialized.
struct RefusedPictureCase {
    const char* name;
    std::function<std::string()> bytes;
    int status;
};

// gtest prints a case by its name alone.
void PrintTo(const RefusedPictureCase& c, std::ostream* os)
{
    *os << c.name;
}


const RefusedPictureCase refusedCases[] = {
    {"empty", [] { return std::string(); }, 400},
    {"text", [] { return std::string("hello, this is not a picture"); }, 400},
    {"gif", [] { return std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13); }, 400},
    {"png_signature_only", [] { return std::string("\x89PNG\r\n\x1A\n", 8); }, 400},
    {"jpeg_marker_only", [] { return std::string("\xFF\xD8\xFF", 3); }, 400},
    {"png_header_without_pixels", [] { return pngHeaderOnly(100, 100); }, 400},
    {"truncated_png", [] {
         QImage image(200, 200, QImage::Format_RGB32);
         image.fill(Qt::blue);
         std::string bytes = encode(image, "PNG");
         return bytes.substr(0, bytes.size() / 2);
     }, 400},
    {"png_over_pixel_limit", [] { return encode(filled(1001, 1000), "PNG"); }, 413},
    {"jpeg_over_pixel_limit", [] { return encode(filled(1000, 1001), "JPG"); }, 413},
    // Decompression bombs: tiny files that claim billions of pixels are refused from the header alone.
    {"png_claiming_4_billion_pixels", [] { return pngHeaderOnly(65536, 65536); }, 413},
    {"png_claiming_width_beyond_int", [] { return pngHeaderOnly(0x7FFFFFFF, 2); }, 413},
    {"jpeg_claiming_4_billion_pixels", [] { return jpegClaiming(65500, 65500); }, 413},
};

class RefusedPicture : public PictureDecoderTest, public testing::WithParamInterface<RefusedPictureCase> {};

TEST_P(RefusedPicture, GivesItsStatus)
{
    // Built once, so that decode() and inspect() see the same bytes.
    const std::string bytes = GetParam().bytes();
    EXPECT_EQ(statusOf(decoder.decode(bytes)), GetParam().status);
    auto inspected = decoder.inspect(bytes);
    // inspect() is checked only for size refusals; for the 400 cases it may report nothing.
    if (GetParam().status == 413) {
        ASSERT_TRUE(inspected);
        EXPECT_EQ(inspected->status, 413);
        EXPECT_EQ(inspected->code, ServiceError::imageSizeError);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedPicture, testing::ValuesIn(refusedCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PictureDecoderTest, LimitIsInclusive)
{
    // Exactly 1,000,000 pixels is accepted.
    EXPECT_EQ(statusOf(decoder.decode(encode(filled(1000, 1000), "PNG"))), 200);
}

} // namespace

namespace {

// Damaged files of both formats, made by changing bytes of good ones at
// random (fixed seed): each is decoded or refused, never a crash (the
// sanitizer build checks the memory accesses too).
TEST_F(PictureDecoderTest, DamagedFilesAreDecodedOrRefused)
{
    // A fixed seed makes every run damage the same bytes in the same way.
    std::mt19937 random(20240601);
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(10, 10, 60, 30, Qt::black);
    for (const char* format : {"PNG", "JPG"}) {
        const std::string good = encode(image, format);
        for (int round = 0; round < 150; ++round) {
            std::string bytes = good;
            // One to eight bytes are overwritten at random positions.
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i)
                bytes[random() % bytes.size()] = static_cast<char>(random());
            // Every fifth round also cuts the file to a random shorter length, possibly to zero.
            if (round % 5 == 0)
                bytes.resize(random() % bytes.size());
            auto result = decoder.decode(bytes);
            if (auto* error = std::get_if<ServiceError>(&result)) {
                EXPECT_TRUE(error->status == 400 || error->status == 413) << format << " round " << round;
            } else {
                const auto& picture = std::get<ocrd::Picture>(result);
                // A picture that is accepted must have a non-zero area.
                EXPECT_GT(picture.width() * picture.height(), 0);
            }
        }
    }
}

} // namespace
