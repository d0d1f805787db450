#pragma once

#include "service/ServiceError.h"
#include "service/TextRecognizer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ocrd {

// The JSON bodies the service answers with.
struct OcrAnswer {
    // {"log_id": N, "words_result_num": n, "words_result": [{"words": "…",
    //  "location": {"left", "top", "width", "height"}}, …]}
    static std::string success(std::uint64_t logId, const std::vector<RecognizedLine>& lines);

    // {"error_code": N, "error_msg": "…"}
    static std::string failure(const ServiceError& error);
};

} // namespace ocrd
