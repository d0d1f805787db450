#pragma once

#include "kit/ui/View.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

// Keeps a view covering its superview's bounds as the superview changes size
// (a desktop window is resized; a phone screen never is). The follower
// belongs to the view and goes with it.
class FollowSuperviewSize : public QObject {
public:
    static void install(kit::ui::View* view, kit::ui::View* superview)
    {
        superview->installEventFilter(new FollowSuperviewSize(view));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_view)
            m_view->setFrame(static_cast<kit::ui::View*>(watched)->bounds());
        return false;
    }

private:
    explicit FollowSuperviewSize(kit::ui::View* view)
        : QObject(view)
        , m_view(view)
    {
    }

    QPointer<kit::ui::View> m_view;
};
