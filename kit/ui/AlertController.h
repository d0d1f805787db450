#pragma once

#include "kit/ui/AlertAction.h"
#include "kit/ui/ViewController.h"

#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kit::ui {

class TextField;

enum class AlertControllerStyle : long { ActionSheet = 0, Alert = 1 };

// The current dialog: a card over the dimmed window, presented from a view
// controller (over full screen, so what lies below stays appeared). The
// alert style centres the card and may hold text fields; the action-sheet
// style rises from the bottom with its cancel action apart. A tap on an
// action removes the dialog, then runs the action's handler. Enter chooses
// the preferred action (else the focused button, else the only default-style
// action); Escape chooses the cancel action (else the only action).
class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                     std::optional<std::string> message,
                                                                     AlertControllerStyle preferredStyle);
    AlertController(std::optional<std::string> title, std::optional<std::string> message,
                    AlertControllerStyle preferredStyle);

    const std::optional<std::string>& alertTitle() const { return m_title; }
    const std::optional<std::string>& message() const { return m_message; }
    AlertControllerStyle preferredStyle() const { return m_style; }

    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return m_actions; }
    std::shared_ptr<AlertAction> preferredAction() const { return m_preferred; }
    void setPreferredAction(std::shared_ptr<AlertAction> action) { m_preferred = std::move(action); }

    // The configuration runs at once, with the new field.
    void addTextFieldWithConfigurationHandler(const std::function<void(TextField& field)>& configuration);
    std::vector<TextField*> textFields() const;

    // The button that shows an action, in the order of actions().
    QPushButton* buttonForAction(size_t index) const;

    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    class Overlay;
    friend class Overlay;

    void tap(const std::shared_ptr<AlertAction>& action);
    void rebuildButtons();
    void layoutCards();
    void keyPressed(int key);
    std::shared_ptr<AlertAction> actionForEnter() const;
    std::shared_ptr<AlertAction> actionForEscape() const;

    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    AlertControllerStyle m_style;
    std::vector<std::shared_ptr<AlertAction>> m_actions;
    std::shared_ptr<AlertAction> m_preferred;
    std::vector<TextField*> m_fields;
    std::vector<QPushButton*> m_buttons;
    bool m_answered = false;

    Overlay* m_overlay = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_cancelCard = nullptr;
    QVBoxLayout* m_fieldsLayout = nullptr;
    QWidget* m_buttonArea = nullptr;
};

} // namespace kit::ui
