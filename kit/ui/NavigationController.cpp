/*
 * Keeps a stack of shared child controllers and shows the top one's view in a content area under a
 * NavigationBar, sliding views sideways between the old and new tops. Push, pop and
 * setViewControllers first end any running slide, then change m_stack, then call transition.
 * transition refreshes the bar and places the new view, then either finishes at once or stores the
 * finishing step in m_finishTransition until the animation group ends. The finishing step detaches
 * the old view, releases a removed controller and sends the appearance changes. The container's
 * layout handler refits the bar and content, and also the top view when no slide is running.
 */
#include "kit/ui/NavigationController.h"

#include "kit/ui/ContainerView.h"
#include "kit/ui/NavigationBar.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace kit::ui {
namespace {
constexpr int pushMilliseconds = 350;
}

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController)
{
    if (rootViewController)
        setViewControllers({std::move(rootViewController)}, false);
}

NavigationController::~NavigationController()
{
    if (m_animation)
        m_animation->stop();
    // The layout handler captures this controller, so it is cleared before the controller is gone.
    if (auto* container = qobject_cast<ContainerView*>(isViewLoaded() ? view() : nullptr))
        container->setLayoutHandler({});
}

void NavigationController::loadView()
{
    auto* container = new ContainerView(initialViewFrame());
    container->setBackgroundColor(Color::whiteColor());
    setView(container);
    m_bar = new NavigationBar({0, 0, container->bounds().width, NavigationBar::barHeight});
    m_content = new View({0, NavigationBar::barHeight, container->bounds().width,
                          qMax(0.0, container->bounds().height - NavigationBar::barHeight)});
    container->addSubview(m_content);
    // Added last so the bar lies above the content area and any view sliding inside it.
    container->addSubview(m_bar);
    // The back button pops with animation; at the root the pop finds fewer than two screens and
    // does nothing.
    m_bar->onBack([this] { popViewControllerAnimated(true); });
    container->setLayoutHandler([this] { layoutContent(); });
    // Only the top screen's view is attached here; a screen beneath gets its view attached when a
    // transition makes it the top.
    if (ViewController* top = topViewController()) {
        m_content->addSubview(top->view());
    }
    updateBar();
}

NavigationBar* NavigationController::navigationBar()
{
    // Asking for the view makes it if needed, and loadView creates the bar, so this does not
    // answer null.
    view();
    return m_bar;
}

ViewController* NavigationController::topViewController() const
{
    return m_stack.empty() ? nullptr : m_stack.back().get();
}

std::vector<ViewController*> NavigationController::visibleChildViewControllers() const
{
    if (ViewController* top = topViewController())
        return {top};
    return {};
}

// Every child gets the same frame: full width and the height below the 44-high bar, clamped at
// zero. Before the view exists the initial frame's size is used. Example: bounds 320×480 give {0,
// 0, 320, 436}.
Rect NavigationController::frameForChildView(const ViewController&) const
{
    auto* self = const_cast<NavigationController*>(this);
    Rect bounds = isViewLoaded() ? self->view()->bounds() : initialViewFrame();
    return {0, 0, bounds.width, qMax(0.0, bounds.height - NavigationBar::barHeight)};
}

