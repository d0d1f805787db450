/*
 * Factory functions that pair each HTTP status with the service's own error code, so callers
 * choose a meaning and both numbers stay consistent.
 */
#include "service/ServiceError.h"

namespace ocrd {

ServiceError ServiceError::badRequest(long code, std::string message)
{
    return {400, code, std::move(message)};
}

ServiceError ServiceError::unauthorized(std::string message)
{
    return {401, authenticationFailed, std::move(message)};
}

ServiceError ServiceError::notFound()
{
    // An unknown path shares the unsupported-method code with 405; only the status and the message
    // tell them apart.
    return {404, unsupportedMethod, "no such resource"};
}

ServiceError ServiceError::methodNotAllowed()
{
    return {405, unsupportedMethod, "method not allowed; use POST"};
}

ServiceError ServiceError::tooLarge(std::string message)
{
    return {413, imageSizeError, std::move(message)};
}

ServiceError ServiceError::internal(std::string message)
{
    return {500, internalError, std::move(message)};
}

ServiceError ServiceError::busy()
{
    return {503, requestLimitReached, "the service is busy; try again later"};
}

} // namespace ocrd
