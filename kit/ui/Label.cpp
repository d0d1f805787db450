/*
 * Draws a label's text itself, either as one line elided at the right or wrapped into a limited
 * number of lines, with the last line elided. Every setter repaints.
 */
#include "kit/ui/Label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace kit::ui {

Label::Label(Rect frame)
    : View(frame)
{
}

std::string Label::text() const
{
    return m_text;
}

void Label::setText(const std::string& text)
{
    m_text = text;
    update();
}

void Label::setFont(const Font& font)
{
    m_font = font;
    update();
}

void Label::setTextColor(Color color)
{
    m_textColor = color;
    update();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, which means as many lines as fit.
    m_numberOfLines = qMax(0, lines);
    update();
}

void Label::paintEvent(QPaintEvent* event)
{
    View::paintEvent(event);
    if (m_text.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_font.toQFont();
    painter.setFont(font);
    painter.setPen(m_textColor.toQColor());
    QFontMetrics metrics(font);
    Qt::Alignment horizontal = m_alignment == TextAlignment::Center ? Qt::AlignHCenter
        : m_alignment == TextAlignment::Right                      ? Qt::AlignRight
                                                                   : Qt::AlignLeft;
    QString text = QString::fromStdString(m_text);
    if (m_numberOfLines == 1) {
        // A single line turns line breaks into spaces, so the whole text is elided on one row.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QString shown = metrics.elidedText(text, Qt::ElideRight, width());
        painter.drawText(rect(), horizontal | Qt::AlignVCenter, shown);
        return;
    }
    // Several lines: wrap, and cut the last line that fits.
    int maxLines = m_numberOfLines == 0 ? height() / qMax(1, metrics.lineSpacing()) : m_numberOfLines;
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        // The last allowed line takes all the remaining text, with breaks flattened, and elides it
        // to the width.
        if (lines.size() + 1 == maxLines) {
            lines << metrics.elidedText(text.mid(line.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                        Qt::ElideRight, width());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    int blockHeight = int(lines.size()) * metrics.lineSpacing();
    // The block of lines is centred vertically in the label; horizontal alignment comes from the
    // flags.
    QRect box(0, (height() - blockHeight) / 2, width(), blockHeight);
    painter.drawText(box, horizontal | Qt::AlignTop, lines.join(QLatin1Char('\n')));
}

} // namespace kit::ui
