/*
 * Starts the windowed application: settings must load first, then application classes are
 * registered and the kit's main loop runs with AppDelegate named as delegate.
 */
#include "app/ProgramEntry.h"

#include "app/AppDelegate.h"
#include "app/ApplicationClasses.h"
#include "app/cli/StartUp.h"
#include "kit/ui/Application.h"
#include "kit/ui/ClassRegistry.h"

namespace {

constexpr int badSettingsStatus = 2;

} // namespace

int runApplication(int argc, char** argv)
{
    if (!prepareStart(SettingsNeed::Required))
        return badSettingsStatus;
    registerApplicationClasses();
    return kit::ui::applicationMain(argc, argv, std::nullopt, kit::ui::stringFromClass<AppDelegate>());
}
