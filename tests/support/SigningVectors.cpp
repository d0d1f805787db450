/*
 * Loads signing test vectors from the source tree, one folder per vector under
 * tests/vectors/signing, with each field read from the file of that name. Names are sorted so that
 * the order of vectors, and of the tests built from them, is stable. A missing required part
 * throws, while host and path are optional and read as empty. loadApplicationSigningVectors keeps
 * only the vectors for which isApplicationRequest is true, and testNameOf makes a name usable as a
 * gtest name.
 */
#include "tests/support/SigningVectors.h"

#include "kit/FileManager.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

// Throws with the full path when a required part is absent; an absent optional part reads as the
// empty string.
std::string readPart(const std::string& folder, const char* part, bool required = true)
{
    auto content = kit::FileManager::contentsAtPath(folder + "/" + part);
    if (!content && required)
        throw std::runtime_error("signing vector part missing: " + folder + "/" + part);
    return content.value_or("");
}

// Splits each line at the first separator, so the value may contain more of them. Lines without
// the separator are skipped. For ':' exactly one leading space is dropped, so "X-A: 1" gives
// ("X-A", "1"), while a tab line "a\tb c" gives ("a", "b c").
std::vector<std::pair<std::string, std::string>> readPairs(const std::string& text, char separator)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find(separator);
        if (at == std::string::npos)
            continue;
        std::string value = line.substr(at + 1);
        if (separator == ':' && !value.empty() && value.front() == ' ')
            value.erase(0, 1);
        pairs.emplace_back(line.substr(0, at), value);
    }
    return pairs;
}

} // namespace

std::vector<SigningVector> loadSigningVectors()
{
    const std::string root = std::string(WC_SOURCE_DIR) + "/tests/vectors/signing";
    auto names = kit::FileManager::contentsOfDirectoryAtPath(root).value_or(std::vector<std::string> {});
    std::sort(names.begin(), names.end());
    std::vector<SigningVector> vectors;
    for (const std::string& name : names) {
        const std::string folder = root + "/" + name;
        // Only names that can be listed as directories are loaded as vectors; any other entry is
        // skipped.
        if (!kit::FileManager::contentsOfDirectoryAtPath(folder))
            continue;
        SigningVector v;
        v.name = name;
        v.accessKeyId = readPart(folder, "access-key-id");
        v.secretAccessKey = readPart(folder, "secret-access-key");
        v.timestamp = readPart(folder, "timestamp");
        v.expirationSeconds = readPart(folder, "expiration-seconds");
        v.signedHeaders = readPart(folder, "signed-headers");
        v.method = readPart(folder, "method");
        v.requestPath = readPart(folder, "request-path");
        v.query = readPairs(readPart(folder, "query"), '\t');
        v.headers = readPairs(readPart(folder, "headers"), ':');
        v.canonicalRequest = readPart(folder, "canonical-request");
        v.signingKey = readPart(folder, "signing-key");
        v.signature = readPart(folder, "signature");
        v.authorization = readPart(folder, "authorization");
        v.host = readPart(folder, "host", false);
        v.path = readPart(folder, "path", false);
        vectors.push_back(std::move(v));
    }
    return vectors;
}

std::vector<SigningVector> loadApplicationSigningVectors()
{
    std::vector<SigningVector> vectors = loadSigningVectors();
    std::erase_if(vectors, [](const SigningVector& v) { return !v.isApplicationRequest(); });
    return vectors;
}

std::string testNameOf(const SigningVector& v)
{
    std::string name = v.name;
    // gtest names accept only letters, digits and underscores, so "basic-get" becomes "basic_get".
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace testing_support
