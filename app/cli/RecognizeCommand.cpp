/*
 * Runs recognition from the terminal, one picture at a time. Each picture is loaded, reduced and
 * Base64-encoded, then sent through the shared recognition session while the caller blocks on a
 * future. Success needs both a callback without error and, among the answer files that appeared
 * since just before the request, something to print.
 */
#include "app/cli/RecognizeCommand.h"

#include "archive/KWCachedSandbox.h"
#include "archive/KWOCRRecognitionModel.h"
#include "archive/WordsText.h"
#include "kit/FileManager.h"
#include "kit/JSONSerialization.h"
#include "kit/Log.h"
#include "recognition/CapturePreparation.h"
#include "recognition/ImageCustom.h"
#include "recognition/KWOCRGeneralRecognition.h"

#include <algorithm>
#include <future>
#include <iostream>
#include <set>

namespace {

constexpr const char* resultExtension = ".jw.data";

std::set<std::string> resultFileNames()
{
    std::set<std::string> names;
    // A folder that cannot be listed yields no names instead of an error.
    for (std::string& name : kit::FileManager::contentsOfDirectoryAtPath(kit::FileManager::documentsDirectory())
                                 .value_or(std::vector<std::string> {}))
        if (name.ends_with(resultExtension))
            names.insert(std::move(name));
    return names;
}

// Sends one Base64 text and waits for the callback on the session's thread.
std::optional<kit::Error> recognizeAndWait(const std::string& base64)
{
    // The promise is shared so the callback's copy keeps it alive however long the session holds
    // the callback; get then blocks until set_value runs.
    auto outcome = std::make_shared<std::promise<std::optional<kit::Error>>>();
    auto arrived = outcome->get_future();
    KWOCRGeneralRecognition::shared().recognizeByImageBase64Encoding(
        base64, [outcome](std::optional<kit::Error> error) { outcome->set_value(std::move(error)); });
    return arrived.get();
}

// Prints what the answers kept since `before` hold. Returns false when there
// is nothing to show for the picture: no answer kept, or only answers that
// report an error of the service.
bool printNewResults(const std::set<std::string>& before)
{
    bool shown = false;
    KWCachedSandbox store;
    for (const std::string& name : resultFileNames()) {
        if (before.contains(name))
            continue;
        // An unreadable file is treated as empty text, so it is skipped unless that text parses.
        auto answer = kit::JSONSerialization::JSONObjectWithData(store.getDataByFileName(name).value_or(""));
        if (!answer)
            continue;
        if (auto record = KWOCRRecognitionModel::fromAnswer(*answer)) {
            // A null line prints as an empty row, keeping the row count equal to the answer's line
            // count.
            for (const auto& line : record->words_result())
                std::cout << (line ? line->words() : std::string()) << '\n';
            shown = true;
        } else if (answer->is_object() && answer->contains("error_code")) {
            std::cerr << "wordcapture: the service answered with error " << answer->value("error_code", nlohmann::json()).dump()
                      << ": " << answer->value("error_msg", std::string()) << " (kept as " << name << ")\n";
        } else {
            std::cout << "(no text found)\n";
            shown = true;
        }
    }
    return shown;
}

int recognizeOne(const std::string& path)
{
    auto picture = kit::Image::load(path);
    if (!picture) {
        std::cerr << "wordcapture: cannot read the picture " << path << ": " << picture.error().description << '\n';
        return 2;
    }
    auto reduced = capture::reduceForRecognition(*picture);
    // A reduction failure is carried into the Base64 result, so one check reports either fault
    // with the same status 2.
    auto base64 = reduced ? custom::base64String3(*reduced) : kit::Expected<std::string>(reduced.error());
    if (!base64) {
        std::cerr << "wordcapture: cannot encode the picture " << path << ": " << base64.error().description << '\n';
        return 2;
    }
    kit::log("base64Str=" + std::to_string(base64->size()));

    // Taken before the request so that only files written after it count as this picture's
    // answers.
    const std::set<std::string> before = resultFileNames();
    if (auto error = recognizeAndWait(*base64)) {
        std::cout << "获取数据失败！\n";
        std::cerr << "wordcapture: " << path << ": " << error->description << '\n';
        return 1;
    }
    std::cout << "获取数据成功！\n";
    if (!printNewResults(before)) {
        std::cerr << "wordcapture: " << path << ": no result was kept for this picture\n";
        return 1;
    }
    return 0;
}

} // namespace

int runRecognize(const std::vector<std::string>& imagePaths)
{
    int status = 0;
    for (const std::string& path : imagePaths) {
        // The heading appears only with several pictures, so a single picture prints just its
        // outcome.
        if (imagePaths.size() > 1)
            std::cout << "== " << path << '\n';
        // The worst status wins: pictures ending 0, 2 and 1 give 2.
        status = std::max(status, recognizeOne(path));
    }
    return status;
}
