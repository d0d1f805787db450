#pragma once

#include <QDialog>

#include <functional>

namespace kit::ui {

// The window of a legacy alert view or action sheet: a plain desktop dialog
// whose Escape key goes to the owner instead of closing it.
class LegacyDialog : public QDialog {
    Q_OBJECT
public:
    explicit LegacyDialog(QWidget* parent);

    void onEscape(std::function<void()> action) { m_escape = std::move(action); }

    void reject() override;

private:
    std::function<void()> m_escape;
};

} // namespace kit::ui
