#pragma once

#include "kit/Error.h"
#include "kit/ui/ApplicationDelegate.h"
#include "kit/ui/MainInterface.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

namespace kit::ui {

class Window;

// The running application: its delegate and its key window. One per
// process, used on the main thread.
class Application {
public:
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    Window* keyWindow() const { return m_keyWindow; }
    void setKeyWindow(Window* window) { m_keyWindow = window; }

    // The start of an application on a running QApplication: makes the
    // delegate from its class name, loads the main interface into the
    // delegate's window, tells the delegate that launching finished, shows
    // the window and from then on passes the application's state changes to
    // the delegate.
    std::optional<Error> launch(const std::string& delegateClassName, const LaunchOptions& options,
                                const std::string& mainInterface = MainInterface::defaultResource);

    // What the environment tells of the launch (see LaunchOptions).
    static LaunchOptions launchOptionsFromEnvironment();

private:
    Application() = default;
    void watchStates();

    std::shared_ptr<ApplicationDelegate> m_delegate;
    QPointer<Window> m_keyWindow;
    bool m_watching = false;
};

// The application entry: creates the QApplication from the arguments,
// launches with the delegate class named by text and runs the event loop.
// The principal class must be none (the default application). Answers the
// loop's exit status, or 1 when the launch failed (with a log line).
int applicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                    const std::string& delegateClassName);

} // namespace kit::ui
