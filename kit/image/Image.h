#pragma once

#include "kit/image/Expected.h"
#include "kit/Geometry.h"
#include "kit/image/ImageOrientation.h"

#include <cstdint>
#include <memory>
#include <string>

class QImage;

namespace kit {

class ImageSource;

struct ImageLoadOptions {
    static constexpr std::uint64_t defaultMaxPixels = 100'000'000;

    // Pictures with more pixels are refused from their header, before any
    // bitmap is allocated.
    std::uint64_t maxPixels = defaultMaxPixels;
    // Pixels per point of the loaded picture.
    double scale = 1.0;
};

// A picture: its pixels, its size in points, its scale (pixels per point) and
// the orientation in which it is shown. A value type: copies share the same
// immutable pixels, so copying is cheap and an Image may be read from any
// thread.
//
// A picture loaded from a file keeps its compressed bytes and is decoded only
// when it is drawn or encoded, at no more than the size the drawing needs
// (JPEG data is decoded straight to a reduced size where the target is
// smaller). Decoding therefore happens again on each use, and a decoding
// fault shows up as an error of that use.
class Image {
public:
    static constexpr std::uint64_t defaultMaxPixels = ImageLoadOptions::defaultMaxPixels;
    using LoadOptions = ImageLoadOptions;

    // Loads a JPEG or PNG picture, honouring its EXIF orientation. Reads the
    // headers and checks the data is complete; the pixels are decoded later.
    static Expected<Image> load(const std::string& path, const LoadOptions& options = {});
    static Expected<Image> fromData(std::string bytes, const LoadOptions& options = {});

    // Wraps a bitmap (shared, not copied). A null QImage is an error.
    static Expected<Image> fromQImage(const QImage& bitmap, double scale = 1.0,
                                      ImageOrientation orientation = ImageOrientation::Up);

    // Upright size in points: the upright pixel size divided by the scale.
    Size size() const;
    double scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }
    // Upright size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;

    // The upright picture resampled to exactly width × height pixels (smooth
    // filtering, proportions not kept).
    Expected<QImage> bitmap(int width, int height) const;
    // The upright picture at its own pixel size; a null QImage when it cannot
    // be decoded.
    QImage toQImage() const;

    // JPEG bytes of the upright picture; quality 0.0 (smallest) to 1.0 (best),
    // values outside are clamped. Transparent parts come out black.
    Expected<std::string> jpegData(double quality) const;
    // PNG bytes of the upright picture, alpha kept.
    Expected<std::string> pngData() const;

private:
    Image(std::shared_ptr<const ImageSource> source, double scale, ImageOrientation orientation);

    std::shared_ptr<const ImageSource> m_source;
    double m_scale = 1.0;
    ImageOrientation m_orientation = ImageOrientation::Up;
};

} // namespace kit
