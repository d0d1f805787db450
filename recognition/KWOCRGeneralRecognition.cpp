#include "recognition/BceSigning.h"
#include "recognition/KWOCRGeneralRecognition.h"

#include "kit/Settings.h"

namespace {
constexpr const char* schemeVersion = "1";
constexpr const char* validitySeconds = "1800";
constexpr const char* signedHeaders = "host";
} // namespace

KWOCRGeneralRecognition& KWOCRGeneralRecognition::shared()
{
    static KWOCRGeneralRecognition instance;
    return instance;
}

std::string KWOCRGeneralRecognition::generateAuthorization(const kit::URL& url, const std::string& utcDate) const
{
    auto settings = kit::Settings::current();
    const std::string prefix = bce::authStringPrefix(settings->accessKeyId, utcDate, validitySeconds);
    const std::string key = bce::signingKey(settings->secretAccessKey, prefix);
    // Only the host header is signed, and the request has no query string.
    const std::string canonicalHeaders = "host:" + url.host();
    const std::string canonicalRequest = "POST\n" + url.path() + "\n\n" + canonicalHeaders;
    const std::string signature = bce::signature(key, canonicalRequest);
    return std::string("bce-auth-v") + schemeVersion + "/" + settings->accessKeyId + "/" + utcDate + "/"
        + validitySeconds + "/" + signedHeaders + "/" + signature;
}
