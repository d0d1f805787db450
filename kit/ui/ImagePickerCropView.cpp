/*
 * Holds the crop square in the picture's own pixels and maps it into the view on every paint and
 * mouse event through a single scale, viewScale, which fits the frame inside the view less a
 * margin. A press near a corner starts a resize around the opposite corner. A press elsewhere
 * inside the square starts a move. Each change passes through clamped, so the square stays inside
 * the frame and is never smaller than minimumSide unless the frame itself is. Only cropRect trims
 * the square back to the picture.
 */
#include "kit/ui/ImagePickerCropView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {
constexpr double cornerGrab = 28; // view points around a corner that start a resize
constexpr double margin = 16;
}

ImagePickerCropView::ImagePickerCropView(QImage preview, QSize pictureSize, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_pictureSize(pictureSize)
{
    setObjectName("ImagePickerCropView");
    setMouseTracking(false);
    // The square starts as the whole frame.
    m_crop = frame();
}

QRectF ImagePickerCropView::frame() const
{
    // The frame is a square of the longer side, centred on the picture. For example, a 4000×3000
    // picture gives (0, −500, 4000, 4000), reaching 500 pixels past the top and bottom.
    const double side = std::max(m_pictureSize.width(), m_pictureSize.height());
    return QRectF((m_pictureSize.width() - side) / 2, (m_pictureSize.height() - side) / 2, side, side);
}

QRect ImagePickerCropView::cropRect() const
{
    // The width is used for both sides because the square's sides are equal. Clipping to the
    // picture can make the result non-square: the starting frame of a 4000×3000 picture gives (0,
    // 0, 4000, 3000).
    QRect rect(int(std::lround(m_crop.x())), int(std::lround(m_crop.y())), int(std::lround(m_crop.width())),
               int(std::lround(m_crop.width())));
    return rect.intersected(QRect(QPoint(0, 0), m_pictureSize));
}

void ImagePickerCropView::setCropRect(const QRectF& rect)
{
    // The shorter side of the given rectangle is used, so the result stays square.
    double side = std::min(rect.width(), rect.height());
    m_crop = clamped(QRectF(rect.topLeft(), QSizeF(side, side)));
    update();
}

double ImagePickerCropView::viewScale() const
{
    if (m_pictureSize.isEmpty())
        return 1;
    // For example, a 400×600 view with a 16-point margin has 368×568 points of room. For a
    // 4000-pixel frame, that gives 368/4000 = 0.092 points per pixel.
    double w = std::max(1.0, width() - 2 * margin);
    double h = std::max(1.0, height() - 2 * margin);
    return std::min(w, h) / frame().width();
}

QRectF ImagePickerCropView::pictureArea() const
{
    double s = viewScale();
    QSizeF size(m_pictureSize.width() * s, m_pictureSize.height() * s);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF ImagePickerCropView::cropArea() const
{
    double s = viewScale();
    QPointF origin = pictureArea().topLeft();
    return QRectF(origin + m_crop.topLeft() * s, m_crop.size() * s);
}

QRectF ImagePickerCropView::clamped(QRectF rect) const
{
    const QRectF bounds = frame();
    // The lower bound drops to the frame's width when the frame is smaller than minimumSide, so
    // std::clamp always gets lo ≤ hi. The position is then moved so the whole square lies inside
    // the frame.
    double side = std::clamp(rect.width(), std::min(minimumSide, bounds.width()), bounds.width());
    rect.setSize({side, side});
    rect.moveLeft(std::clamp(rect.left(), bounds.left(), bounds.right() - side));
    rect.moveTop(std::clamp(rect.top(), bounds.top(), bounds.bottom() - side));
    return rect;
}

void ImagePickerCropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), Qt::black);
    QRectF picture = pictureArea();
    painter.drawImage(picture, m_preview);

    QRectF crop = cropArea();
    QPainterPath outside;
    // The two rectangles make a path with a hole where the crop square is, under the path's
    // default odd-even fill, so only the picture outside the square is dimmed. Frame parts beyond
    // the picture are already black.
    outside.addRect(picture);
    outside.addRect(crop);
    painter.fillPath(outside, QColor(0, 0, 0, 140));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRect(crop);
    // Thirds, as the phone's crop square shows them.
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    for (int i = 1; i < 3; ++i) {
        double x = crop.left() + crop.width() * i / 3;
        double y = crop.top() + crop.height() * i / 3;
        painter.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
        painter.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
    }
    // Corner handles.
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap));
    // Handle arms are at most 18 points long and a third of the side, so they never meet on a
    // small square.
    const double l = std::min(18.0, crop.width() / 3);
    for (QPointF c : {crop.topLeft(), crop.topRight(), crop.bottomLeft(), crop.bottomRight()}) {
        // Each arm points inward along the edge, based on which side of the square the corner lies
        // on.
        double dx = c.x() == crop.left() ? l : -l;
        double dy = c.y() == crop.top() ? l : -l;
        painter.drawLine(c, c + QPointF(dx, 0));
        painter.drawLine(c, c + QPointF(0, dy));
    }
}

