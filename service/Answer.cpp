/*
 * Turns a service error into an answer with its status, a JSON failure body and a summary for the
 * log.
 */
#include "service/Answer.h"

#include "service/OcrAnswer.h"

namespace ocrd {

Answer Answer::of(const ServiceError& error)
{
    return {error.status, OcrAnswer::failure(error), error.message};
}

} // namespace ocrd
