/*
 * Builds the legacy alert as its own dialog window, with the widgets made in create and the
 * buttons made at show from the titles gathered so far. While shown, the alert sits in a static
 * list of shared pointers that keeps it alive. tapButton lets the delegate answer, then close
 * hides the dialog and drops the alert from that list. Button clicks and Escape reach the alert
 * through weak pointers, so they do nothing once it is gone. Text fields come from
 * setAlertViewStyle, and the dialog is deleted later when the alert is destroyed.
 */
#include "kit/ui/AlertView.h"

#include "kit/ui/Application.h"
#include "kit/ui/Font.h"
#include "kit/ui/LegacyDialog.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kit::ui {
namespace {

// Shown alerts belong to the platform until a button is tapped.
std::vector<std::shared_ptr<AlertView>>& shownAlerts()
{
    // A function-local static, made on first use; it holds each shown alert until close removes
    // it.
    static std::vector<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

} // namespace

std::shared_ptr<AlertView> AlertView::create(std::optional<std::string> title, std::optional<std::string> message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles)
{
    // Uses new rather than make_shared because the constructor is private.
    std::shared_ptr<AlertView> alert(new AlertView());
    alert->m_title = std::move(title);
    alert->m_message = std::move(message);
    alert->m_delegate = std::move(delegate);
    if (cancelButtonTitle) {
        // A cancel title becomes button 0 and every other title follows it; without one,
        // m_cancelIndex stays -1.
        alert->m_cancelIndex = 0;
        alert->m_buttonTitles.push_back(*cancelButtonTitle);
    }
    for (auto& other : otherButtonTitles)
        alert->m_buttonTitles.push_back(std::move(other));

    auto* dialog = new LegacyDialog(Application::shared().keyWindow());
    alert->m_dialog = dialog;
    dialog->setObjectName(QStringLiteral("AlertView"));
    dialog->setWindowTitle(QString::fromStdString(alert->m_title.value_or(std::string())));
    dialog->setMinimumWidth(320);
    auto* outer = new QHBoxLayout(dialog);
    outer->setContentsMargins(18, 18, 18, 14);
    outer->setSpacing(14);
    auto* icon = new QLabel;
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    icon->setAlignment(Qt::AlignTop);
    outer->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    outer->addLayout(column, 1);
    if (alert->m_title && !alert->m_title->empty()) {
        auto* label = new QLabel(QString::fromStdString(*alert->m_title));
        label->setFont(Font::boldSystemFontOfSize(15).toQFont());
        label->setWordWrap(true);
        column->addWidget(label);
    }
    if (alert->m_message && !alert->m_message->empty()) {
        auto* label = new QLabel(QString::fromStdString(*alert->m_message));
        label->setFont(Font::systemFontOfSize(13).toQFont());
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // Fields and buttons get empty layouts now, which setAlertViewStyle and buildButtons fill
    // later.
    alert->m_fieldsLayout = new QVBoxLayout;
    alert->m_fieldsLayout->setSpacing(6);
    column->addLayout(alert->m_fieldsLayout);
    column->addSpacing(6);
    alert->m_buttonsLayout = new QHBoxLayout;
    alert->m_buttonsLayout->setSpacing(8);
    column->addLayout(alert->m_buttonsLayout);
    std::weak_ptr<AlertView> weak = alert;
    // Escape taps the cancel button, else the only button, else closes a button-less alert; with
    // two or more buttons and no cancel it does nothing.
    dialog->onEscape([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_cancelIndex >= 0)
            self->tapButton(self->m_cancelIndex);
        else if (self->m_buttonTitles.size() == 1)
            self->tapButton(0);
        else if (self->m_buttonTitles.empty())
            self->close(); // nothing else would ever close it
    });
    return alert;
}

AlertView::~AlertView()
{
    // m_dialog is a QPointer, so it is null once the dialog is destroyed; deleteLater leaves the
    // deletion to the event loop.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    m_style = style;
    // A new style deletes the old fields first, so pointers from textFieldAtIndex become dangling;
    // a field already gone yields null, and deleting null does nothing.
    for (auto& field : m_fields)
        delete field.data();
    m_fields.clear();
    // LoginAndPasswordInput gives 2 fields, Default none, and the other styles 1.
    int count = style == AlertViewStyle::LoginAndPasswordInput ? 2 : style == AlertViewStyle::Default ? 0 : 1;
    for (int i = 0; i < count; ++i) {
        auto* field = new TextField({0, 0, 260, 28});
        field->setMinimumHeight(28);
        field->lineEdit()->setFont(Font::systemFontOfSize(13).toQFont());
        // Secure for the secure style and for the second field of login and password.
        bool secure = style == AlertViewStyle::SecureTextInput || (style == AlertViewStyle::LoginAndPasswordInput && i == 1);
        field->setSecureTextEntry(secure);
        m_fieldsLayout->addWidget(field);
        field->show();
        m_fields.emplace_back(field);
    }
}

TextField* AlertView::textFieldAtIndex(long index) const
{
    if (index < 0 || index >= long(m_fields.size()))
        return nullptr;
    return m_fields[size_t(index)];
}

long AlertView::addButtonWithTitle(const std::string& title)
{
    m_buttonTitles.push_back(title);
    // Returns the new button's index, e.g. 2 after a cancel and one other title.
    return long(m_buttonTitles.size()) - 1;
}

long AlertView::firstOtherButtonIndex() const
{
    // 1 when the cancel is button 0, else 0; -1 when no such button exists, as in an alert with
    // only a cancel.
    long first = m_cancelIndex == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= numberOfButtons())
        return std::nullopt;
    return m_buttonTitles[size_t(index)];
}

