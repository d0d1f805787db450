#pragma once

#include <QFont>

namespace kit::ui {

// A font: the system face at a size in points, regular or bold. The system
// face carries Latin and Chinese glyphs alike.
class Font {
public:
    static Font systemFontOfSize(double pointSize) { return Font(pointSize, false); }
    static Font boldSystemFontOfSize(double pointSize) { return Font(pointSize, true); }

    double pointSize() const { return m_pointSize; }
    bool isBold() const { return m_bold; }
    QFont toQFont() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    Font(double pointSize, bool bold) : m_pointSize(pointSize), m_bold(bold) {}
    double m_pointSize;
    bool m_bold;
};

} // namespace kit::ui
