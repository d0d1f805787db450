#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The result file store: one file per kept answer, "<stem>.jw.data" in the
// documents folder, holding the answer's bytes exactly as received. Keeps no
// state between calls; any number of instances may work on the folder at once.
class KWCachedSandbox {
public:
    // Writes the bytes under "<fileName>.jw.data", or "<fileName>-2.jw.data",
    // "-3", ... when that name is taken: an existing result is never replaced,
    // and a listing never sees the file half-written. The outcome goes to the
    // diagnostic log ("filepath=<path>", then "写入成功！" or "写入失败！") and
    // is returned: false when the answer was not kept, in which case nothing
    // of the attempt is left in the folder.
    bool writeData(std::string_view data, const std::string& fileName);

    // The content of the file with this complete name (extension included),
    // or nullopt when it is missing or unreadable. Names that would leave the
    // store ("." and "..", or holding "/") are refused with nullopt.
    std::optional<std::string> getDataByFileName(const std::string& fileName);

    // One parsed JSON value per result file, in directory-listing order. A file
    // that cannot be read or is not a JSON object or array is left out, with
    // one line in the diagnostic log.
    std::vector<nlohmann::json> getListData();

    // The listing's first half, for readers that parse the files their own
    // way: calls `body` with the path and bytes of each result file in
    // directory-listing order, leaving out unreadable files with one log
    // line each. The bytes are valid during the call only and are followed by
    // at least `spare` more readable bytes.
    using ResultFileBody = std::function<void(const std::string& path, std::string_view content)>;
    void enumerateResultFiles(const ResultFileBody& body, size_t spare = 0);

    // The log line for a result file left out because it is not JSON.
    static void logNotJSON(const std::string& path);
};
