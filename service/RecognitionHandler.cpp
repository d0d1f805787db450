/*
 * Carries a request from form body to JSON answer across two threads. recognizeForm does the cheap
 * parsing and checks on the connection thread, then hands the raw picture bytes to the engine pool
 * and waits on a future. recognizePicture runs on an engine's thread: it decodes, recognises and
 * builds the answer. A shared promise links the two threads, and each success draws a fresh log
 * ID.
 */
#include "service/RecognitionHandler.h"

#include "kit/Base64.h"
#include "service/FormBody.h"
#include "service/OcrAnswer.h"

#include <future>
#include <memory>

namespace ocrd {

RecognitionHandler::RecognitionHandler(RequestVerifier verifier, PictureDecoder decoder, EnginePool& pool)
    : m_verifier(std::move(verifier))
    , m_decoder(decoder)
    , m_pool(pool)
{
}

std::variant<std::string, ServiceError> RecognitionHandler::authorize(const SignedRequest& request,
                                                                      kit::Clock::time_point now) const
{
    return m_verifier.verify(request, now);
}

Answer RecognitionHandler::recognizeForm(std::string_view body)
{
    auto form = FormBody::parse(body);
    if (!form)
        return Answer::of(ServiceError::badRequest(ServiceError::invalidParameter, "the body has a broken percent-encoding"));
    auto image = form->value("image");
    if (!image)
        return Answer::of(ServiceError::badRequest(ServiceError::missingParameter, "the body has no \"image\" member"));
    auto bytes = kit::base64DecodeStrict(*image);
    if (!bytes)
        return Answer::of(ServiceError::badRequest(ServiceError::invalidParameter, "the image is not valid Base64 text"));

    // The header is checked before queuing, so an oversized body or one that is not a picture is
    // refused without taking a place in the pool.
    if (auto error = m_decoder.inspect(*bytes))
        return Answer::of(*error);

    // The promise is held by a shared pointer so the task lambda stays copyable, while the future
    // stays with this waiting thread.
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    // The decoded bytes move into the task and live with it until the engine has used them.
    auto task = [this, promise, picture = std::move(*bytes)](TextRecognizer& engine) {
        promise->set_value(recognizePicture(engine, picture));
    };
    // A refused submission is answered with 503 at once instead of waiting.
    if (!m_pool.submit(std::move(task)))
        return Answer::of(ServiceError::busy());
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return Answer::of(ServiceError::internal("the recognition was abandoned"));
    }
}

Answer RecognitionHandler::recognizePicture(TextRecognizer& engine, std::string_view bytes)
{
    auto picture = m_decoder.decode(bytes);
    if (auto* error = std::get_if<ServiceError>(&picture))
        return Answer::of(*error);
    Recognition recognition;
    try {
        recognition = engine.recognize(std::get<Picture>(picture));
    } catch (const std::exception& e) {
        // An exception from the engine joins the same path as a reported failure, so both become a
        // 500 with the message.
        recognition = kit::Error {"ocrd.engine", 2, std::string("engine failure: ") + e.what()};
    }
    if (auto* error = std::get_if<kit::Error>(&recognition))
        return Answer::of(ServiceError::internal(error->description));
    const auto& lines = std::get<std::vector<RecognizedLine>>(recognition);
    // The summary counts lines for the access log, e.g. "3 lines".
    return {200, OcrAnswer::success(m_logIds.next(), lines), std::to_string(lines.size()) + " lines"};
}

} // namespace ocrd
