/*
 * Wraps a frameless QPlainTextEdit that fills the view on a white background. The font is kept in
 * m_font as well as on the editor, so font() can answer it.
 */
#include "kit/ui/TextView.h"

#include <QPlainTextEdit>

namespace kit::ui {

TextView::TextView(Rect frame)
    : View(frame)
    , m_edit(new QPlainTextEdit(this))
{
    m_edit->setGeometry(rect());
    m_edit->setFrameShape(QFrame::NoFrame);
    // m_font already holds its 12-point default here, because members are initialised before the
    // constructor body runs.
    m_edit->setFont(m_font.toQFont());
    m_edit->document()->setDocumentMargin(8);
    setFocusProxy(m_edit);
    setBackgroundColor(Color::whiteColor());
}

std::string TextView::text() const
{
    return m_edit->toPlainText().toStdString();
}

void TextView::setText(const std::string& text)
{
    m_edit->setPlainText(QString::fromStdString(text));
}

void TextView::setFont(const Font& font)
{
    m_font = font;
    m_edit->setFont(font.toQFont());
}

bool TextView::isEditable() const
{
    return !m_edit->isReadOnly();
}

void TextView::setEditable(bool editable)
{
    // Read-only text can still be selected and copied.
    m_edit->setReadOnly(!editable);
    // setReadOnly sets the editor's interaction flags itself, so these are set after it. This way
    // read-only text also gains keyboard selection.
    m_edit->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                             : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TextView::layoutSubviews()
{
    m_edit->setGeometry(rect());
}

} // namespace kit::ui
