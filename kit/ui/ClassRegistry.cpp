#include "kit/ui/ClassRegistry.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/ViewController.h"

namespace kit::ui {

ClassRegistry::ClassRegistry()
{
    // kit's own containers and the plain screen, under the names that the
    // main interface description uses for them.
    registerClass<ViewController>("ViewController");
    registerClass<NavigationController>("NavigationController");
    registerClass<TabBarController>("TabBarController");
}

ClassRegistry& ClassRegistry::shared()
{
    static ClassRegistry registry;
    return registry;
}

} // namespace kit::ui
