#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// One signing case from tests/vectors/signing, with the expected values that
// openssl computed for it.
struct SigningVector {
    std::string name;
    std::string accessKeyId, secretAccessKey, timestamp, expirationSeconds, signedHeaders;
    std::string method, requestPath;
    std::vector<std::pair<std::string, std::string>> query;   // decoded
    std::vector<std::pair<std::string, std::string>> headers; // as sent
    std::string canonicalRequest, signingKey, signature, authorization;
    std::string host, path; // only for requests as the application sends them

    bool isApplicationRequest() const { return !host.empty(); }
};

std::vector<SigningVector> loadSigningVectors();
// Only the cases of requests as the application sends them.
std::vector<SigningVector> loadApplicationSigningVectors();

inline void PrintTo(const SigningVector& v, std::ostream* os) { *os << v.name; }
// The case name as a test name.
std::string testNameOf(const SigningVector& v);

} // namespace testing_support
