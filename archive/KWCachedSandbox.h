#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The result file store: one file per kept answer, "<stem>.jw.data" in the
// documents folder, holding the answer's bytes exactly as received. Keeps no
// state between calls; any number of instances may work on the folder at once.
class KWCachedSandbox {
public:
    // Writes the bytes under "<fileName>.jw.data". The outcome goes to the
    // diagnostic log only.
    void writeData(std::string_view data, const std::string& fileName);

    // The content of the file with this complete name (extension included),
    // or nullopt when it is missing or unreadable.
    std::optional<std::string> getDataByFileName(const std::string& fileName);

    // One parsed JSON value per result file, in directory-listing order.
    std::vector<nlohmann::json> getListData();
};
