/*
 * Registers the application delegate and the screen controllers under their names, so that they
 * can be made from text at launch.
 */
#include "app/ApplicationClasses.h"

#include "app/AppDelegate.h"
#include "app/KWGainWordViewController.h"
#include "app/KWNavigationController.h"
#include "app/KWSettingsViewController.h"
#include "app/KWTabbarController.h"
#include "archive/KWDocumentationController.h"
#include "kit/ui/ClassRegistry.h"

void registerApplicationClasses()
{
    KIT_REGISTER_CLASS(AppDelegate);
    KIT_REGISTER_CLASS(KWTabbarController);
    KIT_REGISTER_CLASS(KWNavigationController);
    KIT_REGISTER_CLASS(KWSettingsViewController);
    KIT_REGISTER_CLASS(KWGainWordViewController);
    KIT_REGISTER_CLASS(KWDocumentationController);
}
