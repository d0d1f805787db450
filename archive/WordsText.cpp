/*
 * Builds display strings from a record's lines: detailText joins every line's words with
 * separators, and firstLine and secondLine pick one line by index through lineAt.
 */
#include "archive/WordsText.h"

namespace words_text {
namespace {

std::string lineAt(const KWOCRRecognitionModel& record, size_t index)
{
    const auto& lines = record.words_result();
    // An index past the end or a null line gives empty text, so a one-line record's secondLine is
    // "".
    return index < lines.size() && lines[index] ? lines[index]->words() : std::string();
}

} // namespace

std::string detailText(const KWOCRRecognitionModel* record)
{
    std::string text;
    if (!record)
        return text;
    for (const auto& line : record->words_result()) {
        if (line)
            text += line->words();
        // A null line still adds the separator, so each stored line keeps its own gap.
        text += " \n\n";
    }
    return text;
}

std::string firstLine(const KWOCRRecognitionModel& record)
{
    return lineAt(record, 0);
}

std::string secondLine(const KWOCRRecognitionModel& record)
{
    return lineAt(record, 1);
}

} // namespace words_text
