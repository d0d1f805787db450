#pragma once

#include <string>

namespace ocrd {

// A failure answered to the client: the HTTP status and the body's
// "error_code" and "error_msg".
struct ServiceError {
    int status = 500;
    long code = 0;
    std::string message;

    // 400: the body, its Base64 text or the picture is not acceptable.
    static ServiceError badRequest(long code, std::string message);
    // 401: the authorization is missing, malformed or does not verify.
    static ServiceError unauthorized(std::string message);
    static ServiceError notFound();
    static ServiceError methodNotAllowed();
    // 413: the body, or the picture's pixel count, is over its limit.
    static ServiceError tooLarge(std::string message);
    static ServiceError internal(std::string message);
    // 503: every engine is busy and the queue is full.
    static ServiceError busy();

    // Codes of the "error_code" member.
    static constexpr long invalidParameter = 216100;
    static constexpr long missingParameter = 216101;
    static constexpr long imageFormatError = 216201;
    static constexpr long imageSizeError = 216202;
    static constexpr long authenticationFailed = 14;
    static constexpr long unsupportedMethod = 3;
    static constexpr long requestLimitReached = 18;
    static constexpr long internalError = 282000;
};

} // namespace ocrd
