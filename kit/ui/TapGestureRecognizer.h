#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

namespace kit::ui {

class View;

// Calls its action on a single tap (a press and a release of the primary
// button, without dragging away) anywhere on its view, including subviews
// that do not take the press themselves. Buttons in the view keep their taps.
class TapGestureRecognizer : public QObject {
    Q_OBJECT
public:
    explicit TapGestureRecognizer(std::function<void()> action);

    View* view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class View;
    void attach(View* view);

    std::function<void()> m_action;
    bool m_pressed = false;
    QPoint m_pressPosition;
};

} // namespace kit::ui
