#pragma once

#include "kit/ui/ViewController.h"

#include <QPointer>

class QAbstractAnimation;

namespace kit::ui {

class NavigationBar;

// A stack of screens under a navigation bar. Push and pop slide the screens
// sideways when animated; the bar's back button pops.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController = nullptr);
    ~NavigationController() override;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Answers the controller taken off, or nothing at the root.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    ViewController* topViewController() const;

    NavigationBar* navigationBar();

    void loadView() override;
    ViewController* childViewControllerForStatusBarStyle() const override { return nullptr; }

protected:
    std::vector<ViewController*> visibleChildViewControllers() const override;
    Rect frameForChildView(const ViewController& child) const override;
    void childTitleChanged(ViewController& child) override;

private:
    enum class Direction { Forward, Backward };

    void transition(ViewController* from, ViewController* to, Direction direction, bool animated,
                    std::shared_ptr<ViewController> keepAlive);
    void finishTransition();
    void updateBar();
    void layoutContent();

    std::vector<std::shared_ptr<ViewController>> m_stack;
    NavigationBar* m_bar = nullptr;
    View* m_content = nullptr;
    QPointer<QAbstractAnimation> m_animation;
    std::function<void()> m_finishTransition;
};

} // namespace kit::ui
