#pragma once

#include <cstdint>
#include <optional>

class QImage;

namespace kit {

// How the stored pixels must be turned to show the picture upright. The values
// are those of the EXIF/TIFF Orientation tag.
enum class ImageOrientation : std::uint8_t {
    Up = 1,            // as stored
    UpMirrored = 2,    // mirrored left to right
    Down = 3,          // turned 180°
    DownMirrored = 4,  // mirrored top to bottom
    LeftMirrored = 5,  // mirrored left to right, then turned 90° counter-clockwise (transposed)
    Right = 6,         // turned 90° clockwise
    RightMirrored = 7, // mirrored left to right, then turned 90° clockwise
    Left = 8,          // turned 90° counter-clockwise
};

// True when showing the picture upright swaps its width and height.
constexpr bool swapsAxes(ImageOrientation o)
{
    return o == ImageOrientation::LeftMirrored || o == ImageOrientation::Right
        || o == ImageOrientation::RightMirrored || o == ImageOrientation::Left;
}

// The orientation of an EXIF tag value; nullopt outside 1...8.
constexpr std::optional<ImageOrientation> imageOrientationFromExif(unsigned value)
{
    if (value < 1 || value > 8)
        return std::nullopt;
    return static_cast<ImageOrientation>(value);
}

// The stored pixels turned upright: mirrored first where the orientation
// says so, then turned by a multiple of 90°. Exact pixel moves, no filtering.
QImage orientedUpright(const QImage& stored, ImageOrientation orientation);

} // namespace kit