void NavigationController::layoutContent()
{
    Rect bounds = view()->bounds();
    m_bar->setFrame({0, 0, bounds.width, NavigationBar::barHeight});
    m_content->setFrame({0, NavigationBar::barHeight, bounds.width, qMax(0.0, bounds.height - NavigationBar::barHeight)});
    if (m_animation)
        return; // the running slide puts the views in place when it ends
    if (ViewController* top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(frameForChildView(*top));
}

void NavigationController::childTitleChanged(ViewController& child)
{
    // The bar shows the top's title and names the screen beneath on its back button, so only these
    // two titles matter here.
    if (&child == topViewController() || (m_stack.size() > 1 && &child == m_stack[m_stack.size() - 2].get()))
        updateBar();
    ViewController::childTitleChanged(child);
}

void NavigationController::updateBar()
{
    if (!m_bar)
        return;
    ViewController* top = topViewController();
    m_bar->setTitle(top ? top->title() : std::string());
    if (m_stack.size() > 1) {
        std::string below = m_stack[m_stack.size() - 2]->title();
        // A screen beneath with no title still gets a back button, reading "Back".
        m_bar->setBackTitle(below.empty() ? "Back" : below, true);
    } else {
        m_bar->setBackTitle({}, false);
    }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    // A null controller, or one that already has a parent, is ignored.
    if (!controller || controller->parentViewController())
        return;
    // Ending a running slide first makes `from` the settled top and runs any stored finishing step
    // before a new one replaces it.
    finishTransition();
    ViewController* from = topViewController();
    adoptChild(*controller);
    m_stack.push_back(controller);
    transition(from, controller.get(), Direction::Forward, animated, nullptr);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    finishTransition();
    if (m_stack.size() < 2)
        return nullptr;
    // The popped controller goes to transition as keepAlive, so the finishing step holds it until
    // it is released there, though the stack no longer does.
    std::shared_ptr<ViewController> popped = m_stack.back();
    m_stack.pop_back();
    transition(popped.get(), topViewController(), Direction::Backward, animated, popped);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    finishTransition();
    std::shared_ptr<ViewController> oldTop = m_stack.empty() ? nullptr : m_stack.back();
    for (auto& old : m_stack)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            releaseChild(*old);
    m_stack.clear();
    for (auto& controller : controllers) {
        if (!controller)
            continue;
        adoptChild(*controller);
        m_stack.push_back(controller);
    }
    ViewController* newTop = topViewController();
    // With the same top only titles may differ, so the bar is refreshed and no views move.
    if (oldTop.get() == newTop) {
        updateBar();
        return;
    }
    transition(oldTop.get(), newTop, Direction::Forward, animated, oldTop);
}

void NavigationController::transition(ViewController* from, ViewController* to, Direction direction, bool animated,
                                      std::shared_ptr<ViewController> keepAlive)
{
    updateBar();
    if (!isViewLoaded())
        return; // the view, once loaded, shows the top screen
    // Sampled before any slide, so the finishing step sends appearance changes only if this
    // controller was shown when the transition began.
    const bool visible = isAppeared();
    const Rect frame = frameForChildView(*this);
    if (to) {
        View* toView = to->view();
        toView->setFrame(frame);
        m_content->addSubview(toView);
        if (direction == Direction::Backward && from && from->isViewLoaded())
            from->view()->raise(); // the leaving screen slides off above
    }
    // Run on the end of the slide, or at once.
    auto finish = [this, from, to, frame, visible, animated, keepAlive] {
        m_animation = nullptr;
        // Resetting the frame undoes the slide's offset before the view is detached, so it is
        // whole when attached again.
        if (from && from->isViewLoaded() && from != to) {
            from->view()->setFrame(frame);
            from->view()->removeFromSuperview();
        }
        if (to)
            to->view()->setFrame(frame);
        if (visible && from && from != to)
            setAppeared(*from, false, animated);
        // The removed controller is released after its view is off screen and after it has been
        // told it disappeared; the new top then appears.
        if (keepAlive && keepAlive.get() != to)
            releaseChild(*keepAlive);
        if (visible && to)
            setAppeared(*to, true, animated);
    };
    // With no screen on one side, or no loaded view to slide away, the change is applied at once.
    if (!animated || !from || !to || !from->isViewLoaded()) {
        finish();
        return;
    }
    // Forward at width 320: the new view moves from x 320 to 0 while the old one drifts from 0 to
    // −106, a third of the width. Backward runs the reverse, with the leaving view raised above.
    const int w = int(frame.width);
    // DeleteWhenStopped frees the group when it stops, and the QPointer m_animation then reads
    // null, which is how the code tells that no slide is running.
    auto* group = new QParallelAnimationGroup(view());
    auto slide = [group](View* v, QPoint start, QPoint end) {
        auto* move = new QPropertyAnimation(v, "pos");
        move->setStartValue(start);
        move->setEndValue(end);
        move->setDuration(pushMilliseconds);
        move->setEasingCurve(QEasingCurve::OutCubic);
        group->addAnimation(move);
    };
    if (direction == Direction::Forward) {
        slide(to->view(), {w, 0}, {0, 0});
        slide(from->view(), {0, 0}, {-w / 3, 0});
    } else {
        slide(from->view(), {0, 0}, {w, 0});
        slide(to->view(), {-w / 3, 0}, {0, 0});
    }
    m_finishTransition = finish;
    // Both this handler and finishTransition take the stored step and clear it before running it,
    // so it runs only once whichever comes first.
    QObject::connect(group, &QAbstractAnimation::finished, view(), [this] {
        auto done = std::move(m_finishTransition);
        m_finishTransition = nullptr;
        if (done)
            done();
    });
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigationController::finishTransition()
{
    if (!m_animation)
        return;
    // Jump to the end; the finished handler completes the transition.
    auto done = std::move(m_finishTransition);
    m_finishTransition = nullptr;
    m_animation->stop();
    if (done)
        done();
}

} // namespace kit::ui
