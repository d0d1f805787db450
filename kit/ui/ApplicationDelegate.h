#pragma once

#include "kit/ui/Responder.h"

#include <map>
#include <memory>
#include <string>

namespace kit::ui {

class Application;
class Window;

// What started the application, beyond a plain launch. On this desktop it is
// the start-up notification of a launcher ("startupNotificationId"), when
// another application started this one.
using LaunchOptions = std::map<std::string, std::string>;

// The application delegate: told of the application's states, holds the
// main window. The application sets the window when it loads the main
// interface. Operations whose selector starts with the sender are named by
// their next label (application:didFinishLaunchingWithOptions: becomes
// didFinishLaunchingWithOptions).
class ApplicationDelegate : public Responder {
public:
    virtual bool didFinishLaunchingWithOptions(Application& application, const LaunchOptions& options) = 0;
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}

    virtual std::shared_ptr<Window> window() const = 0;
    virtual void setWindow(std::shared_ptr<Window> window) = 0;
};

} // namespace kit::ui
