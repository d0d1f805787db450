/*
 * Keeps recognition answers as files in the documents folder and reads them back. Writing uses the
 * file manager's no-replace creation with a name generator that adds a numeric suffix per attempt.
 * Reading either fetches one file by exact name or walks every result file; the listing parses
 * each file as JSON and logs those that fail.
 */
#include "archive/KWCachedSandbox.h"

#include "kit/FileManager.h"
#include "kit/JSONSerialization.h"
#include "kit/Log.h"

namespace {

constexpr std::string_view resultExtension = ".jw.data";

bool isResultFileName(std::string_view name)
{
    return name.ends_with(resultExtension);
}

// "<stem>.jw.data", then "<stem>-2.jw.data", "<stem>-3.jw.data", ... for
// answers that arrive within the same second.
std::string resultFileName(const std::string& stem, unsigned attempt)
{
    // For stem "scan", attempt 0 gives "scan.jw.data", attempt 1 gives "scan-2.jw.data" and
    // attempt 2 gives "scan-3.jw.data"; the suffix is attempt + 1.
    std::string name = stem;
    if (attempt > 0) {
        name += '-';
        name += std::to_string(attempt + 1);
    }
    name += resultExtension;
    return name;
}

} // namespace

bool KWCachedSandbox::writeData(std::string_view data, const std::string& fileName)
{
    std::string directory = kit::FileManager::documentsDirectory();
    // The bytes reach their final name only once complete and on disk, and an
    // earlier answer under the same name is never replaced.
    kit::FileManager::CreatedFile created = kit::FileManager::createFileWithoutReplacing(
        directory, data, [&](unsigned attempt) { return resultFileName(fileName, attempt); }, fileName);
    if (created.error) {
        // On failure the log shows the unsuffixed name, the first one tried.
        kit::logPieces("filepath=", directory, "/", resultFileName(fileName, 0));
        kit::log("写入失败！");
        return false;
    }
    kit::logPieces("filepath=", created.path);
    kit::log("写入成功！");
    return true;
}

// Names holding a NUL are refused too, since the path would be cut short at it.
std::optional<std::string> KWCachedSandbox::getDataByFileName(const std::string& fileName)
{
    // Only names of entries directly in the store are accepted.
    if (fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos
        || fileName.find('\0') != std::string::npos)
        return std::nullopt;
    return kit::FileManager::contentsAtPath(kit::FileManager::documentsDirectory() + "/" + fileName);
}

std::vector<nlohmann::json> KWCachedSandbox::getListData()
{
    std::vector<nlohmann::json> list;
    // Parse failures are logged and skipped without stopping the walk, so the list keeps listing
    // order minus the bad files.
    enumerateResultFiles([&](const std::string& path, std::string_view content) {
        std::optional<nlohmann::json> value = kit::JSONSerialization::JSONObjectWithData(content);
        if (!value) {
            logNotJSON(path);
            return;
        }
        list.push_back(std::move(*value));
    });
    return list;
}

void KWCachedSandbox::enumerateResultFiles(const ResultFileBody& body, size_t spare)
{
    std::string directory = kit::FileManager::documentsDirectory();
    // One path buffer is reused for every entry; the reference pathOf returns is overwritten by
    // the next call, so body must copy the path to keep it.
    std::string path;
    auto pathOf = [&](std::string_view name) -> const std::string& {
        return path.assign(directory).append("/").append(name);
    };
    // Only names ending in ".jw.data" are read; spare is handed on so that each content view has
    // that many readable bytes past its end.
    kit::FileManager::readFilesInDirectory(
        directory, isResultFileName,
        [&](std::string_view name, std::string_view content) { body(pathOf(name), content); },
        [&](std::string_view name) { kit::logPieces("left out unreadable result file=", pathOf(name)); }, spare);
}

void KWCachedSandbox::logNotJSON(const std::string& path)
{
    kit::logPieces("left out result file that is not JSON=", path);
}
