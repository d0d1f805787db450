/*
 * Builds Image values from files, encoded bytes or QImages, and turns them into bitmaps or encoded
 * data on demand. load checks a file's signature before reading it whole. fromData lets the JPEG
 * or PNG codec inspect the header for size, orientation and the pixel limit, then wraps the bytes
 * in an EncodedImageSource; fromQImage wraps a bitmap in a BitmapImageSource. Every output goes
 * through bitmap(), which asks the source for pixels in stored orientation and only then turns
 * them upright.
 */
#include "kit/image/Image.h"

#include "kit/FileManager.h"
#include "kit/image/ImageError.h"
#include "kit/image/ImageSource.h"
#include "kit/image/JpegCodec.h"
#include "kit/image/PngCodec.h"

#include <QImage>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

namespace kit {
namespace {

Error imageError(long code, std::string description)
{
    return Error {ImageError::domain, code, std::move(description)};
}

bool validScale(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

// Reads the first bytes alone first, so that a large file that is no picture
// is refused without reading it whole.
Expected<std::string> readPictureFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return imageError(ImageError::Unreadable, "cannot read " + path + ": " + std::strerror(errno));
    // Eight bytes cover the PNG signature; a shorter file is tested with whatever it holds.
    std::string bytes(8, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (bytes.empty())
        return imageError(ImageError::NotAPicture, path + " is empty");
    if (!JpegCodec::hasSignature(bytes) && !PngCodec::hasSignature(bytes))
        return imageError(ImageError::NotAPicture, path + " is not a JPEG or PNG picture");
    // A file shorter than eight bytes leaves the end-of-file flag set, which would make the seeks
    // below fail.
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    if (length < 0)
        return imageError(ImageError::Unreadable, "cannot read " + path + ": " + std::strerror(errno));
    bytes.resize(static_cast<size_t>(length));
    file.seekg(0);
    file.read(bytes.data(), length);
    // A file that shrank since tellg comes up short here and is reported unreadable.
    if (file.gcount() != length)
        return imageError(ImageError::Unreadable, "cannot read " + path + ": " + std::strerror(errno));
    return bytes;
}

} // namespace

Image::Image(std::shared_ptr<const ImageSource> source, double scale, ImageOrientation orientation)
    : m_source(std::move(source)), m_scale(scale), m_orientation(orientation)
{
}

Expected<Image> Image::load(const std::string& path, const LoadOptions& options)
{
    auto bytes = readPictureFile(path);
    if (!bytes)
        return bytes.error();
    auto image = fromData(std::move(bytes).value(), options);
    // The codec's domain and code are kept; only the path is put before the description.
    if (!image)
        return Error {image.error().domain, image.error().code, path + ": " + image.error().description};
    return image;
}

Expected<Image> Image::fromData(std::string bytes, const LoadOptions& options)
{
    // The scale is checked first, so a bad scale is reported even for bytes that are no picture.
    if (!validScale(options.scale))
        return imageError(ImageError::InvalidSize, "the scale must be a positive number");
    if (bytes.empty())
        return imageError(ImageError::NotAPicture, "no picture data");

    EncodedImageSource::Format format;
    int width, height;
    ImageOrientation orientation;
    if (JpegCodec::hasSignature(bytes)) {
        // inspect gives the stored, not upright, pixel size along with the orientation; its error
        // is returned unchanged.
        auto info = JpegCodec::inspect(bytes, options.maxPixels);
        if (!info)
            return info.error();
        format = EncodedImageSource::Format::JPEG;
        width = info->width, height = info->height, orientation = info->orientation;
    } else if (PngCodec::hasSignature(bytes)) {
        auto info = PngCodec::inspect(bytes, options.maxPixels);
        if (!info)
            return info.error();
        format = EncodedImageSource::Format::PNG;
        width = info->width, height = info->height, orientation = info->orientation;
    } else {
        return imageError(ImageError::NotAPicture, "not a JPEG or PNG picture");
    }
    return Image(std::make_shared<EncodedImageSource>(std::move(bytes), format, width, height), options.scale,
                 orientation);
}

Expected<Image> Image::fromQImage(const QImage& bitmap, double scale, ImageOrientation orientation)
{
    if (bitmap.isNull())
        return imageError(ImageError::NotAPicture, "no picture in the bitmap");
    if (!validScale(scale))
        return imageError(ImageError::InvalidSize, "the scale must be a positive number");
    return Image(std::make_shared<BitmapImageSource>(bitmap), scale, orientation);
}

int Image::pixelWidth() const
{
    // The source's size is in stored orientation; where swapsAxes holds, a 4000 × 3000 stored
    // picture reports 3000 pixels wide.
    return swapsAxes(m_orientation) ? m_source->height() : m_source->width();
}

int Image::pixelHeight() const
{
    return swapsAxes(m_orientation) ? m_source->width() : m_source->height();
}

Size Image::size() const
{
    // Points are pixels over the scale: 3000 pixels at scale 2 are 1500 points.
    return {pixelWidth() / m_scale, pixelHeight() / m_scale};
}

Expected<QImage> Image::bitmap(int width, int height) const
{
    if (width <= 0 || height <= 0)
        return imageError(ImageError::InvalidSize, "a bitmap needs a width and a height above zero");
    // Resample in the stored orientation, then turn the (usually smaller) result.
    const bool swap = swapsAxes(m_orientation);
    // For a swapped orientation, an upright request for 300 × 200 asks the source for 200 × 300
    // stored pixels.
    const int storedWidth = swap ? height : width;
    const int storedHeight = swap ? width : height;
    auto stored = m_source->pixels(storedWidth, storedHeight);
    if (!stored)
        return stored.error();
    QImage resampled = std::move(stored).value();
    // A source may hand back another size; smooth scaling then makes it exactly the requested
    // stored size.
    if (resampled.width() != storedWidth || resampled.height() != storedHeight)
        resampled = resampled.scaled(storedWidth, storedHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (resampled.isNull())
        return imageError(ImageError::InvalidSize, "not enough memory for a bitmap of that size");
    // Turning after resampling moves only the target's pixels, not the full picture's.
    return orientedUpright(resampled, m_orientation);
}

QImage Image::toQImage() const
{
    // Decodes at the full upright size; any error is dropped and shows as a null QImage.
    auto upright = bitmap(pixelWidth(), pixelHeight());
    return upright ? std::move(upright).value() : QImage();
}

Expected<std::string> Image::jpegData(double quality) const
{
    auto upright = bitmap(pixelWidth(), pixelHeight());
    if (!upright)
        return upright.error();
    // The full-size upright pixels are encoded, so the orientation is applied to the pixels
    // themselves.
    return JpegCodec::encode(*upright, quality);
}

Expected<std::string> Image::pngData() const
{
    auto upright = bitmap(pixelWidth(), pixelHeight());
    if (!upright)
        return upright.error();
    return PngCodec::encode(*upright);
}

} // namespace kit
