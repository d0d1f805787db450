#pragma once

#include "kit/ui/Geometry.h"
#include "kit/ui/Responder.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit::ui {

class NavigationController;
class TabBarController;
class View;
class Window;

enum class StatusBarStyle : long { Default = 0, LightContent = 1, DarkContent = 3 };

// FullScreen covers what lies below, which disappears meanwhile;
// OverFullScreen (dialogs) lets it show through and keeps it appeared.
enum class ModalPresentationStyle { FullScreen = 0, OverFullScreen = 5 };

// How a controller shows in a tab bar: a title and the resource path of an
// icon (a single-colour picture; the bar tints it).
struct TabBarItem {
    std::string title;
    std::string image;
};

// One screen. Held by std::shared_ptr: containers hold their children, a
// presenting controller holds what it presents, a window holds its root.
//
// The view is made on first access (loadView, then viewDidLoad), already at
// the frame that its container will give it. viewDidAppear/viewDidDisappear
// follow the containers: the window showing, a tab switch, a push or a pop,
// a full-screen presentation and its dismissal. Everything here runs on the
// main thread.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    View* view();
    bool isViewLoaded() const;

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void didReceiveMemoryWarning() {}

    std::string title() const { return m_title; }
    void setTitle(const std::string& title);

    const TabBarItem& tabBarItem() const { return m_tabBarItem; }
    void setTabBarItem(const TabBarItem& item);

    ViewController* parentViewController() const { return m_parent; }
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Presents from the top of the presentation chain of this controller's
    // outermost container, so a second presentation while one is showing
    // stacks above it. The
    // completion runs once the presented screen is in place.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presented (and anything above it); a
    // presented controller that presents nothing dismisses itself. The
    // completion runs once the dismissed screen is gone.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // What this screen, or the container it sits in, presents.
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const { return m_presenting; }

    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }

    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    // A container names the child whose answer counts instead of its own.
    virtual ViewController* childViewControllerForStatusBarStyle() const { return nullptr; }

    // True between viewDidAppear and viewDidDisappear.
    bool isAppeared() const { return m_appeared; }

protected:
    void setView(View* view);
    // The frame a new view gets: what the container, window or presenting
    // screen gives, else the main screen's bounds.
    Rect initialViewFrame() const;

    // For containers.
    void adoptChild(ViewController& child);
    void releaseChild(ViewController& child);
    virtual std::vector<ViewController*> visibleChildViewControllers() const { return {}; }
    virtual Rect frameForChildView(const ViewController& child) const;
    virtual void childTitleChanged(ViewController& /*child*/) {}
    // Calls viewDidAppear/viewDidDisappear once per change, then passes the
    // change on to the visible children.
    void setAppeared(bool appeared, bool animated);
    static void setAppeared(ViewController& controller, bool appeared, bool animated)
    {
        controller.setAppeared(appeared, animated);
    }

    // Removes this presented controller alone, leaving anything that it
    // presents in place (a dialog that answered itself).
    void removeFromPresentation(bool animated, std::function<void()> completion = {});

private:
    friend class Window;

    ViewController* rootAncestor();
    QWidget* presentationHost();
    void dismissPresented(std::shared_ptr<ViewController> presented, bool withAbove, bool animated,
                          std::function<void()> completion);

    QPointer<View> m_view;
    std::string m_title;
    TabBarItem m_tabBarItem;
    ViewController* m_parent = nullptr;
    Window* m_window = nullptr; // set while this is a window's root
    std::shared_ptr<ViewController> m_presented;
    ViewController* m_presenting = nullptr;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    QPointer<QWidget> m_focusBeforePresentation;
    bool m_appeared = false;
};

} // namespace kit::ui
