#pragma once

#include "kit/ui/ViewController.h"

namespace kit::ui {

class TabBar;

// Tabs of screens with a tab bar at the bottom. Every tab's screen stays
// alive while another tab is shown; switching tabs makes the old one
// disappear and the new one appear.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_tabs; }

    ViewController* selectedViewController() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    TabBar* tabBar();

    void loadView() override;
    ViewController* childViewControllerForStatusBarStyle() const override { return selectedViewController(); }

protected:
    std::vector<ViewController*> visibleChildViewControllers() const override;
    Rect frameForChildView(const ViewController& child) const override;
    void childTitleChanged(ViewController& child) override;

private:
    void layoutContent();
    void showSelected();
    void refreshItems();

    std::vector<std::shared_ptr<ViewController>> m_tabs;
    int m_selected = -1;
    TabBar* m_bar = nullptr;
    View* m_content = nullptr;
};

} // namespace kit::ui
