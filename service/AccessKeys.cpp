/*
 * Loads the service's access key pairs from a JSON keys file into a map from key ID to secret. It
 * checks the file's permissions, its shape and each key, and rejects duplicate IDs. load reads the
 * file and hands the text to fromJSON, then prefixes any error with the path. secretFor looks a
 * secret up by string_view through the transparent comparator.
 */
#include "service/AccessKeys.h"

#include "kit/FileManager.h"
#include "kit/JSONSerialization.h"
#include "kit/Log.h"
#include "kit/Settings.h"

#include <sys/stat.h>

namespace ocrd {
namespace {

kit::Error keysError(std::string description)
{
    return kit::Error {"ocrd.keys", 1, std::move(description)};
}

} // namespace

std::variant<AccessKeys, kit::Error> AccessKeys::load(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return keysError("the keys file " + path + " does not exist");
    // Any permission bit for group or others (mode & 077) only logs a warning, and loading
    // continues.
    if ((info.st_mode & 077) != 0)
        kit::log("warning: the keys file " + path + " can be read by other users; chmod 600 it");
    auto content = kit::FileManager::contentsAtPath(path);
    if (!content)
        return keysError("the keys file " + path + " cannot be read");
    auto keys = fromJSON(*content);
    if (auto* error = std::get_if<kit::Error>(&keys))
        error->description = path + ": " + error->description;
    return keys;
}

std::variant<AccessKeys, kit::Error> AccessKeys::fromJSON(std::string_view text)
{
    auto json = kit::JSONSerialization::JSONObjectWithData(text);
    if (!json || !json->is_object())
        return keysError("not a JSON object");
    auto list = json->find("keys");
    if (list == json->end() || !list->is_array() || list->empty())
        return keysError("\"keys\" must be an array of one or more key pairs");
    AccessKeys keys;
    size_t index = 0;
    // The first invalid pair ends the load. The index in the message counts from 0, and the
    // messages name IDs but never a secret.
    for (const auto& pair : *list) {
        const std::string where = "key pair " + std::to_string(index++);
        if (!pair.is_object())
            return keysError(where + " is not an object");
        auto id = pair.find("access_key_id");
        auto secret = pair.find("secret_access_key");
        if (id == pair.end() || !id->is_string() || !kit::isValidAccessKey(id->get<std::string>()))
            return keysError(where + ": \"access_key_id\" must be 32 lowercase hexadecimal characters");
        if (secret == pair.end() || !secret->is_string() || !kit::isValidAccessKey(secret->get<std::string>()))
            return keysError(where + ": \"secret_access_key\" must be 32 lowercase hexadecimal characters");
        // emplace leaves an existing entry alone and returns false, which catches a second pair
        // with the same ID.
        if (!keys.m_secrets.emplace(id->get<std::string>(), secret->get<std::string>()).second)
            return keysError(where + ": the access key ID " + id->get<std::string>() + " appears twice");
    }
    return keys;
}

std::optional<std::string> AccessKeys::secretFor(std::string_view accessKeyId) const
{
    auto it = m_secrets.find(accessKeyId);
    if (it == m_secrets.end())
        return std::nullopt;
    return it->second;
}

} // namespace ocrd
