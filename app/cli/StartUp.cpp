/*
 * Prepares a start. When settings are required, it loads them and installs them, or prints the
 * failing setting and stops. It then makes sure the documents folder exists.
 */
#include "app/cli/StartUp.h"

#include "kit/FileManager.h"
#include "kit/Settings.h"

#include <iostream>
#include <variant>

bool prepareStart(SettingsNeed settings)
{
    if (settings == SettingsNeed::Required) {
        auto loaded = kit::Settings::load();
        // load answers either the settings or an error naming the setting, so install runs only on
        // success.
        if (auto* error = std::get_if<kit::SettingsError>(&loaded)) {
            std::cerr << "wordcapture: setting \"" << error->setting << "\": " << error->message << '\n';
            return false;
        }
        kit::Settings::install(std::get<kit::Settings>(std::move(loaded)));
    }
    const std::string documents = kit::FileManager::documentsDirectory();
    // The folder is created even when no settings are needed, since list and show read results
    // from it.
    if (!kit::FileManager::createDirectories(documents)) {
        std::cerr << "wordcapture: cannot create the documents folder " << documents << '\n';
        return false;
    }
    return true;
}
