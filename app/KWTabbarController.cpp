/*
 * Both overrides only forward to the base tab bar controller, adding nothing of their own.
 */
#include "app/KWTabbarController.h"

void KWTabbarController::viewDidLoad()
{
    kit::ui::TabBarController::viewDidLoad();
}

void KWTabbarController::didReceiveMemoryWarning()
{
    kit::ui::TabBarController::didReceiveMemoryWarning();
}
