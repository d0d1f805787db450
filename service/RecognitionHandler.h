#pragma once

#include "service/Answer.h"
#include "service/EnginePool.h"
#include "service/LogIdGenerator.h"
#include "service/PictureDecoder.h"
#include "service/RequestVerifier.h"

#include <string>
#include <string_view>

namespace ocrd {

// The recognition endpoint apart from HTTP transport: checks the signature,
// then turns the form body into a picture, has an engine read it and builds
// the JSON answer. Safe to call from several threads at once.
class RecognitionHandler {
public:
    RecognitionHandler(RequestVerifier verifier, PictureDecoder decoder, EnginePool& pool);

    // The access key ID of a request that verifies at the moment now, or its 401.
    std::variant<std::string, ServiceError> authorize(const SignedRequest& request, kit::Clock::time_point now) const;

    // Reads an application/x-www-form-urlencoded body with the member
    // "image" (percent-decoded, then strict Base64, then a JPEG or PNG
    // picture) and recognises it. Blocks until an engine is done. The
    // picture's header is checked here; the picture is decoded only once an
    // engine is free for it, so waiting requests hold no decoded pixels.
    Answer recognizeForm(std::string_view body);

private:
    // On an engine's thread: the whole decoding, then the recognition.
    Answer recognizePicture(TextRecognizer& engine, std::string_view bytes);

    RequestVerifier m_verifier;
    PictureDecoder m_decoder;
    EnginePool& m_pool;
    LogIdGenerator m_logIds;
};

} // namespace ocrd
