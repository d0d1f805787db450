#pragma once

#include "kit/Error.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ocrd {

// The access key pairs the service accepts, read from a keys file:
//   {"keys": [{"access_key_id": "…", "secret_access_key": "…"}, …]}
// Each key is 32 lowercase hexadecimal characters. There is no built-in key.
class AccessKeys {
public:
    // Reads and checks the file; a file that other users may read gives a
    // warning in the log. Error descriptions never contain a secret.
    static std::variant<AccessKeys, kit::Error> load(const std::string& path);
    static std::variant<AccessKeys, kit::Error> fromJSON(std::string_view text);

    std::optional<std::string> secretFor(std::string_view accessKeyId) const;
    size_t size() const { return m_secrets.size(); }

private:
    std::map<std::string, std::string, std::less<>> m_secrets;
};

} // namespace ocrd
