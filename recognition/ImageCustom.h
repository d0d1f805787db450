#pragma once

#include "kit/image/Expected.h"
#include "kit/Geometry.h"
#include "kit/image/Image.h"

#include <string>

// Resizing and Base64 encoders for pictures. Each returns a new value and
// leaves the picture as it is; an error stands in for a picture that cannot
// be decoded.
namespace custom {

// A new picture of exactly `size` points at scale 1, the whole receiver drawn
// upright and stretched to fill it (proportions not kept).
kit::Expected<kit::Image> scaleToSize(const kit::Image& image, kit::Size size);

// JPEG at quality 1.0, Base64 without line breaks. The one the app sends.
kit::Expected<std::string> base64String3(const kit::Image& image);

// JPEG at quality 0.0, Base64 in 64-character lines joined by CR LF.
kit::Expected<std::string> base64StringJPEG(const kit::Image& image);

// PNG, Base64 in 64-character lines joined by CR LF. Both give the same text.
kit::Expected<std::string> base64String2(const kit::Image& image);
kit::Expected<std::string> base64String1(const kit::Image& image);

} // namespace custom
