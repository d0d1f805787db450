/*
 * Turns a bitmap stored in one of the eight orientations upright with an optional horizontal
 * mirror followed by a clockwise rotation.
 */
#include "kit/image/ImageOrientation.h"

#include <QImage>
#include <QTransform>

namespace kit {

QImage orientedUpright(const QImage& stored, ImageOrientation orientation)
{
    bool mirror = false;
    int clockwise = 0;
    switch (orientation) {
    // Up hands back the stored image itself, sharing its pixels.
    case ImageOrientation::Up: return stored;
    case ImageOrientation::UpMirrored: mirror = true; break;
    case ImageOrientation::Down: clockwise = 180; break;
    case ImageOrientation::DownMirrored: mirror = true; clockwise = 180; break;
    case ImageOrientation::LeftMirrored: mirror = true; clockwise = 270; break;
    case ImageOrientation::Right: clockwise = 90; break;
    case ImageOrientation::RightMirrored: mirror = true; clockwise = 90; break;
    case ImageOrientation::Left: clockwise = 270; break;
    }
    // The mirror comes before the turn: LeftMirrored is a flip then 270°, which differs from
    // turning first.
    QImage result = mirror ? stored.mirrored(true, false) : stored;
    if (clockwise != 0)
        result = result.transformed(QTransform().rotate(clockwise));
    return result;
}

} // namespace kit
