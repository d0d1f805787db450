#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace kit::ui {

// The crop step: the picture fitted into the view, and over it a square the
// user moves by dragging inside it and resizes by dragging a corner. The
// square lives in the picture's frame, the square of the picture's longer
// side centred on it, and starts as the whole frame: by default nothing of
// the picture is cut off, so no line of text loses its ends.
class ImagePickerCropView : public QWidget {
    Q_OBJECT
public:
    // `preview` is the upright picture at any reduced size; `pictureSize` the
    // upright size in pixels that crop rectangles are given in.
    ImagePickerCropView(QImage preview, QSize pictureSize, QWidget* parent = nullptr);

    // The part of the picture under the square, in the picture's pixels: the
    // square itself where it lies wholly on the picture.
    QRect cropRect() const;
    void setCropRect(const QRectF& rect);

    // Where the picture and the square lie in the view's coordinates.
    QRectF pictureArea() const;
    QRectF cropArea() const;

    static constexpr double minimumSide = 32;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Move, Resize };

    QRectF frame() const;     // picture pixels: where the square may go
    double viewScale() const; // view points per picture pixel
    QRectF clamped(QRectF rect) const;

    QImage m_preview;
    QSize m_pictureSize;
    QRectF m_crop; // picture pixels
    Drag m_drag = Drag::None;
    QPointF m_anchor;     // picture pixels: the fixed corner while resizing
    QPointF m_grabOffset; // picture pixels: press point minus the square's corner while moving
};

} // namespace kit::ui
