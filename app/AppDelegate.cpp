#include "app/AppDelegate.h"

bool AppDelegate::didFinishLaunchingWithOptions(kit::ui::Application&, const kit::ui::LaunchOptions&)
{
    // However the application was started, the launch is a plain one.
    return true;
}

void AppDelegate::applicationWillResignActive(kit::ui::Application&) {}

void AppDelegate::applicationDidEnterBackground(kit::ui::Application&) {}

void AppDelegate::applicationWillEnterForeground(kit::ui::Application&) {}

void AppDelegate::applicationDidBecomeActive(kit::ui::Application&) {}

void AppDelegate::applicationWillTerminate(kit::ui::Application&) {}
