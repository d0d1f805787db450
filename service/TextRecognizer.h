#pragma once

#include "kit/Error.h"
#include "service/Picture.h"

#include <string>
#include <variant>
#include <vector>

namespace ocrd {

// One recognised line: its text and its box in pixels of the picture.
struct RecognizedLine {
    std::string words;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

using Recognition = std::variant<std::vector<RecognizedLine>, kit::Error>;

// A text recognition engine. One object is used by one thread at a time.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // The picture's text lines in reading order, or the engine's failure.
    virtual Recognition recognize(const Picture& picture) = 0;
};

} // namespace ocrd
