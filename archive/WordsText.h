#pragma once

#include "archive/KWOCRRecognitionModel.h"

#include <string>

// Texts that the screens and the command line show for a record.
namespace words_text {

// Every line's words followed by a space and two line feeds; empty for no
// record or a record without lines.
std::string detailText(const KWOCRRecognitionModel* record);

// The words of the record's first line; empty when it has none.
std::string firstLine(const KWOCRRecognitionModel& record);

// The words of the record's second line; empty when it has fewer than two.
std::string secondLine(const KWOCRRecognitionModel& record);

} // namespace words_text
