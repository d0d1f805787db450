#pragma once

#include <functional>

namespace kit::ui {

// The main queue: function objects run one after another on the main
// thread, from Qt's event loop. Both operations may be called from any
// thread and return at once.
class MainQueue {
public:
    static void async(std::function<void()> work);
    // Runs the work on the main thread once `seconds` have passed.
    static void after(double seconds, std::function<void()> work);
    static bool isMainThread();
};

} // namespace kit::ui
