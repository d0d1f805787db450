#pragma once

#include "kit/image/Expected.h"
#include "kit/image/ImageOrientation.h"

#include <cstdint>
#include <string>
#include <string_view>

class QImage;

namespace kit {

// PNG reading and writing: the chunk structure is checked here (size, EXIF
// orientation from an eXIf chunk, completeness); the pixels go through Qt.
class PngCodec {
public:
    struct Info {
        int width = 0;
        int height = 0;
        ImageOrientation orientation = ImageOrientation::Up;
    };

    static bool hasSignature(std::string_view bytes);

    // Walks the chunks without decoding pixels: refuses more than maxPixels
    // and data without its closing IEND chunk.
    static Expected<Info> inspect(std::string_view bytes, std::uint64_t maxPixels);

    // The stored pixels, orientation not applied.
    static Expected<QImage> decode(std::string_view bytes);

    static Expected<std::string> encode(const QImage& bitmap);
};

} // namespace kit
