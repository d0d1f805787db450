/*
 * Builds the service's JSON answers as ordered JSON, so members come out in the order they are
 * set, and serialises both kinds through one shared helper.
 */
#include "service/OcrAnswer.h"

#include <nlohmann/json.hpp>

namespace ocrd {
namespace {

// Invalid UTF-8 from the engine becomes U+FFFD instead of failing the answer.
std::string dump(const nlohmann::ordered_json& json)
{
    // An indent of -1 gives compact output, and false keeps non-ASCII text as UTF-8 instead of
    // escaping it.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

std::string OcrAnswer::success(std::uint64_t logId, const std::vector<RecognizedLine>& lines)
{
    nlohmann::ordered_json words = nlohmann::ordered_json::array();
    for (const RecognizedLine& line : lines) {
        words.push_back({
            {"words", line.words},
            {"location", {{"left", line.left}, {"top", line.top}, {"width", line.width}, {"height", line.height}}},
        });
    }
    nlohmann::ordered_json answer;
    answer["log_id"] = logId;
    // Always equals the length of words_result. For example, a picture with no lines gives 0 and
    // an empty array.
    answer["words_result_num"] = lines.size();
    answer["words_result"] = std::move(words);
    return dump(answer);
}

std::string OcrAnswer::failure(const ServiceError& error)
{
    nlohmann::ordered_json answer;
    answer["error_code"] = error.code;
    answer["error_msg"] = error.message;
    return dump(answer);
}

} // namespace ocrd
