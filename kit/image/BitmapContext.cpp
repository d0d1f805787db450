/*
 * Keeps a drawing surface whose size is in points, times the scale, rounded up to pixels, with its
 * bitmap allocated only when a drawing needs it. create checks the scale and the pixel count and
 * sets up a blank Surface. drawImage turns the point rectangle into rounded pixel edges and skips
 * drawings that miss the surface. Otherwise it either paints a decoded picture with QPainter or
 * adopts the picture as the bitmap when it exactly covers a still-blank surface. image() hands out
 * the current bitmap, or a fresh transparent one while nothing has been drawn.
 */
#include "kit/image/BitmapContext.h"

#include "kit/image/ImageError.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace kit {
namespace {

Error imageError(long code, std::string description)
{
    return Error {ImageError::domain, code, std::move(description)};
}

// QImage gives a null image when it cannot allocate; fill is skipped then, and callers test isNull
// to report the lack of memory.
QImage transparentBitmap(int width, int height)
{
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!bitmap.isNull())
        bitmap.fill(Qt::transparent);
    return bitmap;
}

} // namespace

// The bitmap is allocated on the first drawing that needs it: a drawing that
// covers the whole blank surface simply becomes its content.
struct BitmapContext::Surface {
    // Pixel sizes already rounded up from points times scale, and size() divides back: a 10.2
    // point width at scale 2 is ceil(20.4) = 21 pixels and reports 10.5 points.
    int width = 0;
    int height = 0;
    double scale = 1.0;
    QImage bitmap; // null while blank
};

BitmapContext::BitmapContext(std::unique_ptr<Surface> surface) : m_surface(std::move(surface)) { }
BitmapContext::BitmapContext(BitmapContext&&) noexcept = default;
BitmapContext& BitmapContext::operator=(BitmapContext&&) noexcept = default;
BitmapContext::~BitmapContext() = default;

Expected<BitmapContext> BitmapContext::create(Size size, double scale)
{
    // Rejects NaN, infinities, zero and negatives before the scale multiplies the size.
    if (!std::isfinite(scale) || scale <= 0)
        return imageError(ImageError::InvalidSize, "the scale must be a positive number");
    const double width = std::ceil(size.width * scale);
    const double height = std::ceil(size.height * scale);
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1)
        return imageError(ImageError::InvalidSize, "a drawing surface needs a width and a height above zero");
    // The product is taken in double so it cannot overflow an integer: 20000 × 10000 = 2e8 exceeds
    // the default 100,000,000 and is refused.
    if (width * height > double(maxPixels))
        return imageError(ImageError::InvalidSize, "a drawing surface of more than " + std::to_string(maxPixels) + " pixels");
    auto surface = std::make_unique<Surface>();
    // Each side is at least 1 here, so neither alone exceeds maxPixels.
    surface->width = static_cast<int>(width);
    surface->height = static_cast<int>(height);
    surface->scale = scale;
    return BitmapContext(std::move(surface));
}

Size BitmapContext::size() const
{
    return {m_surface->width / m_surface->scale, m_surface->height / m_surface->scale};
}

double BitmapContext::scale() const
{
    return m_surface->scale;
}

std::optional<Error> BitmapContext::drawImage(const Image& image, Rect rect)
{
    Surface& s = *m_surface;
    // Pixel positions of the four edges; a negative width or height puts the far edge first, which
    // the min and max below put back in order.
    const double edges[] = {rect.x * s.scale, rect.y * s.scale, (rect.x + rect.width) * s.scale,
                            (rect.y + rect.height) * s.scale};
    for (double e : edges) {
        if (!std::isfinite(e))
            return imageError(ImageError::InvalidSize, "the rectangle to draw into is not finite");
    }
    // Edges round to whole pixels: x from 0.3 to 10.6 at scale 1 covers pixels 0 to 11, and a
    // rectangle narrower than half a pixel can round to no width at all.
    const double left = std::round(std::min(edges[0], edges[2])), right = std::round(std::max(edges[0], edges[2]));
    const double top = std::round(std::min(edges[1], edges[3])), bottom = std::round(std::max(edges[1], edges[3]));
    // An empty or wholly off-surface rectangle is a success with nothing drawn, not an error.
    if (right <= left || bottom <= top || right <= 0 || bottom <= 0 || left >= s.width || top >= s.height)
        return std::nullopt; // nothing of the picture lands on the surface

    const double targetWidth = right - left, targetHeight = bottom - top;
    // For a 100 × 100 surface this path is taken once the target exceeds 40,000 pixels; the
    // picture is then decoded at its own pixel size, not at the target's.
    if (targetWidth * targetHeight > 4.0 * s.width * s.height) {
        // Mostly outside the surface: let the painter sample only what shows,
        // rather than resample the picture to a huge bitmap.
        QImage upright = image.toQImage();
        if (upright.isNull())
            return imageError(ImageError::Corrupt, "the picture cannot be decoded");
        if (s.bitmap.isNull())
            s.bitmap = transparentBitmap(s.width, s.height);
        if (s.bitmap.isNull())
            return imageError(ImageError::InvalidSize, "not enough memory for the drawing surface");
        QPainter painter(&s.bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(left, top, targetWidth, targetHeight), upright);
        return std::nullopt;
    }

    // Decodes straight to the target pixel size, so the stretching is done by Image::bitmap and
    // the painter below only places the result.
    auto upright = image.bitmap(static_cast<int>(targetWidth), static_cast<int>(targetHeight));
    if (!upright)
        return upright.error();
    // Only a still-blank surface that the target covers exactly can take the decoded bitmap as is;
    // anything else must be blended over transparent pixels.
    if (s.bitmap.isNull() && left == 0 && top == 0 && targetWidth == s.width && targetHeight == s.height) {
        // Drawn over full transparency, the picture is the whole content.
        s.bitmap = std::move(upright).value().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (s.bitmap.isNull())
            return imageError(ImageError::InvalidSize, "not enough memory for the drawing surface");
        return std::nullopt;
    }
    if (s.bitmap.isNull())
        s.bitmap = transparentBitmap(s.width, s.height);
    if (s.bitmap.isNull())
        return imageError(ImageError::InvalidSize, "not enough memory for the drawing surface");
    // QPainter's default source-over blending keeps earlier drawings visible under the picture's
    // transparent parts.
    QPainter painter(&s.bitmap);
    painter.drawImage(QPoint(static_cast<int>(left), static_cast<int>(top)), *upright);
    return std::nullopt;
}

Expected<Image> BitmapContext::image() const
{
    const Surface& s = *m_surface;
    // QImage copies share pixels until one is written, so drawing later on the surface detaches
    // its own copy rather than changing the returned picture.
    QImage content = s.bitmap.isNull() ? transparentBitmap(s.width, s.height) : s.bitmap;
    if (content.isNull())
        return imageError(ImageError::InvalidSize, "not enough memory for the drawing surface");
    return Image::fromQImage(content, s.scale);
}

} // namespace kit
