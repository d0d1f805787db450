/*
 * Handles PNG in two passes. inspect walks the chunk structure itself, checking the IHDR size
 * against a pixel limit, taking the orientation from eXIf chunks and requiring IEND, without
 * decoding pixels. decode and encode go through Qt's image reader and writer over an in-memory
 * buffer. Before reading, decode raises Qt's process-wide allocation limit as far as the picture's
 * header requires.
 */
#include "kit/image/PngCodec.h"

#include "kit/image/ExifOrientation.h"
#include "kit/image/ImageError.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <climits>
#include <mutex>

namespace kit {
namespace {

constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);

Error imageError(long code, std::string description)
{
    return Error {ImageError::domain, code, std::move(description)};
}

// Reads four bytes at at as a big-endian number; the caller must make sure they exist.
std::uint32_t bigEndian32(std::string_view bytes, size_t at)
{
    auto b = [&](size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Qt refuses to allocate images above a process-wide limit (256 MB by
// default). Pixel counts are limited before decoding here, so the limit is
// raised, once and never lowered, to what the pictures that passed need.
void allowAllocation(int width, int height)
{
    static std::mutex mutex;
    // Allows 8 bytes per pixel and rounds to whole megabytes, plus one. For example, 10000 × 10000
    // gives 800,000,000 bytes, which is 762 MB, so the limit becomes 763.
    const std::uint64_t megabytes = (std::uint64_t(width) * std::uint64_t(height) * 8) / (1024 * 1024) + 1;
    std::lock_guard lock(mutex);
    const int current = QImageReader::allocationLimit();
    // A current limit of 0 is left alone and so is a larger one, so the limit only ever rises. The
    // mutex keeps two threads from lowering each other's raise.
    if (current != 0 && std::uint64_t(current) < megabytes)
        QImageReader::setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(megabytes, INT_MAX)));
}

} // namespace

bool PngCodec::hasSignature(std::string_view bytes)
{
    return bytes.substr(0, signature.size()) == signature;
}

Expected<PngCodec::Info> PngCodec::inspect(std::string_view bytes, std::uint64_t maxPixels)
{
    if (!hasSignature(bytes))
        return imageError(ImageError::NotAPicture, "not a PNG picture");
    constexpr size_t chunkOverhead = 12; // length, type, CRC
    Info info;
    bool sawHeader = false;
    size_t at = signature.size();
    // at never passes bytes.size(), because each step adds only what the check below proved is
    // present. The unsigned subtractions therefore cannot wrap.
    while (true) {
        if (bytes.size() - at < chunkOverhead)
            return imageError(ImageError::CutShort, "the PNG data is cut short");
        const std::uint32_t length = bigEndian32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        // Lengths above 2^31 − 1 are not allowed in PNG.
        if (length > 0x7fffffffu)
            return imageError(ImageError::NotAPicture, "not a readable PNG picture: bad chunk length");
        // The whole chunk, including its data and CRC, must fit in what remains.
        if (bytes.size() - at - chunkOverhead < length)
            return imageError(ImageError::CutShort, "the PNG data is cut short");
        const std::string_view data = bytes.substr(at + 8, length);

        if (!sawHeader) {
            // The first chunk must be IHDR with its fixed 13 data bytes, which were proved present
            // above.
            if (type != "IHDR" || length != 13)
                return imageError(ImageError::NotAPicture, "not a readable PNG picture: no header chunk");
            const std::uint32_t width = bigEndian32(data, 0);
            const std::uint32_t height = bigEndian32(data, 4);
            if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
                return imageError(ImageError::NotAPicture, "not a readable PNG picture: bad size");
            if (std::uint64_t(width) * height > maxPixels) {
                return imageError(ImageError::TooManyPixels,
                                  "the picture has " + std::to_string(width) + " × " + std::to_string(height)
                                      + " pixels, more than the limit of " + std::to_string(maxPixels));
            }
            info.width = static_cast<int>(width);
            info.height = static_cast<int>(height);
            sawHeader = true;
        } else if (type == "eXIf") {
            // An eXIf chunk without a readable orientation keeps the earlier value, and a later
            // readable one replaces it.
            info.orientation = exifOrientation(data).value_or(info.orientation);
        } else if (type == "IEND") {
            // Chunks after IEND are never read.
            return info;
        }
        at += chunkOverhead + length;
    }
}

Expected<QImage> PngCodec::decode(std::string_view bytes)
{
    // fromRawData does not copy, so bytes must outlive the reader.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false); // the orientation is applied by the caller
    // size() reads only the header, so the limit can be raised before read() allocates.
    const QSize size = reader.size();
    if (size.isValid())
        allowAllocation(size.width(), size.height());
    QImage image;
    if (!reader.read(&image))
        return imageError(ImageError::Corrupt, "cannot decode the PNG picture: " + reader.errorString().toStdString());
    return image;
}

Expected<std::string> PngCodec::encode(const QImage& bitmap)
{
    if (bitmap.isNull())
        return imageError(ImageError::EncodingFailed, "no picture to encode");
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(bitmap))
        return imageError(ImageError::EncodingFailed, "cannot encode PNG: " + writer.errorString().toStdString());
    // Copies Qt's buffer into the returned string.
    return out.toStdString();
}

} // namespace kit
