#pragma once

#include "kit/image/Expected.h"
#include "kit/Geometry.h"
#include "kit/image/Image.h"

#include <memory>
#include <optional>

namespace kit {

// An off-screen drawing surface with an alpha channel, cleared to transparent
// when made. Sizes and rectangles are in points; the surface has `scale`
// pixels per point (fractional pixel sizes round up). Belongs to the thread
// that uses it.
class BitmapContext {
public:
    static constexpr std::uint64_t maxPixels = Image::defaultMaxPixels;

    // Fails for an empty or non-finite size, or one beyond maxPixels.
    static Expected<BitmapContext> create(Size size, double scale = 1.0);

    BitmapContext(BitmapContext&&) noexcept;
    BitmapContext& operator=(BitmapContext&&) noexcept;
    ~BitmapContext();

    Size size() const;
    double scale() const;

    // Draws the whole picture upright (its orientation applied) into the
    // rectangle, stretched to fill it exactly, over what is already there.
    std::optional<Error> drawImage(const Image& image, Rect rect);

    // The surface's content as a new picture at the surface's scale. The
    // surface stays usable; later drawing does not change the picture. Fails
    // only when memory for the bitmap runs out.
    Expected<Image> image() const;

private:
    struct Surface;
    explicit BitmapContext(std::unique_ptr<Surface> surface);

    std::unique_ptr<Surface> m_surface;
};

} // namespace kit
