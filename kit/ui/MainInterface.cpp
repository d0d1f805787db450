/*
 * Turns a JSON description into a window and a tree of view controllers. loadFromText reads the
 * window's size, title and icon, then hands the root node to build. build creates each controller
 * by class name from the registry and recurses into its "viewControllers". The first error
 * anywhere stops the load and is returned as an Error naming the node's place in the tree; a
 * window is created only after the whole tree has been built.
 */
#include "kit/ui/MainInterface.h"

#include "kit/JSONSerialization.h"
#include "kit/ui/ClassRegistry.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace kit::ui {
namespace {

using Json = nlohmann::json;

Error descriptionError(const std::string& text)
{
    return Error {"MainInterface", 1, text};
}

std::string stringMember(const Json& node, const char* name)
{
    auto it = node.find(name);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Builds one node and its children depth first. Each child is fully built before its parent
// receives the list.
std::variant<std::shared_ptr<ViewController>, Error> build(const Json& node, const std::string& where)
{
    if (!node.is_object())
        return descriptionError(where + " is not an object");
    std::string className = stringMember(node, "class");
    if (className.empty())
        return descriptionError(where + " names no class");
    auto controller = ClassRegistry::shared().make<ViewController>(className);
    if (!controller)
        return descriptionError(where + ": \"" + className + "\" is not a registered view controller class");
    // A "title" that is present but not a string sets an empty title.
    if (node.contains("title"))
        controller->setTitle(stringMember(node, "title"));
    if (auto item = node.find("tabBarItem"); item != node.end() && item->is_object())
        controller->setTabBarItem({stringMember(*item, "title"), stringMember(*item, "image")});

    auto children = node.find("viewControllers");
    // A node without "viewControllers" is a leaf of any class.
    if (children == node.end())
        return controller;
    if (!children->is_array())
        return descriptionError(where + ": \"viewControllers\" is not a list");
    std::vector<std::shared_ptr<ViewController>> built;
    for (size_t i = 0; i < children->size(); ++i) {
        // A child's place is named after its parent's class, as in
        // "TabBarController.viewControllers[0]", rather than the parent's full path.
        auto child = build((*children)[i], className + ".viewControllers[" + std::to_string(i) + "]");
        if (auto* error = std::get_if<Error>(&child))
            return *error;
        built.push_back(std::get<std::shared_ptr<ViewController>>(child));
    }
    // Only tab bar and navigation controllers take children. Any other class given
    // "viewControllers", even an empty list, is an error. A navigation stack is set without
    // animation.
    if (auto* tabs = dynamic_cast<TabBarController*>(controller.get()))
        tabs->setViewControllers(std::move(built));
    else if (auto* navigation = dynamic_cast<NavigationController*>(controller.get()))
        navigation->setViewControllers(std::move(built), false);
    else
        return descriptionError(where + ": \"" + className + "\" holds no view controllers");
    return controller;
}

} // namespace

std::variant<std::shared_ptr<Window>, Error> MainInterface::load(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return descriptionError("cannot read the main interface description " + path);
    QByteArray content = file.readAll();
    return loadFromText(content.toStdString());
}

std::variant<std::shared_ptr<Window>, Error> MainInterface::loadFromText(const std::string& text)
{
    auto json = JSONSerialization::JSONObjectWithData(text);
    // A top level that is valid JSON but not an object is refused in the same way as unreadable
    // text.
    if (!json || !json->is_object())
        return descriptionError("the main interface description is not a JSON object");
    Rect frame = Window::defaultFrame();
    std::string title;
    std::string icon;
    if (auto window = json->find("window"); window != json->end() && window->is_object()) {
        // A missing or non-numeric width or height keeps the value from the default frame.
        if (window->contains("width") && (*window)["width"].is_number())
            frame.width = (*window)["width"].get<double>();
        if (window->contains("height") && (*window)["height"].is_number())
            frame.height = (*window)["height"].get<double>();
        title = stringMember(*window, "title");
        icon = stringMember(*window, "icon");
    }
    auto root = json->find("rootViewController");
    if (root == json->end())
        return descriptionError("the main interface description has no \"rootViewController\"");
    auto controller = build(*root, "rootViewController");
    if (auto* error = std::get_if<Error>(&controller))
        return *error;
    auto window = Window::create(frame);
    window->setWindowTitle(QString::fromStdString(title));
    // The icon is set on both the window and the application.
    if (!icon.empty()) {
        QIcon picture(QString::fromStdString(icon));
        window->setWindowIcon(picture);
        QApplication::setWindowIcon(picture);
    }
    window->setRootViewController(std::get<std::shared_ptr<ViewController>>(controller));
    return window;
}

} // namespace kit::ui
