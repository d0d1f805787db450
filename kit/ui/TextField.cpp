/*
 * Wraps a QLineEdit that fills the view, converting its text and placeholder to and from
 * std::string and mapping secure entry onto password echo mode.
 */
#include "kit/ui/TextField.h"

#include <QLineEdit>

namespace kit::ui {

TextField::TextField(Rect frame)
    : View(frame)
    , m_edit(new QLineEdit(this))
{
    // The editor is sized here as well as in layoutSubviews, since the view already had its frame
    // before the editor existed.
    m_edit->setGeometry(rect());
    m_edit->setFont(Font::systemFontOfSize(15).toQFont());
    // Focus given to the view goes on to the editor, which becomeFirstResponder also focuses
    // directly.
    setFocusProxy(m_edit);
    // The editor's signal is forwarded signal to signal, so Enter in the editor reaches the
    // field's listeners.
    connect(m_edit, &QLineEdit::returnPressed, this, &TextField::returnPressed);
}

std::string TextField::text() const
{
    return m_edit->text().toStdString();
}

void TextField::setText(const std::string& text)
{
    m_edit->setText(QString::fromStdString(text));
}

std::string TextField::placeholder() const
{
    return m_edit->placeholderText().toStdString();
}

void TextField::setPlaceholder(const std::string& placeholder)
{
    m_edit->setPlaceholderText(QString::fromStdString(placeholder));
}

bool TextField::isSecureTextEntry() const
{
    return m_edit->echoMode() == QLineEdit::Password;
}

void TextField::setSecureTextEntry(bool secure)
{
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setFont(const Font& font)
{
    m_edit->setFont(font.toQFont());
}

void TextField::becomeFirstResponder()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

void TextField::layoutSubviews()
{
    m_edit->setGeometry(rect());
}

} // namespace kit::ui
