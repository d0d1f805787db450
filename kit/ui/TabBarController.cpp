/*
 * Holds the tab controllers and shows the selected one's view in a content area above a TabBar,
 * keeping the bar's items and selection in step. Each tab's view is attached on its first
 * selection and afterwards only hidden and shown, so switching back does not rebuild it. Bar
 * clicks come back through setSelectedIndex, which hides the old view and shows the new. While
 * this controller is shown, it then sends disappear and appear. The container's layout handler
 * refits content, bar and the selected view.
 */
#include "kit/ui/TabBarController.h"

#include "kit/ui/ContainerView.h"
#include "kit/ui/TabBar.h"

namespace kit::ui {

TabBarController::TabBarController() = default;

TabBarController::~TabBarController()
{
    // The layout handler captures this controller, so it is cleared before the controller is gone.
    if (auto* container = qobject_cast<ContainerView*>(isViewLoaded() ? view() : nullptr))
        container->setLayoutHandler({});
}

void TabBarController::loadView()
{
    auto* container = new ContainerView(initialViewFrame());
    container->setBackgroundColor(Color::whiteColor());
    setView(container);
    Rect bounds = container->bounds();
    // The content takes all but the bottom 49 and the bar sits in those; both clamp at zero on
    // small frames. Example: bounds 320×480 give content 431 high and the bar at y 431.
    m_content = new View({0, 0, bounds.width, qMax(0.0, bounds.height - TabBar::barHeight)});
    m_bar = new TabBar({0, qMax(0.0, bounds.height - TabBar::barHeight), bounds.width, TabBar::barHeight});
    container->addSubview(m_content);
    container->addSubview(m_bar);
    // A click on the tab already selected returns early in setSelectedIndex.
    m_bar->onSelect([this](int index) { setSelectedIndex(index); });
    container->setLayoutHandler([this] { layoutContent(); });
    refreshItems();
    showSelected();
}

TabBar* TabBarController::tabBar()
{
    view();
    return m_bar;
}

ViewController* TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < int(m_tabs.size()) ? m_tabs[size_t(m_selected)].get() : nullptr;
}

std::vector<ViewController*> TabBarController::visibleChildViewControllers() const
{
    if (ViewController* selected = selectedViewController())
        return {selected};
    return {};
}

Rect TabBarController::frameForChildView(const ViewController&) const
{
    auto* self = const_cast<TabBarController*>(this);
    Rect bounds = isViewLoaded() ? self->view()->bounds() : initialViewFrame();
    return {0, 0, bounds.width, qMax(0.0, bounds.height - TabBar::barHeight)};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers)
{
    // The old selection disappears before it is released, and the new first tab appears only after
    // the bar and views are rebuilt.
    ViewController* old = selectedViewController();
    bool visible = isAppeared();
    if (visible && old)
        setAppeared(*old, false, false);
    // All tab views are detached before their controllers are released, so none is left in the
    // content area.
    for (auto& tab : m_tabs)
        if (tab->isViewLoaded())
            tab->view()->removeFromSuperview();
    for (auto& tab : m_tabs)
        releaseChild(*tab);
    m_tabs.clear();
    for (auto& controller : controllers) {
        if (!controller)
            continue;
        adoptChild(*controller);
        m_tabs.push_back(std::move(controller));
    }
    // A non-empty list always starts at the first tab.
    m_selected = m_tabs.empty() ? -1 : 0;
    if (isViewLoaded()) {
        refreshItems();
        showSelected();
    }
    if (visible)
        if (ViewController* selected = selectedViewController())
            setAppeared(*selected, true, false);
}

void TabBarController::setSelectedIndex(int index)
{
    // Out-of-range indexes are ignored. So is the current index, so appearance is not sent again.
    if (index < 0 || index >= int(m_tabs.size()) || index == m_selected)
        return;
    ViewController* old = selectedViewController();
    m_selected = index;
    if (isViewLoaded()) {
        if (old && old->isViewLoaded())
            old->view()->setHidden(true);
        showSelected();
        // Keeps the bar in step when the change comes from code rather than a click.
        m_bar->setSelectedIndex(index);
    }
    if (isAppeared()) {
        if (old)
            setAppeared(*old, false, false);
        // Not null, since the index passed the range check above.
        setAppeared(*selectedViewController(), true, false);
    }
}

void TabBarController::showSelected()
{
    ViewController* selected = selectedViewController();
    if (!selected)
        return;
    // The tab's view is made the first time its tab is chosen.
    View* childView = selected->view();
    childView->setFrame(frameForChildView(*selected));
    // Attached once; later selections only unhide and raise it above the other tabs' hidden views.
    if (childView->superview() != m_content)
        m_content->addSubview(childView);
    childView->setHidden(false);
    childView->raise();
}

void TabBarController::refreshItems()
{
    std::vector<TabBarItem> items;
    for (auto& tab : m_tabs) {
        TabBarItem item = tab->tabBarItem();
        // A tab whose item has no title shows its controller's title.
        if (item.title.empty())
            item.title = tab->title();
        items.push_back(item);
    }
    m_bar->setItems(items);
    // setItems keeps the bar's old selection when it can; this sets the controller's instead.
    m_bar->setSelectedIndex(m_selected);
}

void TabBarController::childTitleChanged(ViewController&)
{
    // Any child's title change rebuilds every item, since each button may show its controller's
    // title; m_bar is null until the view loads.
    if (m_bar)
        refreshItems();
}

void TabBarController::layoutContent()
{
    Rect bounds = view()->bounds();
    m_content->setFrame({0, 0, bounds.width, qMax(0.0, bounds.height - TabBar::barHeight)});
    m_bar->setFrame({0, qMax(0.0, bounds.height - TabBar::barHeight), bounds.width, TabBar::barHeight});
    if (ViewController* selected = selectedViewController(); selected && selected->isViewLoaded())
        selected->view()->setFrame(frameForChildView(*selected));
}

} // namespace kit::ui
