#pragma once

// Signs requests for the service's tests with the signing stages, which the
// shared vectors check against openssl.

#include "kit/Settings.h"
#include "recognition/BceSigning.h"
#include "service/SignedRequest.h"

#include <string>
#include <vector>

namespace service_testing {

struct Signer {
    std::string accessKeyId;
    std::string secretAccessKey;
    std::string timestamp;
    std::string expirationSeconds = "1800";
    std::vector<std::string> signedHeaders {"host"};
    // Sign the host header without its port, as the application does.
    bool hostWithoutPort = true;

    // The "authorization" value for the request as it stands.
    std::string authorizationFor(const ocrd::SignedRequest& request) const
    {
        std::vector<std::pair<std::string, std::string>> headers;
        for (const std::string& name : signedHeaders) {
            std::string value = request.header(name).value_or("");
            if (name == "host" && hostWithoutPort)
                value = kit::hostWithoutPort(value);
            headers.emplace_back(name, value);
        }
        const std::string canonical = bce::canonicalRequest(request.method, request.path,
                                                            bce::canonicalQueryString(request.query),
                                                            bce::canonicalHeaders(headers));
        const std::string prefix = bce::authStringPrefix(accessKeyId, timestamp, expirationSeconds);
        return bce::formatAuthorization(
            {accessKeyId, timestamp, expirationSeconds, signedHeaders,
             bce::signature(bce::signingKey(secretAccessKey, prefix), canonical)});
    }

    // Adds the "authorization" header to the request.
    void sign(ocrd::SignedRequest& request) const
    {
        request.headers.emplace_back("authorization", authorizationFor(request));
    }
};

// The request as the application sends it, without its authorization.
inline ocrd::SignedRequest applicationRequest(const std::string& host, const std::string& timestamp)
{
    ocrd::SignedRequest request;
    request.method = "POST";
    request.path = "/api/v1/ocr/general";
    request.headers = {
        {"accept", "*/*"},
        {"host", host},
        {"x-bce-date", timestamp},
        {"content-type", "application/x-www-form-urlencoded;"},
    };
    return request;
}

inline const std::string testAccessKeyId = "0123456789abcdef0123456789abcdef";
inline const std::string testSecretAccessKey = "fedcba9876543210fedcba9876543210";

inline std::string keysFileText(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string text = "{\"keys\": [";
    for (size_t i = 0; i < pairs.size(); ++i)
        text += (i ? ", " : "") + std::string("{\"access_key_id\": \"") + pairs[i].first
            + "\", \"secret_access_key\": \"" + pairs[i].second + "\"}";
    return text + "]}";
}

} // namespace service_testing
