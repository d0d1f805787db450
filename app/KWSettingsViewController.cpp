/*
 * Gives the settings screen its title on load; memory warnings pass straight to the base class.
 */
#include "app/KWSettingsViewController.h"

void KWSettingsViewController::viewDidLoad()
{
    kit::ui::ViewController::viewDidLoad();
    setTitle("设置");
}

void KWSettingsViewController::didReceiveMemoryWarning()
{
    kit::ui::ViewController::didReceiveMemoryWarning();
}
