#pragma once

#include <cstdint>
#include <string>

// One recognised line of a result: its text and its box, in the service's
// units, exactly as the answer gave them. A new line has a zero box and no
// text (an empty string).
class KWOCRRecognitionLocationModel {
public:
    int32_t height() const { return m_height; }
    void setHeight(int32_t height) { m_height = height; }

    int32_t left() const { return m_left; }
    void setLeft(int32_t left) { m_left = left; }

    int32_t top() const { return m_top; }
    void setTop(int32_t top) { m_top = top; }

    int32_t width() const { return m_width; }
    void setWidth(int32_t width) { m_width = width; }

    const std::string& words() const { return m_words; }
    void setWords(std::string words);

private:
    int32_t m_height = 0;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_width = 0;
    std::string m_words;
};
