#pragma once

#include <QRect>
#include <QRectF>

namespace kit::ui {

// Sizes and positions in points, the origin at the top left. One point is
// one device-independent pixel of Qt.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }

    QRect toQRect() const { return toQRectF().toRect(); }
    QRectF toQRectF() const { return {x, y, width, height}; }
    static Rect fromQRect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace kit::ui
