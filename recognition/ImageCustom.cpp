/*
 * Redraws pictures into a new bitmap of a given size and turns their JPEG or PNG data into Base64
 * text. Every encoder goes through one helper, which passes an encoding failure on as the error
 * instead of encoding nothing.
 */
#include "recognition/ImageCustom.h"

#include "kit/Base64.h"
#include "kit/image/BitmapContext.h"

namespace custom {
namespace {

// An error from image encoding is returned as it is, so only real bytes reach the Base64 encoder.
kit::Expected<std::string> base64Of(const kit::Expected<std::string>& encoded, kit::Base64Lines lines)
{
    if (!encoded)
        return encoded.error();
    return kit::base64Encode(*encoded, lines);
}

} // namespace

kit::Expected<kit::Image> scaleToSize(const kit::Image& image, kit::Size size)
{
    auto context = kit::BitmapContext::create(size, 1.0);
    if (!context)
        return context.error();
    // Drawing into the full rectangle stretches the picture to fill it. A draw error is returned
    // instead of a half-drawn picture.
    if (auto error = context->drawImage(image, kit::Rect {0, 0, size.width, size.height}))
        return *error;
    return context->image();
}

kit::Expected<std::string> base64String3(const kit::Image& image)
{
    return base64Of(image.jpegData(1.0), kit::Base64Lines::None);
}

kit::Expected<std::string> base64StringJPEG(const kit::Image& image)
{
    return base64Of(image.jpegData(0.0), kit::Base64Lines::Every64WithCRLF);
}

kit::Expected<std::string> base64String2(const kit::Image& image)
{
    return base64Of(image.pngData(), kit::Base64Lines::Every64WithCRLF);
}

kit::Expected<std::string> base64String1(const kit::Image& image)
{
    // The encoded bytes read as UTF-8 text: Base64 is ASCII, so the same text.
    return base64Of(image.pngData(), kit::Base64Lines::Every64WithCRLF);
}

} // namespace custom
