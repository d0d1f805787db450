/*
 * Runs a screen's life: building its view on demand, tracking whether it has appeared, and
 * stacking modal presentations. Controllers link in three ways: containers through m_parent, a
 * window through m_window, and presentations through an owning m_presented pointer paired with a
 * raw m_presenting back pointer. Presenting moves the new view into the presenter's top-level
 * widget, keeps it sized with CoverHost and moves it in with animatePresentation; the appearance
 * callbacks follow once the movement ends. Dismissal unlinks the chain at once and only then
 * animates the view out and releases it, so a presentation made meanwhile already starts from the
 * right place.
 */
#include "kit/ui/ViewController.h"

#include "kit/Log.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>

#include <utility>

namespace kit::ui {
namespace {

// Durations for QPropertyAnimation, which counts in milliseconds.
constexpr int slideMilliseconds = 350;
constexpr int fadeMilliseconds = 200;

// Keeps a presented view covering its host as the host changes size.
class CoverHost : public QObject {
public:
    // Parented to the view, so the filter goes away with the view, or when dismissal deletes it by
    // this object name; the host is only watched, never owned.
    CoverHost(View* view, QWidget* host)
        : QObject(view)
        , m_view(view)
    {
        setObjectName(QStringLiteral("kitCoverHost"));
        host->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_view) {
            auto* host = static_cast<QWidget*>(watched);
            // The view takes the host's whole new size; a host grown to 500 by 900 gives the view
            // {0, 0, 500, 900}.
            m_view->setFrame({0, 0, double(host->width()), double(host->height())});
        }
        // False lets the host go on handling every event, its own resize included.
        return false;
    }

private:
    // QPointer turns null if the view is destroyed first, which the check above relies on.
    QPointer<View> m_view;
};

// Runs a presentation or dismissal movement of `view` and then `done`.
// A sliding screen moves in from (or out to) the bottom edge; a dialog fades.
void animatePresentation(View* view, bool slide, bool in, bool animated, std::function<void()> done)
{
    // Without animation the follow-up runs synchronously, before this returns.
    if (!animated) {
        done();
        return;
    }
    QAbstractAnimation* animation = nullptr;
    if (slide) {
        auto* move = new QPropertyAnimation(view, "pos", view);
        QPoint shown(0, 0);
        // The off-screen position lies just under the parent's bottom edge; without a parent the
        // view's own height is used, e.g. 844 for a 390 by 844 view.
        QPoint below(0, view->parentWidget() ? view->parentWidget()->height() : view->height());
        move->setStartValue(in ? below : shown);
        move->setEndValue(in ? shown : below);
        move->setDuration(slideMilliseconds);
        // Decelerates on the way in and accelerates on the way out.
        move->setEasingCurve(in ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
        animation = move;
    } else {
        // The effect belongs to the view and is set to the start opacity at once, so the view
        // shows at that opacity before the first animation step.
        auto* effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(in ? 0.0 : 1.0);
        view->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", view);
        fade->setStartValue(in ? 0.0 : 1.0);
        fade->setEndValue(in ? 1.0 : 0.0);
        fade->setDuration(fadeMilliseconds);
        animation = fade;
    }
    // `done` runs exactly once: when the movement ends, or soon after the
    // movement is destroyed unfinished (its view went with its window). In
    // that case it runs from the event loop, not inside the destruction of
    // the widgets that `done` may release.
    auto pending = std::make_shared<std::function<void()>>(std::move(done));
    // With the view as context, this connection dies with the view, leaving only the destroyed
    // handler below to run done. A fade's effect is removed once the fade ends.
    QObject::connect(animation, &QAbstractAnimation::finished, view, [view, slide, pending] {
        if (!slide)
            view->setGraphicsEffect(nullptr);
        // std::exchange empties the shared slot, so whichever handler comes second finds nothing
        // to run.
        if (auto run = std::exchange(*pending, nullptr))
            run();
    });
    QObject::connect(animation, &QObject::destroyed, QCoreApplication::instance(), [pending] {
        if (auto run = std::exchange(*pending, nullptr))
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(run));
    });
    // The animation deletes itself when stopped; as a child of the view it is also deleted with
    // the view, which is what fires the destroyed path.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // A presented controller loses its back pointer so it no longer refers to this one, and its
    // view is hidden; the shared m_presented reference goes with the members.
    if (m_presented) {
        m_presented->m_presenting = nullptr;
        if (m_presented->m_view)
            m_presented->m_view->hide();
    }
    if (m_view) {
        // Deleted later: this may run inside an event handler of the view.
        m_view->hide();
        // Detached so it leaves the widget tree now rather than when its parent goes.
        m_view->setParent(nullptr);
        m_view->deleteLater();
    }
}

View* ViewController::view()
{
    // m_view is a QPointer, so a view deleted elsewhere reads as null and is rebuilt here, running
    // loadView and viewDidLoad again.
    if (!m_view) {
        loadView();
        // A loadView override that sets no view still gets a plain transparent View at the initial
        // frame.
        if (!m_view)
            setView(new View(initialViewFrame()));
        viewDidLoad();
    }
    return m_view;
}

bool ViewController::isViewLoaded() const
{
    return m_view != nullptr;
}

void ViewController::loadView()
{
    // The default view is white; initialViewFrame sizes it to wherever the controller already
    // sits, so links must be made before first access.
    auto* view = new View(initialViewFrame());
    view->setBackgroundColor(Color::whiteColor());
    setView(view);
}

void ViewController::setView(View* view)
{
    m_view = view;
}

void ViewController::setTitle(const std::string& title)
{
    m_title = title;
    // Title and tab item changes both go through childTitleChanged, letting a container redraw its
    // bar.
    if (m_parent)
        m_parent->childTitleChanged(*this);
}

void ViewController::setTabBarItem(const TabBarItem& item)
{
    m_tabBarItem = item;
    if (m_parent)
        m_parent->childTitleChanged(*this);
}

NavigationController* ViewController::navigationController() const
{
    // Starts at the parent, so a container asking this gets an enclosing one, never itself.
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* navigation = dynamic_cast<NavigationController*>(p))
            return navigation;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const
{
    for (ViewController* p = m_parent; p; p = p->m_parent)
        if (auto* tabs = dynamic_cast<TabBarController*>(p))
            return tabs;
    return nullptr;
}

void ViewController::adoptChild(ViewController& child)
{
    child.m_parent = this;
}

void ViewController::releaseChild(ViewController& child)
{
    if (child.m_parent == this)
        child.m_parent = nullptr;
}

Rect ViewController::frameForChildView(const ViewController&) const
{
    // Does not load the view: before it exists, children get the default 390 by 844 frame.
    return m_view ? m_view->bounds() : Window::defaultFrame();
}

Rect ViewController::initialViewFrame() const
{
    // Precedence: container, window, presenting screen's top-level widget, key window, then the
    // default frame. A controller presented from a 500 by 900 window gets {0, 0, 500, 900}.
    if (m_parent)
        return m_parent->frameForChildView(*this);
    if (m_window)
        return m_window->bounds();
    if (m_presenting) {
        ViewController* presenting = m_presenting;
        // presentationHost may itself load the presenter's view.
        if (QWidget* host = presenting->presentationHost())
            return {0, 0, double(host->width()), double(host->height())};
    }
    if (Window* key = Application::shared().keyWindow())
        return key->bounds();
    return Window::defaultFrame();
}

ViewController* ViewController::rootAncestor()
{
    ViewController* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

QWidget* ViewController::presentationHost()
{
    // The top-level widget holding the view, which is loaded if needed.
    return view()->window();
}

void ViewController::setAppeared(bool appeared, bool animated)
{
    // A repeated call with the same state does nothing, so windows and containers may call freely.
    if (m_appeared == appeared)
        return;
    m_appeared = appeared;
    if (appeared)
        viewDidAppear(animated);
    else
        viewDidDisappear(animated);
    // The controller changes first, then its visible children, in both directions.
    for (ViewController* child : visibleChildViewControllers())
        child->setAppeared(appeared, animated);
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion)
{
    if (!controller)
        return;
    // A controller sits in one place only; one already in a container, window or presentation is
    // refused and logged.
    if (controller->m_presenting || controller->m_parent || controller->m_window) {
        kit::log("kit: a view controller that is already on screen cannot be presented");
        return;
    }
    // As on the phone, a screen inside containers presents from its root.
    ViewController* presenter = rootAncestor();
    // Climbs to the outermost container, then to the top of its presentation chain: with root A
    // presenting B, a call from a child of A presents from B, stacking above it.
    while (presenter->m_presented)
        presenter = presenter->m_presented.get();
    QWidget* host = presenter->presentationHost();
    // What the new screen covers: the topmost full-screen controller below it.
    ViewController* covered = presenter->rootAncestor();

    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    // Recorded before the new view takes focus, so dismissal can give it back.
    controller->m_focusBeforePresentation = QApplication::focusWidget();
    // Loaded only after m_presenting is set, so initialViewFrame sizes it to the host.
    View* view = controller->view();
    view->setParent(host);
    view->setFrame({0, 0, double(host->width()), double(host->height())});
    new CoverHost(view, host);
    // Raised above the window's root view and any earlier presentations.
    view->raise();
    view->setHidden(false);
    view->setFocus(Qt::OtherFocusReason);

    bool fullScreen = controller->m_presentationStyle == ModalPresentationStyle::FullScreen;
    std::weak_ptr<ViewController> weak = controller;
    QPointer<QWidget> hostPointer = host;
    animatePresentation(view, fullScreen, true, animated,
                        [weak, covered = covered->weak_from_this(), fullScreen, hostPointer, animated,
                         completion = std::move(completion)] {
                            // A controller dismissed while moving in has no m_presenting, so no
                            // appearance changes; the completion still runs.
                            auto presented = weak.lock();
                            if (presented && presented->m_presenting) {
                                if (fullScreen)
                                    if (auto below = covered.lock())
                                        below->setAppeared(false, animated);
                                // It counts as appeared only while the host is visible.
                                presented->setAppeared(hostPointer && hostPointer->isVisible(), animated);
                            }
                            if (completion)
                                completion();
                        });
}

ViewController* ViewController::presentedViewController() const
{
    if (m_presented)
        return m_presented.get();
    // Falls back up the container chain, so a child in a container sees what the container
    // presents.
    return m_parent ? m_parent->presentedViewController() : nullptr;
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // First case: this presents something, which goes together with everything above it.
    if (m_presented) {
        dismissPresented(m_presented, true, animated, std::move(completion));
        return;
    }
    ViewController* root = rootAncestor();
    // Second case: this sits in a container whose root presents.
    if (root != this && root->m_presented) {
        root->dismissPresented(root->m_presented, true, animated, std::move(completion));
        return;
    }
    // Third case: this or a container around it was presented, and its presenter dismisses it. If
    // none is found, the completion runs at once.
    for (ViewController* p = this; p; p = p->m_parent) {
        if (p->m_presenting) {
            p->m_presenting->dismissPresented(p->shared_from_this(), true, animated, std::move(completion));
            return;
        }
    }
    if (completion)
        completion();
}

void ViewController::removeFromPresentation(bool animated, std::function<void()> completion)
{
    if (!m_presenting) {
        if (completion)
            completion();
        return;
    }
    // With withAbove false, whatever this presented is relinked to this controller's presenter.
    m_presenting->dismissPresented(shared_from_this(), false, animated, std::move(completion));
}

void ViewController::dismissPresented(std::shared_ptr<ViewController> presented, bool withAbove, bool animated,
                                      std::function<void()> completion)
{
    // Ignores a controller not presented directly by this one.
    if (!presented || presented->m_presenting != this)
        return;
    // Higher presentations go first, unanimated and without completion, so only the requested
    // screen is seen to move.
    if (withAbove && presented->m_presented)
        presented->dismissPresented(presented->m_presented, true, false, {});

    // Unlink at once, so that the next presentation starts from here.
    m_presented = presented->m_presented;
    if (m_presented)
        m_presented->m_presenting = this;
    presented->m_presented.reset();
    presented->m_presenting = nullptr;

    bool fullScreen = presented->m_presentationStyle == ModalPresentationStyle::FullScreen;
    ViewController* covered = rootAncestor();
    // Taken before finish is built; finish holds presented by shared_ptr, keeping it alive until
    // the movement ends.
    View* view = presented->m_view;
    auto finish = [presented, covered = covered->weak_from_this(), fullScreen, animated,
                   completion = std::move(completion)] {
        if (presented->m_view) {
            presented->m_view->hide();
            presented->m_view->setParent(nullptr);
            // Deleting the CoverHost stops it resizing a view that has left the host.
            delete presented->m_view->findChild<QObject*>(QStringLiteral("kitCoverHost"), Qt::FindDirectChildrenOnly);
        }
        presented->setAppeared(false, animated);
        // Only a full-screen dismissal brings the covered screen back, and only if its view is
        // visible.
        if (fullScreen)
            if (auto below = covered.lock())
                if (below->m_view && below->m_view->isVisible())
                    below->setAppeared(true, animated);
        if (presented->m_focusBeforePresentation)
            presented->m_focusBeforePresentation->setFocus(Qt::OtherFocusReason);
        if (completion)
            completion();
    };
    // A view never loaded has nothing to move, so finish runs at once.
    if (!view) {
        finish();
        return;
    }
    animatePresentation(view, fullScreen, false, animated, std::move(finish));
}

} // namespace kit::ui
