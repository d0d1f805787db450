#pragma once

#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/Window.h"

// The application delegate. It does no work of its own in any state: the
// main interface description builds the window and its screens, and the
// platform hands the window to it.
class AppDelegate : public kit::ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(kit::ui::Application& application,
                                       const kit::ui::LaunchOptions& launchOptions) override;
    void applicationWillResignActive(kit::ui::Application& application) override;
    void applicationDidEnterBackground(kit::ui::Application& application) override;
    void applicationWillEnterForeground(kit::ui::Application& application) override;
    void applicationDidBecomeActive(kit::ui::Application& application) override;
    void applicationWillTerminate(kit::ui::Application& application) override;

    std::shared_ptr<kit::ui::Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<kit::ui::Window> window) override { m_window = std::move(window); }

private:
    std::shared_ptr<kit::ui::Window> m_window;
};
