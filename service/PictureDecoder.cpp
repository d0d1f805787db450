/*
 * Decodes JPEG or PNG bytes in two stages. inspect identifies the format by its leading bytes and
 * checks the stated pixel count from header data alone. decode runs inspect again, then hands the
 * bytes to leptonica's format-specific reader. The result is then reduced to 1, 8 or 32 bits
 * without colormap or alpha, and ownership passes to the Picture.
 */
#include "service/PictureDecoder.h"

#include <leptonica/allheaders.h>

#include <string>
#include <utility>

namespace ocrd {
namespace {

enum class Format { Unknown, Jpeg, Png };

Format formatOf(std::string_view bytes)
{
    // Only the leading signature bytes are compared; everything after them is left to the header
    // reader.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF")
        return Format::Jpeg;
    if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n")
        return Format::Png;
    return Format::Unknown;
}

// The size a PNG file states in its IHDR chunk, which the format puts first.
// Read here because the library refuses sizes it finds implausible before
// saying what they are.
std::optional<std::pair<std::uint64_t, std::uint64_t>> pngSize(std::string_view bytes)
{
    // In a PNG, the chunk name sits at offsets 12 to 15, after the 8-byte signature and the
    // chunk's 4-byte length. Width and height follow at offsets 16 and 20.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    auto bigEndian32 = [&](size_t at) {
        std::uint64_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return std::pair {bigEndian32(16), bigEndian32(20)};
}

std::string sizeText(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Brings a decoded image into the forms the engine takes: no colormap, no
// alpha (blended onto white, as a viewer shows it), and 1, 8 or 32 bits.
Pix* normalized(Pix* pix)
{
    auto replace = [&pix](Pix* next) {
        // A null or identical result leaves the current image in place, so a failed conversion
        // keeps the previous stage instead of losing the image.
        if (next && next != pix) {
            pixDestroy(&pix);
            pix = next;
        }
    };
    if (pixGetColormap(pix))
        replace(pixRemoveColormap(pix, REMOVE_CMAP_BASED_ON_SRC));
    // Only 32-bit images with four samples per pixel carry alpha.
    if (pixGetDepth(pix) == 32 && pixGetSpp(pix) == 4)
        replace(pixAlphaBlendUniform(pix, 0xffffff00));
    const int depth = pixGetDepth(pix);
    // Any other depth, such as 2, 4 or 16 bits, is brought to 8 bits.
    if (depth != 1 && depth != 8 && depth != 32)
        replace(pixConvertTo8(pix, 0));
    return pix;
}

} // namespace

PictureDecoder::PictureDecoder(std::uint64_t maxPixels)
    : m_maxPixels(maxPixels)
{
}

std::optional<ServiceError> PictureDecoder::inspect(std::string_view bytes) const
{
    const Format format = formatOf(bytes);
    if (format == Format::Unknown)
        return ServiceError::badRequest(ServiceError::imageFormatError, "the image is not a JPEG or PNG picture");
    auto tooLarge = [this](std::uint64_t width, std::uint64_t height) -> std::optional<ServiceError> {
        // The limit itself passes: a width times height equal to m_maxPixels is allowed.
        if (width * height <= m_maxPixels)
            return std::nullopt;
        return ServiceError::tooLarge("the picture has " + sizeText(width, height) + " pixels, more than the limit of "
                                      + std::to_string(m_maxPixels));
    };
    // A PNG is checked against its own IHDR first, so an oversized picture gets a 413 that states
    // its size. A PNG too short for IHDR falls through to the general header reader.
    if (format == Format::Png)
        if (auto size = pngSize(bytes))
            if (auto error = tooLarge(size->first, size->second))
                return error;

    l_int32 headerFormat = 0, width = 0, height = 0, bps = 0, spp = 0, colormapped = 0;
    // Any read failure, or a width or height that is not positive, becomes a 400 format error.
    if (pixReadHeaderMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size(), &headerFormat, &width, &height,
                         &bps, &spp, &colormapped)
            != 0
        || width <= 0 || height <= 0)
        return ServiceError::badRequest(ServiceError::imageFormatError, "the picture's header cannot be read");
    // For a PNG that passed above, this repeats the check with the size leptonica reads.
    return tooLarge(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
}

std::variant<Picture, ServiceError> PictureDecoder::decode(std::string_view bytes) const
{
    // decode repeats inspect so that it is complete on its own, as when it runs on an engine's
    // thread.
    if (auto error = inspect(bytes))
        return *error;
    const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
    Pix* pix = nullptr;
    if (formatOf(bytes) == Format::Jpeg) {
        l_int32 warnings = 0;
        // A reduction of 1 decodes at full size, without a colormap; warnings are collected but
        // not acted on.
        pix = pixReadMemJpeg(data, bytes.size(), 0, 1, &warnings, 0);
    } else {
        pix = pixReadMemPng(data, bytes.size());
    }
    // Null here means leptonica failed on data whose header had read correctly.
    if (!pix)
        return ServiceError::badRequest(ServiceError::imageFormatError, "the picture cannot be decoded");
    // From here normalized owns pix, and whatever it returns passes to the Picture.
    return Picture(normalized(pix));
}

} // namespace ocrd
