#pragma once

#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <string>

namespace kit::ui {

// The application's window: a top-level view whose root view controller
// fills it. Shown at a phone's portrait size and freely resizable.
class Window : public View {
    Q_OBJECT
public:
    // A phone's portrait screen, in points.
    static Rect defaultFrame() { return {0, 0, 390, 844}; }

    // Windows are shared: the application delegate holds its window.
    static std::shared_ptr<Window> create(Rect frame = defaultFrame());
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return m_root; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();

    // The style the status bar takes for what the window shows: the answer of
    // the topmost full-screen controller, or of the child it names.
    StatusBarStyle statusBarStyle() const;

protected:
    explicit Window(Rect frame);
    void layoutSubviews() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::shared_ptr<ViewController> m_root;
};

} // namespace kit::ui
