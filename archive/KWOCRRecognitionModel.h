#pragma once

#include "archive/KWOCRRecognitionLocationModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One stored recognition as the screens see it: the recognised lines of one
// answer. Records are built from the result files by fromAnswer and are not
// changed afterwards.
class KWOCRRecognitionModel {
public:
    using Lines = std::vector<std::shared_ptr<KWOCRRecognitionLocationModel>>;

    // The pattern of date: local time, "yyyy-MM-dd_HH-mm-ss".
    static constexpr const char* datePattern = "yyyy-MM-dd_HH-mm-ss";

    // Sets date to the current local time.
    KWOCRRecognitionModel();
    // Sets date to a stamp made by the caller, for readers that make many
    // records in a row.
    explicit KWOCRRecognitionModel(std::string date);

    // The reading rule: turns one parsed answer into a record, or into nothing
    // (nullptr) when it holds no lines. Members are matched by exact name;
    // others are ignored. A member of an unexpected kind reads as absent: a
    // value that is not an object, a "words_result" that is not an array, an
    // element of it or a "location" that is not an object, a "words" that is
    // not a string. Numbers are read by the integer rule: a JSON number gives
    // its integer part (truncated towards zero); a string gives the decimal
    // integer it begins with after leading white space, else 0; any other
    // kind gives 0; values beyond 32 bits are clamped. A numeric "log_id"
    // becomes its decimal digits. KWOCRRecognitionReader applies the same
    // rule straight to a file's bytes.
    static std::shared_ptr<KWOCRRecognitionModel> fromAnswer(const nlohmann::json& answer);

    const std::string& date() const { return m_date; }
    void setDate(std::string date);

    const std::string& log_id() const { return m_log_id; }
    void setLog_id(std::string logId);

    // The list itself is stored, not a copy of its lines.
    const Lines& words_result() const { return m_words_result; }
    void setWords_result(Lines lines);

    int32_t words_result_num() const { return m_words_result_num; }
    void setWords_result_num(int32_t count) { m_words_result_num = count; }

private:
    std::string m_date;
    std::string m_log_id;
    Lines m_words_result;
    int32_t m_words_result_num = 0;
};
