#pragma once

// Pictures for the image tests, made with Qt's own encoders so that the code
// under test does not judge its own output. Header-only: it needs Qt Gui,
// which only the programs that test pictures link.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace testing_support {

// Bytes of a picture in the given format ("jpeg" or "png").
inline std::string encodedPicture(const QImage& image, const char* format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes.toStdString();
}

// A picture of four plain quadrants: red, green above; blue, yellow below.
inline QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? qRgb(255, 255, 0) : qRgb(0, 0, 255)) : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    return image;
}

// Vertical stripes of equal width in the given colours.
inline QImage stripes(int width, int height, const std::initializer_list<QRgb>& colours)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int count = static_cast<int>(colours.size());
    for (int x = 0; x < width; ++x) {
        const QRgb colour = colours.begin()[x * count / width];
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, colour);
    }
    return image;
}

// True when every channel is within the tolerance (JPEG is lossy).
inline bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// An EXIF APP1 segment holding one tag, Orientation, in a TIFF structure of
// the given byte order; inserted right after the JPEG's start marker.
inline std::string withExifOrientation(const std::string& jpeg, unsigned orientation, bool bigEndian = false)
{
    std::string tiff;
    auto u16 = [&](unsigned v) {
        const char hi = static_cast<char>(v >> 8 & 0xff), lo = static_cast<char>(v & 0xff);
        tiff += bigEndian ? std::string {hi, lo} : std::string {lo, hi};
    };
    auto u32 = [&](std::uint32_t v) {
        if (bigEndian) {
            u16(v >> 16);
            u16(v & 0xffff);
        } else {
            u16(v & 0xffff);
            u16(v >> 16);
        }
    };
    tiff += bigEndian ? "MM" : "II";
    u16(42);
    u32(8);      // first directory right after the header
    u16(1);      // one entry
    u16(0x0112); // Orientation
    u16(3);      // SHORT
    u32(1);      // one value
    u16(orientation);
    u16(0);      // padding of the value field
    u32(0);      // no next directory

    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const size_t length = payload.size() + 2;
    std::string segment = "\xff\xe1";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xff);
    segment += payload;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

} // namespace testing_support
