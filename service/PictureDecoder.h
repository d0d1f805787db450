#pragma once

#include "service/Picture.h"
#include "service/ServiceError.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace ocrd {

// Turns the bytes of a JPEG or PNG file into a picture. The pixel count is
// read from the file's header and checked before anything is decompressed,
// so a small file that claims a huge picture costs nothing.
class PictureDecoder {
public:
    explicit PictureDecoder(std::uint64_t maxPixels);

    // Reads only the file's header: 400 for bytes that are not a JPEG or PNG
    // file, 413 for a picture over the pixel limit, none when it may be decoded.
    std::optional<ServiceError> inspect(std::string_view bytes) const;

    // inspect(), then the whole picture; 400 when it cannot be decoded.
    std::variant<Picture, ServiceError> decode(std::string_view bytes) const;

    std::uint64_t maxPixels() const { return m_maxPixels; }

private:
    std::uint64_t m_maxPixels;
};

} // namespace ocrd
