/*
 * Answers the default status-bar style and otherwise leaves view loading to the base navigation
 * controller.
 */
#include "app/KWNavigationController.h"

kit::ui::StatusBarStyle KWNavigationController::preferredStatusBarStyle() const
{
    return kit::ui::StatusBarStyle::Default;
}

void KWNavigationController::viewDidLoad()
{
    kit::ui::NavigationController::viewDidLoad();
}
