#pragma once

#include "kit/ui/LegacyDialog.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QBoxLayout;

namespace kit::ui {

class AlertView;

class TextField;

enum class AlertViewStyle : long { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // A button was tapped; the alert is still there and goes right after.
    virtual void clickedButtonAtIndex(AlertView& alertView, long buttonIndex) = 0;
};

// The legacy alert: a desktop dialog window of its own, modal to the
// application, that looks plainly unlike the current alert controller.
// Buttons are numbered from 0 in the order given, the cancel button first
// when there is one. Enter taps the first other button (the focused button,
// where one has focus); Escape taps the cancel button (or the only button;
// an alert without buttons just closes).
// Once shown, the alert keeps itself alive until a button is tapped; it
// holds its delegate weakly.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    static std::shared_ptr<AlertView> create(std::optional<std::string> title, std::optional<std::string> message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles);
    ~AlertView();
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    AlertViewStyle alertViewStyle() const { return m_style; }
    // Makes the fields of the style: one plain or secure field, or a login
    // field and a secure password field.
    void setAlertViewStyle(AlertViewStyle style);
    // The field at the index, or nothing when the style has no such field.
    TextField* textFieldAtIndex(long index) const;

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return long(m_buttonTitles.size()); }
    long cancelButtonIndex() const { return m_cancelIndex; }
    long firstOtherButtonIndex() const;
    std::optional<std::string> buttonTitleAtIndex(long index) const;

    void show();
    bool isVisible() const;

    // The dialog window, for tests and screenshots.
    LegacyDialog* dialog() const { return m_dialog; }

private:
    AlertView() = default;
    void tapButton(long index);
    void close();
    void buildButtons();

    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    long m_cancelIndex = -1;
    AlertViewStyle m_style = AlertViewStyle::Default;
    QPointer<LegacyDialog> m_dialog;
    QVBoxLayout* m_fieldsLayout = nullptr;
    QBoxLayout* m_buttonsLayout = nullptr;
    std::vector<QPointer<TextField>> m_fields;
    bool m_shown = false;
    bool m_answering = false;
};

} // namespace kit::ui
