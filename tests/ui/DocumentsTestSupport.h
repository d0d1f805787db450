#pragma once

// Result files for the documents screens' tests, written into the documents
// folder as the recognition request stores them.

#include "archive/KWOCRRecognitionModel.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace documents_test {

// One line's words; nullopt leaves the "words" member out.
using Lines = std::vector<std::optional<std::string>>;

// An answer as the service sends it, with one located line per entry.
inline std::string answer(const Lines& lines, long logId = 2471272194)
{
    nlohmann::ordered_json result = nlohmann::ordered_json::array();
    int top = 0;
    for (const auto& words : lines) {
        nlohmann::ordered_json line;
        line["location"] = {{"width", 320}, {"top", top += 40}, {"left", 12}, {"height", 28}};
        if (words)
            line["words"] = *words;
        result.push_back(line);
    }
    nlohmann::ordered_json value;
    value["log_id"] = logId;
    value["words_result_num"] = lines.size();
    value["words_result"] = result;
    return value.dump();
}

inline void writeResultFile(const std::string& documents, const std::string& stem, const std::string& content)
{
    std::ofstream(documents + "/" + stem + ".jw.data", std::ios::binary) << content;
}

inline std::shared_ptr<KWOCRRecognitionModel> record(const Lines& lines)
{
    return KWOCRRecognitionModel::fromAnswer(nlohmann::json::parse(answer(lines)));
}

} // namespace documents_test
