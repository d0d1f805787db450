#include "kit/ui/Font.h"

#include <QStringList>

namespace kit::ui {

QFont Font::toQFont() const
{
    QFont font;
    // Noto Sans CJK has both scripts in one matching design; DejaVu stands in
    // where it is missing.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    // A point of the phone platform is one device-independent pixel.
    font.setPixelSize(qMax(1, qRound(m_pointSize)));
    font.setWeight(m_bold ? QFont::DemiBold : QFont::Normal);
    return font;
}

} // namespace kit::ui
