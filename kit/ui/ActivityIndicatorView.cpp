/*
 * Draws a busy indicator of twelve spokes that a looping animation steps round once a second. Each
 * change of step repaints the view, and the paint fades every spoke by how far it lags the current
 * step. startAnimating and stopAnimating run the animation and, while hidesWhenStopped is on, also
 * show or hide the view, which starts hidden.
 */
#include "kit/ui/ActivityIndicatorView.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kit::ui {
namespace {
constexpr int spokes = 12;
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame)
    : View(frame)
    , m_spin(new QVariantAnimation(this))
{
    m_spin->setStartValue(0);
    // The value runs from 0 to 12 over 1000 ms and loops forever (a loop count of -1), so each
    // spoke leads for about 83 ms.
    m_spin->setEndValue(spokes);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The modulo folds the end value 12 back to 0, and repainting only on a new step skips the
        // many frames between steps.
        int step = value.toInt() % spokes;
        if (step != m_step) {
            m_step = step;
            update();
        }
    });
    setHidden(true);
}

void ActivityIndicatorView::startAnimating()
{
    if (m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    if (m_hidesWhenStopped)
        setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    m_spin->stop();
    if (m_hidesWhenStopped)
        setHidden(true);
}

bool ActivityIndicatorView::isAnimating() const
{
    return m_spin->state() == QAbstractAnimation::Running;
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // Hidden only while hiding is on and the animation is stopped, so turning hiding off shows a
    // stopped indicator.
    setHidden(hides && !isAnimating());
}

void ActivityIndicatorView::setColor(Color color)
{
    m_color = color;
    update();
}

void ActivityIndicatorView::paintEvent(QPaintEvent* event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The large style of the phone platform: 37 points across.
    const double radius = qMin(37.0, qMin(width(), height()) * 1.0) / 2;
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(m_color.toQColor(), radius * 0.22, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is solid; those behind it fade.
        int age = (m_step - i + spokes) % spokes;
        QColor c = m_color.toQColor();
        // Alpha falls from the colour's own alpha to 20% of it at age 11: 1 - 0.8*11/11 = 0.2.
        c.setAlphaF(float(c.alphaF() * (1.0 - 0.8 * age / double(spokes - 1))));
        pen.setColor(c);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / spokes);
        // Each spoke runs from half the radius out to the radius along the rotated upward axis.
        painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius));
        painter.restore();
    }
}

} // namespace kit::ui
