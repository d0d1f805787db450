#pragma once

#include "kit/Error.h"

#include <memory>
#include <string>
#include <variant>

namespace kit::ui {

class Window;

// The main interface description: a JSON file, normally a Qt resource, that
// names the window's root view controller and its children by class name.
//
//   { "window": { "title": "…", "icon": ":/icon.svg", "width": 390, "height": 844 },
//     "rootViewController": {
//       "class": "TabBarController",
//       "viewControllers": [
//         { "class": "NavigationController",
//           "tabBarItem": { "title": "…", "image": ":/icon.svg" },
//           "viewControllers": [ { "class": "ViewController", "title": "…" } ] } ] } }
//
// "viewControllers" lists the tabs of a tab bar controller, or the stack of a
// navigation controller from its root. "title" and "tabBarItem" are optional
// on every controller. Every class must be registered (ClassRegistry).
class MainInterface {
public:
    static constexpr const char* defaultResource = ":/MainInterface.json";

    // Builds the window and its controllers; the window is not shown yet.
    static std::variant<std::shared_ptr<Window>, Error> load(const std::string& path = defaultResource);
    static std::variant<std::shared_ptr<Window>, Error> loadFromText(const std::string& json);
};

} // namespace kit::ui
