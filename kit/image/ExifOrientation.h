#pragma once

#include "kit/image/ImageOrientation.h"

#include <optional>
#include <string_view>

namespace kit {

// Reads the Orientation tag (0x0112) of the first image directory of EXIF
// data: a TIFF structure, optionally preceded by the "Exif\0\0" header that
// JPEG APP1 segments carry. nullopt when the data holds no valid tag.
// Every offset is checked against the data, whatever the data claims.
std::optional<ImageOrientation> exifOrientation(std::string_view exif);

} // namespace kit
