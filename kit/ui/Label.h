#pragma once

#include "kit/ui/Font.h"
#include "kit/ui/View.h"

#include <string>

class QLabel;

namespace kit::ui {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

// One or more lines of text that cannot be edited; a line that does not fit
// is cut short with an ellipsis.
class Label : public View {
    Q_OBJECT
public:
    explicit Label(Rect frame = {});

    std::string text() const;
    void setText(const std::string& text);

    Font font() const { return m_font; }
    void setFont(const Font& font);

    Color textColor() const { return m_textColor; }
    void setTextColor(Color color);

    // Kept for the look of controls that take it; plain text does not change.
    Color tintColor() const { return m_tintColor; }
    void setTintColor(Color color) { m_tintColor = color; }

    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);

    // 0 for as many lines as fit.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_text;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::blackColor();
    Color m_tintColor = Color::systemBlueColor();
    TextAlignment m_alignment = TextAlignment::Left;
    int m_numberOfLines = 1;
};

} // namespace kit::ui
