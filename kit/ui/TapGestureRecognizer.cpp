/*
 * Turns a primary-button press and release on its view into one call of the action by filtering
 * the view's mouse events. attach makes the view the recogniser's parent and installs the filter.
 * eventFilter then follows a single press through its moves to the release.
 */
#include "kit/ui/TapGestureRecognizer.h"

#include "kit/ui/View.h"

#include <QMouseEvent>

namespace kit::ui {

TapGestureRecognizer::TapGestureRecognizer(std::function<void()> action)
    : m_action(std::move(action))
{
}

View* TapGestureRecognizer::view() const
{
    return qobject_cast<View*>(parent());
}

void TapGestureRecognizer::attach(View* view)
{
    setParent(view);
    view->installEventFilter(this);
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    // Only the view this was attached to is handled; events of any other object pass on.
    if (watched != parent())
        return false;
    // Presses on subviews that ignore them propagate to the view and pass here.
    constexpr int slop = 10; // points a tap may wander
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_pressPosition = mouse->globalPosition().toPoint();
        // Consuming the press keeps it from the view itself; the later moves and the release still
        // arrive here.
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Distances are in global points, so a press at (100, 100) dragged to (106, 105) has gone
        // 11 and is no longer a tap. Later moves then pass on.
        if (m_pressed && (mouse->globalPosition().toPoint() - m_pressPosition).manhattanLength() > slop)
            m_pressed = false;
        return m_pressed;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        // A release outside the view's rectangle calls nothing, but is still consumed.
        bool inside = static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        if (inside && (mouse->globalPosition().toPoint() - m_pressPosition).manhattanLength() <= slop && m_action) {
            auto action = m_action; // the action may remove this recogniser
            action();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace kit::ui