void ImagePickerCropView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The corners are compared in view points, but the anchors are stored in picture pixels.
    // Corners are checked before the inside, so a press near a corner resizes even when it lies
    // within the square.
    QRectF crop = cropArea();
    QPointF p = event->position();
    const QPointF corners[] = {crop.topLeft(), crop.topRight(), crop.bottomLeft(), crop.bottomRight()};
    const QPointF opposite[] = {m_crop.bottomRight(), m_crop.bottomLeft(), m_crop.topRight(), m_crop.topLeft()};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(p.x() - corners[i].x()) <= cornerGrab && std::abs(p.y() - corners[i].y()) <= cornerGrab) {
            m_drag = Drag::Resize;
            m_anchor = opposite[i];
            return;
        }
    }
    if (crop.contains(p)) {
        m_drag = Drag::Move;
        // The offset is kept in picture pixels, so the square follows the pointer without jumping
        // to its corner.
        m_grabOffset = (p - pictureArea().topLeft()) / viewScale() - m_crop.topLeft();
    }
}

void ImagePickerCropView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None)
        return;
    // Converts the pointer into picture pixels, in the same space as m_crop and m_anchor.
    QPointF p = (event->position() - pictureArea().topLeft()) / viewScale();
    if (m_drag == Drag::Move) {
        m_crop = clamped(QRectF(p - m_grabOffset, m_crop.size()));
    } else {
        // The square grows towards the pointer from the fixed corner, as far
        // as the frame allows on that side.
        const QRectF bounds = frame();
        double dx = p.x() - m_anchor.x();
        double dy = p.y() - m_anchor.y();
        // The room is measured from the anchor towards the pointer's side. For example, with the
        // anchor at (1000, 1000), a frame from 0 to 4000, and the pointer at (1500, 1200), dx is
        // 500 and dy is 200. The room is min(3000, 3000), and the square becomes (1000, 1000, 500,
        // 500).
        double room = std::min(dx < 0 ? m_anchor.x() - bounds.left() : bounds.right() - m_anchor.x(),
                               dy < 0 ? m_anchor.y() - bounds.top() : bounds.bottom() - m_anchor.y());
        double side = std::clamp(std::max(std::abs(dx), std::abs(dy)), std::min(minimumSide, room), room);
        QPointF corner(dx < 0 ? m_anchor.x() - side : m_anchor.x(), dy < 0 ? m_anchor.y() - side : m_anchor.y());
        m_crop = clamped(QRectF(corner, QSizeF(side, side)));
    }
    update();
}

void ImagePickerCropView::mouseReleaseEvent(QMouseEvent*)
{
    // Any button's release ends the drag.
    m_drag = Drag::None;
}

} // namespace kit::ui
