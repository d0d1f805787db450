#include "kit/ui/LegacyDialog.h"

namespace kit::ui {

LegacyDialog::LegacyDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void LegacyDialog::reject()
{
    // Escape, or the window's close button.
    if (m_escape)
        m_escape();
}

} // namespace kit::ui
