#include "app/ProgramEntry.h"

#include "app/AppDelegate.h"
#include "app/ApplicationClasses.h"
#include "kit/FileManager.h"
#include "kit/Settings.h"
#include "kit/ui/Application.h"
#include "kit/ui/ClassRegistry.h"

#include <iostream>
#include <variant>

namespace {

constexpr int badSettingsStatus = 2;

bool prepareStart()
{
    auto loaded = kit::Settings::load();
    if (auto* error = std::get_if<kit::SettingsError>(&loaded)) {
        std::cerr << "wordcapture: setting \"" << error->setting << "\": " << error->message << '\n';
        return false;
    }
    kit::Settings::install(std::get<kit::Settings>(std::move(loaded)));
    const std::string documents = kit::FileManager::documentsDirectory();
    if (!kit::FileManager::createDirectories(documents)) {
        std::cerr << "wordcapture: cannot create the documents folder " << documents << '\n';
        return false;
    }
    return true;
}

} // namespace

int runApplication(int argc, char** argv)
{
    if (!prepareStart())
        return badSettingsStatus;
    registerApplicationClasses();
    return kit::ui::applicationMain(argc, argv, std::nullopt, kit::ui::stringFromClass<AppDelegate>());
}
