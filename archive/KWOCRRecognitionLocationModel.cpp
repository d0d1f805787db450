/*
 * Moves the given text into the line, so a temporary is not copied.
 */
#include "archive/KWOCRRecognitionLocationModel.h"

#include <utility>

void KWOCRRecognitionLocationModel::setWords(std::string words)
{
    m_words = std::move(words);
}
