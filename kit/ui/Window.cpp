/*
 * Builds the top-level window at a phone-shaped size fitted to the primary screen, and ties the
 * root controller's appearance to the window's own show and hide events. setRootViewController
 * swaps the root view in, layoutSubviews keeps it filling the window, and statusBarStyle asks the
 * screen on top.
 */
#include "kit/ui/Window.h"

#include "kit/ui/Application.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace kit::ui {

std::shared_ptr<Window> Window::create(Rect frame)
{
    // Deleted later: the last owner may let go inside one of its event handlers.
    return std::shared_ptr<Window>(new Window(frame), [](Window* window) {
        // Hidden at once, so it leaves the screen even though deletion waits.
        window->hide();
        window->deleteLater();
    });
}

Window::Window(Rect frame)
    : View(frame)
{
    setBackgroundColor(Color::whiteColor());
    // Set before the resize below, so the fitted size never drops under 320 by 480.
    setMinimumSize(320, 480);
    // Keep the phone's proportions but fit a small desktop screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect available = screen->availableGeometry();
        // Leaves a 40-point margin: a 390 by 844 frame on a screen 800 high scales by 760/844,
        // about 0.9, to roughly 351 by 760.
        if (available.height() > 0 && frame.height > available.height() - 40) {
            double scale = (available.height() - 40) / frame.height;
            resize(qMax(320, int(frame.width * scale)), qMax(480, int(frame.height * scale)));
        }
        // rect() is read after the resize, so the fitted size is what gets centred.
        if (!available.isEmpty())
            move(available.center() - rect().center());
    }
}

Window::~Window()
{
    if (m_root)
        m_root->m_window = nullptr;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (m_root == controller)
        return;
    // The old root disappears and drops its view and window link, so it sizes nothing against this
    // window afterwards.
    if (m_root) {
        if (m_root->isAppeared())
            m_root->setAppeared(false, false);
        if (m_root->isViewLoaded())
            m_root->view()->removeFromSuperview();
        m_root->m_window = nullptr;
    }
    m_root = std::move(controller);
    if (!m_root)
        return;
    // Set before view(), so a view made now takes the window's bounds.
    m_root->m_window = this;
    View* rootView = m_root->view();
    addSubview(rootView);
    rootView->setFrame(bounds());
    // Lowered beneath any presented views already in the window.
    rootView->lower();
    // A hidden window leaves appearance to showEvent.
    if (isVisible())
        m_root->setAppeared(true, false);
}

void Window::makeKeyAndVisible()
{
    Application::shared().setKeyWindow(this);
    show();
    raise();
    activateWindow();
}

StatusBarStyle Window::statusBarStyle() const
{
    ViewController* shown = m_root.get();
    if (!shown)
        return StatusBarStyle::Default;
    // The last full-screen controller in the presentation chain wins; over-full-screen dialogs
    // show through and don't count.
    for (ViewController* p = shown->presentedViewController(); p; p = p->presentedViewController())
        if (p->modalPresentationStyle() == ModalPresentationStyle::FullScreen)
            shown = p;
    while (ViewController* child = shown->childViewControllerForStatusBarStyle())
        shown = child;
    return shown->preferredStatusBarStyle();
}

void Window::layoutSubviews()
{
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setFrame(bounds());
}

void Window::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    // Only shows and hides the program asks for count; spontaneous ones from the window system
    // leave appearance alone.
    if (!event->spontaneous() && m_root)
        m_root->setAppeared(true, false);
}

void Window::hideEvent(QHideEvent* event)
{
    View::hideEvent(event);
    if (!event->spontaneous() && m_root)
        m_root->setAppeared(false, false);
}

} // namespace kit::ui