void AlertView::buildButtons()
{
    // Empties the layout, deleting each item's widget (stretch items have none) and the item, so
    // building again does not duplicate buttons.
    while (QLayoutItem* item = m_buttonsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // More than two buttons stack, as on the phone.
    m_buttonsLayout->setDirection(m_buttonTitles.size() > 2 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (m_buttonTitles.size() <= 2)
        m_buttonsLayout->addStretch(1);
    // Titles [Cancel, OK, Later] make OK (index 1) the default and stack the three vertically.
    long defaultIndex = firstOtherButtonIndex() >= 0 ? firstOtherButtonIndex() : m_cancelIndex;
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(m_buttonTitles[size_t(i)]));
        button->setMinimumWidth(88);
        button->setProperty("buttonIndex", qlonglong(i));
        button->setAutoDefault(true);
        button->setDefault(i == defaultIndex);
        std::weak_ptr<AlertView> weak = weak_from_this();
        // The dialog is the context, so the connection ends with it, and the weak pointer keeps
        // the click from holding the alert alive.
        QObject::connect(button, &QPushButton::clicked, m_dialog, [weak, i] {
            if (auto self = weak.lock())
                self->tapButton(i);
        });
        m_buttonsLayout->addWidget(button);
    }
}

void AlertView::show()
{
    // Showing an alert twice, or after its dialog is gone, does nothing; a later show after close
    // builds the buttons again.
    if (!m_dialog || m_shown)
        return;
    buildButtons();
    m_shown = true;
    // From here the static list owns the alert, so callers may drop their pointer.
    shownAlerts().push_back(shared_from_this());
    m_dialog->adjustSize();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
    if (!m_fields.empty()) {
        m_fields.front()->becomeFirstResponder();
    } else {
        // Without fields, focus goes to the default button, found by its stored index.
        long defaultIndex = firstOtherButtonIndex() >= 0 ? firstOtherButtonIndex() : m_cancelIndex;
        for (auto* button : m_dialog->findChildren<QPushButton*>())
            if (button->property("buttonIndex").toLongLong() == defaultIndex)
                button->setFocus(Qt::OtherFocusReason);
    }
}

bool AlertView::isVisible() const
{
    return m_shown && m_dialog && m_dialog->isVisible();
}

void AlertView::tapButton(long index)
{
    if (!m_shown || m_answering)
        return;
    m_answering = true; // one answer per alert, even if the delegate lets events run
    // self keeps the alert alive through the delegate call and close, which drops the list's
    // reference.
    auto self = shared_from_this();
    // The delegate reads the fields while the alert is still there.
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
    close();
}

void AlertView::close()
{
    if (!m_shown)
        return;
    // m_shown is cleared before hiding, so a second close returns at once.
    m_shown = false;
    auto self = shared_from_this();
    if (m_dialog)
        m_dialog->hide();
    auto& alerts = shownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
}

} // namespace kit::ui
