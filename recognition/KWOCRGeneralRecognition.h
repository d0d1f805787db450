#pragma once

#include "kit/Error.h"
#include "kit/URL.h"

#include <functional>
#include <optional>
#include <string>

// The client of the recognition service: one signed POST per picture, a JSON
// answer kept as a result file, the outcome reported to a callback.
class KWOCRGeneralRecognition {
public:
    // Called exactly once per request, on the HTTP session's own thread, after
    // any result file has been written: with the transport error; with
    // notKeptError() when a JSON answer arrived but its result file could not
    // be written (a full disk, a documents folder that cannot take files), so
    // that a lost result is never reported as a success; or with none when
    // the answer arrived (whatever it held) and, if JSON, was kept.
    using Callback = std::function<void(std::optional<kit::Error> error)>;

    // NSCocoaErrorDomain 512, "the file could not be written".
    static kit::Error notKeptError();

    // The one process-wide client, created on first use.
    static KWOCRGeneralRecognition& shared();

    // Starts the request for the Base64 text of a JPEG picture and returns at
    // once. The callback may be empty.
    void recognizeByImageBase64Encoding(const std::string& base64, Callback callback);

    // The "authorization" value for a POST to the URL's path, signed with the
    // installed access key pair over the host name (without port) at the
    // given request timestamp.
    std::string generateAuthorization(const kit::URL& url, const std::string& utcDate) const;

    static constexpr const char* path = "/api/v1/ocr/general";
};
