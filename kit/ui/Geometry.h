#pragma once

#include "kit/Geometry.h"

#include <QRect>
#include <QRectF>

namespace kit::ui {

// One point is one device-independent pixel of Qt.
using kit::Point;
using kit::Rect;
using kit::Size;

inline QRectF toQRectF(const Rect& r)
{
    return {r.x, r.y, r.width, r.height};
}

inline QRect toQRect(const Rect& r)
{
    return toQRectF(r).toRect();
}

inline Rect rectFromQRect(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace kit::ui
