#pragma once

#include "alert/KWAlertHandlerSlots.h"
#include "alert/KWAlertStyle.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::ui {
class ViewController;
}
class KWDelegateController;

// The system's one way of putting a message or a question in front of the
// user: plain, confirm, input and two-field alerts, and action sheets. On a
// system version of 8.0 or higher each dialog is an alert controller
// presented from ownViewController; below that it is a legacy alert view or
// action sheet whose taps go through delegateController. The callers'
// function objects are kept in the shared handler slots (KWAlertHandlerSlots),
// where the last call of each kind wins. Main thread only.
//
// Texts are optional: an absent text (std::nullopt) differs from an empty one
// only where the dialogs make a difference (buttons of legacy dialogs).
class KWAlertController {
public:
    using Text = std::optional<std::string>;

    static std::shared_ptr<KWAlertController> defaultAlert();

    // Filled on first read from the application delegate's window's root
    // view controller, and fixed from then on unless set.
    std::shared_ptr<kit::ui::ViewController> ownViewController();
    void setOwnViewController(std::shared_ptr<kit::ui::ViewController> controller);

    // Made on first read.
    std::shared_ptr<KWDelegateController> delegateController();
    void setDelegateController(std::shared_ptr<KWDelegateController> controller);

    void alertShowWithTitle(const Text& title, const Text& message, const Text& okayButton,
                            KWAlertCompletion completion);
    void alertShowWithTitle(const Text& title, const Text& message, const Text& cancelButton, const Text& okayButton,
                            KWAlertCompletion okayHandler, KWAlertCompletion cancelHandler);
    void alertShowWithTitle(const Text& title, const Text& message, const Text& cancelButton, const Text& okayButton,
                            KWAlertStyle alertStyle, const Text& placeHolder, KWAlertTextFieldHandler okayHandler,
                            KWAlertTextFieldHandler cancelHandler);
    void alertShowWithTitle(const Text& title, const Text& message, const Text& cancelButton, const Text& okayButton,
                            KWAlertStyle alertStyle, const Text& placeHolder1, const Text& placeHolder2,
                            KWAlertTwoTextFieldsHandler sureHandler, KWAlertTwoTextFieldsHandler abolishHandler);
    void actionViewWithTitle(const Text& title, const Text& cancel, const std::vector<std::string>& others,
                             KWActionSheetHandler handler);

    // The twins: the leading object is accepted and goes nowhere.
    void alertShow(const std::any& sender, const Text& title, const Text& message, const Text& okayButton,
                   KWAlertCompletion completion);
    void alertShow(const std::any& sender, const Text& title, const Text& message, const Text& cancelButton,
                   const Text& okayButton, KWAlertCompletion okayHandler, KWAlertCompletion cancelHandler);
    void alertShow(const std::any& sender, const Text& title, const Text& message, const Text& cancelButton,
                   const Text& okayButton, KWAlertStyle alertStyle, const Text& placeHolder,
                   KWAlertTextFieldHandler okayHandler, KWAlertTextFieldHandler cancelHandler);
    void alertShow(const std::any& sender, const Text& title, const Text& message, const Text& cancelButton,
                   const Text& okayButton, KWAlertStyle alertStyle, const Text& placeHolder1,
                   const Text& placeHolder2, KWAlertTwoTextFieldsHandler sureHandler,
                   KWAlertTwoTextFieldsHandler abolishHandler);
    void actionView(const std::any& sender, const Text& title, const Text& cancel,
                    const std::vector<std::string>& others, KWActionSheetHandler handler);

private:
    static bool isModernSystem();

    std::shared_ptr<kit::ui::ViewController> m_ownViewController;
    std::shared_ptr<KWDelegateController> m_delegateController;
};
