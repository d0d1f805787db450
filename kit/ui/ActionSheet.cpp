/*
 * Builds a dialog of buttons from the titles recorded by create and addButtonWithTitle. Indices
 * follow the order in which titles were added. showInView places the dialog at the bottom centre
 * of the view and adds the sheet to a static list of strong references. tapButton, reached by a
 * click or by Escape on the cancel button, calls the delegate once, hides the dialog and drops
 * that reference. Widget callbacks hold the sheet only weakly, so the list and any outside owners
 * decide its lifetime.
 */
#include "kit/ui/ActionSheet.h"

#include "kit/ui/Font.h"
#include "kit/ui/LegacyDialog.h"
#include "kit/ui/View.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kit::ui {
namespace {

std::vector<std::shared_ptr<ActionSheet>>& shownSheets()
{
    // Holds a strong reference to each sheet between showInView and its tap, so a sheet stays
    // alive while shown even if its creator lets go of it.
    static std::vector<std::shared_ptr<ActionSheet>> sheets;
    return sheets;
}

} // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(std::optional<std::string> title,
                                                 std::weak_ptr<ActionSheetDelegate> delegate,
                                                 std::optional<std::string> cancelButtonTitle,
                                                 std::optional<std::string> destructiveButtonTitle,
                                                 std::vector<std::string> otherButtonTitles)
{
    // The constructor is private and every sheet is owned by a shared_ptr, so shared_from_this in
    // showInView and tapButton is always valid.
    std::shared_ptr<ActionSheet> sheet(new ActionSheet());
    sheet->m_title = std::move(title);
    sheet->m_delegate = std::move(delegate);
    if (cancelButtonTitle) {
        // The cancel title, when given, is added first and gets index 0; the destructive one
        // follows it.
        sheet->m_cancelIndex = sheet->addButtonWithTitle(*cancelButtonTitle);
    }
    if (destructiveButtonTitle)
        sheet->m_destructiveIndex = sheet->addButtonWithTitle(*destructiveButtonTitle);
    for (auto& other : otherButtonTitles)
        sheet->addButtonWithTitle(other);
    return sheet;
}

ActionSheet::~ActionSheet()
{
    if (m_dialog) {
        m_dialog->hide();
        // deleteLater, because the sheet may be destroyed from inside one of the dialog's own
        // signal handlers.
        m_dialog->deleteLater();
    }
}

long ActionSheet::addButtonWithTitle(const std::string& title)
{
    m_buttonTitles.push_back(title);
    // The index of the new button, e.g. 2 after a cancel and a destructive button.
    return long(m_buttonTitles.size()) - 1;
}

std::optional<std::string> ActionSheet::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= numberOfButtons())
        return std::nullopt;
    return m_buttonTitles[size_t(index)];
}

void ActionSheet::showInView(View* view)
{
    // A second call while shown, or a null view, does nothing.
    if (m_shown || !view)
        return;
    auto* dialog = new LegacyDialog(view->window());
    m_dialog = dialog;
    dialog->setObjectName(QStringLiteral("ActionSheet"));
    dialog->setWindowTitle(QString::fromStdString(m_title.value_or(std::string())));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(6);
    if (m_title && !m_title->empty()) {
        auto* label = new QLabel(QString::fromStdString(*m_title));
        label->setFont(Font::systemFontOfSize(13).toQFont());
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // Callbacks capture a weak reference, so the dialog, which the sheet keeps, cannot keep the
    // sheet alive.
    std::weak_ptr<ActionSheet> weak = weak_from_this();
    auto makeButton = [&](long index) {
        auto* button = new QPushButton(QString::fromStdString(m_buttonTitles[size_t(index)]));
        button->setMinimumHeight(34);
        button->setProperty("buttonIndex", qlonglong(index));
        button->setAutoDefault(true);
        QObject::connect(button, &QPushButton::clicked, dialog, [weak, index] {
            if (auto self = weak.lock())
                self->tapButton(index);
        });
        return button;
    };
    QPushButton* first = nullptr;
    for (long i = 0; i < numberOfButtons(); ++i) {
        // The cancel button is left out here and added last, after a separator line.
        if (i == m_cancelIndex)
            continue;
        QPushButton* button = makeButton(i);
        if (i == m_destructiveIndex)
            button->setStyleSheet(QStringLiteral("color: #C0392B;"));
        column->addWidget(button);
        if (!first)
            first = button;
    }
    if (m_cancelIndex >= 0) {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        column->addWidget(line);
        QPushButton* cancel = makeButton(m_cancelIndex);
        QFont bold = cancel->font();
        bold.setBold(true);
        cancel->setFont(bold);
        column->addWidget(cancel);
        if (!first)
            first = cancel;
    }
    // Escape does nothing when there is no cancel button.
    dialog->onEscape([weak] {
        if (auto self = weak.lock(); self && self->m_cancelIndex >= 0)
            self->tapButton(self->m_cancelIndex);
    });
    m_shown = true;
    shownSheets().push_back(shared_from_this());
    // Across the bottom of the view, as the sheet of a phone rises there.
    int width = qMin(view->width() - 16, 420);
    dialog->setFixedWidth(qMax(width, 240));
    dialog->adjustSize();
    QPoint bottomCentre = view->mapToGlobal(QPoint(view->width() / 2, view->height()));
    dialog->move(bottomCentre.x() - dialog->width() / 2, bottomCentre.y() - dialog->height() - 8);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

bool ActionSheet::isVisible() const
{
    // QPointer becomes null if the dialog was deleted elsewhere.
    return m_shown && m_dialog && m_dialog->isVisible();
}

void ActionSheet::tapButton(long index)
{
    if (!m_shown)
        return;
    // Cleared first, so a second click or Escape arriving during the delegate call is ignored.
    m_shown = false;
    // Keeps the sheet alive through the delegate call and the erase below, which may drop the last
    // other reference.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
    if (m_dialog)
        m_dialog->hide();
    auto& sheets = shownSheets();
    sheets.erase(std::remove(sheets.begin(), sheets.end(), self), sheets.end());
}

} // namespace kit::ui
