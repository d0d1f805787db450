#pragma once

#include "kit/image/Expected.h"
#include "kit/image/ImageOrientation.h"

#include <cstdint>
#include <string>
#include <string_view>

class QImage;

namespace kit {

// JPEG reading and writing straight on libjpeg-turbo: header inspection
// without decoding, decoding to a reduced size in the decoder itself, and
// encoding into memory without intermediate copies.
class JpegCodec {
public:
    struct Info {
        int width = 0; // stored pixels, before the orientation is applied
        int height = 0;
        ImageOrientation orientation = ImageOrientation::Up;
    };

    static bool hasSignature(std::string_view bytes);

    // Reads the headers (size, EXIF orientation), refuses more than maxPixels
    // and data that ends before the end-of-image marker. Decodes no pixels.
    static Expected<Info> inspect(std::string_view bytes, std::uint64_t maxPixels);

    // Decodes the stored pixels (orientation not applied) as Format_RGB32, at
    // the smallest of the decoder's reductions (n/8, n = 1...8) that is at
    // least minWidth × minHeight, or at full size.
    static Expected<QImage> decode(std::string_view bytes, int minWidth, int minHeight);

    // Encodes a bitmap (any format; alpha is dropped over black). Quality is
    // clamped to 0.0...1.0; from 0.9 up the colour is kept at full resolution.
    static Expected<std::string> encode(const QImage& bitmap, double quality);
};

} // namespace kit
