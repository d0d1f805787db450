/*
 * Puts dialogs in front of the user in one of two ways, picked on each call by isModernSystem. On
 * the newer system, an alert controller with one action per button is presented from
 * ownViewController. On the older one, a legacy alert view or action sheet is shown with
 * delegateController as its delegate, after setMethodStyle records which kind it is. Every alert
 * call first stores the caller's handlers in the shared KWAlertHandlerSlots; the confirm, input
 * and two-field actions read those slots only when tapped, while the plain alert and the modern
 * action sheet capture their handlers directly. The presenter and the delegate are both made on
 * first use and then kept, and the alertShow and actionView twins only forward.
 */
#include "alert/KWAlertController.h"

#include "alert/KWDelegateController.h"
#include "kit/Log.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

using kit::ui::AlertAction;
using kit::ui::AlertActionStyle;
using kit::ui::AlertController;
using kit::ui::AlertControllerStyle;

namespace {

// Logged when a style does not fit the alert kind: the modern input alert is still presented after
// logging, whereas the legacy input and two-field alerts return unshown.
constexpr const char* wrongStyleMessage = "The parameter of KWAlertStyle is not correct!";

// Turns the optional okay text into the legacy list of other titles: "OK" gives {"OK"}, and an
// absent text gives an empty list, so the dialog then has no okay button.
std::vector<std::string> titlesOf(const KWAlertController::Text& button)
{
    // A legacy dialog's list of other titles ends at the first absent one.
    return button ? std::vector<std::string> {*button} : std::vector<std::string> {};
}

void present(const std::shared_ptr<kit::ui::ViewController>& from, const std::shared_ptr<AlertController>& alert)
{
    // With no controller to present from, the alert is dropped unseen, although its handlers have
    // already been stored in the slots.
    if (from)
        from->presentViewController(alert, true, nullptr);
}

} // namespace

std::shared_ptr<KWAlertController> KWAlertController::defaultAlert()
{
    // Built on the first call and shared from then on by every caller, so all screens use the same
    // presenter and the same legacy delegate; C++ runs this first initialisation once even under
    // concurrent calls.
    static const std::shared_ptr<KWAlertController> shared = std::make_shared<KWAlertController>();
    return shared;
}

bool KWAlertController::isModernSystem()
{
    // The version string is read as a number and compared with 8.0, so a version reading 7.1 takes
    // the legacy path and one reading 8.0 or more takes the alert-controller path. The device is
    // asked afresh on every call.
    return kit::ui::floatValue(kit::ui::Device::currentDevice().systemVersion()) >= 8.0f;
}

std::shared_ptr<kit::ui::ViewController> KWAlertController::ownViewController()
{
    // If the application has no delegate, the delegate no window, or the window no root
    // controller, the member stays empty and the next call looks again. Once found, the controller
    // is kept even if the window's root changes later.
    if (!m_ownViewController)
        if (auto delegate = kit::ui::Application::shared().delegate())
            if (auto window = delegate->window())
                m_ownViewController = window->rootViewController();
    return m_ownViewController;
}

void KWAlertController::setOwnViewController(std::shared_ptr<kit::ui::ViewController> controller)
{
    // Setting an empty pointer makes the next read look the root controller up again.
    m_ownViewController = std::move(controller);
}

std::shared_ptr<KWDelegateController> KWAlertController::delegateController()
{
    // One delegate serves every legacy dialog, so its methodStyle names the kind of the last
    // legacy alert shown.
    if (!m_delegateController)
        m_delegateController = std::make_shared<KWDelegateController>();
    return m_delegateController;
}

void KWAlertController::setDelegateController(std::shared_ptr<KWDelegateController> controller)
{
    m_delegateController = std::move(controller);
}

void KWAlertController::alertShowWithTitle(const Text& title, const Text& message, const Text& okayButton,
                                           KWAlertCompletion completion)
{
    // The slot is filled even on the modern path; only the legacy delegate reads it, under method
    // style 0.
    KWAlertHandlerSlots::shared().completion = completion;
    if (isModernSystem()) {
        auto alert = AlertController::alertControllerWithTitle(title, message, AlertControllerStyle::Alert);
        // This alert keeps its own completion, whatever later calls put in the slot.
        alert->addAction(AlertAction::actionWithTitle(okayButton, AlertActionStyle::Default,
                                                      [completion](AlertAction&) {
                                                          // The completion may be an empty function object, so
                                                          // it is tested before the call.
                                                          if (completion)
                                                              completion();
                                                      }));
        present(ownViewController(), alert);
        return;
    }
    // Style 0 makes the delegate run the completion slot for any tapped index other than 1, and
    // nothing for index 1.
    delegateController()->setMethodStyle(0);
    // No cancel button is given, so the okay text is the only button, or there is none when it is
    // absent.
    auto alert = kit::ui::AlertView::create(title, message, delegateController(), std::nullopt, titlesOf(okayButton));
    alert->show();
}

void KWAlertController::alertShowWithTitle(const Text& title, const Text& message, const Text& cancelButton,
                                           const Text& okayButton, KWAlertCompletion okayHandler,
                                           KWAlertCompletion cancelHandler)
{
    // Both slots are replaced before the alert is built. Since the actions below read them at tap
    // time, a second confirm alert shown before the first is answered makes the first alert's
    // buttons run the second alert's handlers.
    KWAlertHandlerSlots& handlerSlots = KWAlertHandlerSlots::shared();
    handlerSlots.confirmOkay = std::move(okayHandler);
    handlerSlots.confirmCancel = std::move(cancelHandler);
    if (isModernSystem()) {
        auto alert = AlertController::alertControllerWithTitle(title, message, AlertControllerStyle::Alert);
        // Both actions read their slot when tapped.
        alert->addAction(AlertAction::actionWithTitle(cancelButton, AlertActionStyle::Cancel, [](AlertAction&) {
            // The slot is copied into a local, so the handler being run stays intact even if it
            // shows another alert and refills the slot.
            if (auto cancel = KWAlertHandlerSlots::shared().confirmCancel)
                cancel();
        }));
        alert->addAction(AlertAction::actionWithTitle(okayButton, AlertActionStyle::Default, [](AlertAction&) {
            if (auto okay = KWAlertHandlerSlots::shared().confirmOkay)
                okay();
        }));
        present(ownViewController(), alert);
        return;
    }
    // Style 1 sends index 1 to confirmOkay and any other index to confirmCancel.
    delegateController()->setMethodStyle(1);
    auto alert = kit::ui::AlertView::create(title, message, delegateController(), cancelButton, titlesOf(okayButton));
    alert->show();
}

void KWAlertController::alertShowWithTitle(const Text& title, const Text& message, const Text& cancelButton,
                                           const Text& okayButton, KWAlertStyle alertStyle, const Text& placeHolder,
                                           KWAlertTextFieldHandler okayHandler, KWAlertTextFieldHandler cancelHandler)
{
    KWAlertHandlerSlots& handlerSlots = KWAlertHandlerSlots::shared();
    handlerSlots.inputOkay = std::move(okayHandler);
    handlerSlots.inputCancel = std::move(cancelHandler);
    if (isModernSystem()) {
        auto alert = AlertController::alertControllerWithTitle(title, message, AlertControllerStyle::Alert);
        // Style and placeholder are applied inside the field's configuration, and an absent
        // placeholder becomes the empty string. A style other than plain or secure is only logged,
        // leaving the field's secure flag as it comes, and the alert is still presented.
        alert->addTextFieldWithConfigurationHandler([&](kit::ui::TextField& field) {
            field.setPlaceholder(placeHolder.value_or(std::string()));
            if (alertStyle == KWAlertStyleSecureText)
                field.setSecureTextEntry(true);
            else if (alertStyle == KWAlertStylePlainText)
                field.setSecureTextEntry(false);
            else
                kit::log(wrongStyleMessage);
        });
        // The actions hold the alert only weakly, because the alert owns its actions and a strong
        // capture would make each keep the other alive. Once the alert is gone, a tap calls
        // nothing.
        std::weak_ptr<AlertController> weakAlert = alert;
        alert->addAction(AlertAction::actionWithTitle(cancelButton, AlertActionStyle::Cancel, [weakAlert](AlertAction&) {
            auto shown = weakAlert.lock();
            // front() is the single field added above; the handler runs only when its slot is set
            // and the alert still exists.
            if (auto cancel = KWAlertHandlerSlots::shared().inputCancel; cancel && shown)
                cancel(*shown->textFields().front());
        }));
        alert->addAction(AlertAction::actionWithTitle(okayButton, AlertActionStyle::Default, [weakAlert](AlertAction&) {
            auto shown = weakAlert.lock();
            if (auto okay = KWAlertHandlerSlots::shared().inputOkay; okay && shown)
                okay(*shown->textFields().front());
        }));
        present(ownViewController(), alert);
        return;
    }
    // Style 2 sends index 1 to inputOkay and any other index to inputCancel, each with text field
    // 0.
    delegateController()->setMethodStyle(2);
    auto alert = kit::ui::AlertView::create(title, message, delegateController(), cancelButton, titlesOf(okayButton));
    // Only the plain and secure styles make an input dialog. By the time another value is
    // rejected, the slots and the method style have already been changed.
    if (alertStyle == KWAlertStyleSecureText)
        alert->setAlertViewStyle(kit::ui::AlertViewStyle::SecureTextInput);
    else if (alertStyle == KWAlertStylePlainText)
        alert->setAlertViewStyle(kit::ui::AlertViewStyle::PlainTextInput);
    else {
        kit::log(wrongStyleMessage);
        return; // the alert goes unshown
    }
    // Text field 0 is asked for only after a text-input style is set; the placeholder falls back
    // to the empty string.
    alert->textFieldAtIndex(0)->setPlaceholder(placeHolder.value_or(std::string()));
    alert->show();
}

void KWAlertController::alertShowWithTitle(const Text& title, const Text& message, const Text& cancelButton,
                                           const Text& okayButton, KWAlertStyle alertStyle, const Text& placeHolder1,
                                           const Text& placeHolder2, KWAlertTwoTextFieldsHandler sureHandler,
                                           KWAlertTwoTextFieldsHandler abolishHandler)
{
    KWAlertHandlerSlots& handlerSlots = KWAlertHandlerSlots::shared();
    handlerSlots.sure = std::move(sureHandler);
    handlerSlots.abolish = std::move(abolishHandler);
    if (isModernSystem()) {
        // The style is not consulted here.
        auto alert = AlertController::alertControllerWithTitle(title, message, AlertControllerStyle::Alert);
        // Fields are kept in the order they are added, so front() is the plain field with
        // placeHolder1 and back() is the secure field with placeHolder2. The handlers receive them
        // in that order.
        alert->addTextFieldWithConfigurationHandler(
            [&](kit::ui::TextField& field) { field.setPlaceholder(placeHolder1.value_or(std::string())); });
        alert->addTextFieldWithConfigurationHandler([&](kit::ui::TextField& field) {
            field.setPlaceholder(placeHolder2.value_or(std::string()));
            field.setSecureTextEntry(true);
        });
        std::weak_ptr<AlertController> weakAlert = alert;
        // As in the input alert, the actions hold the alert weakly and read the abolish and sure
        // slots only at tap time.
        alert->addAction(AlertAction::actionWithTitle(cancelButton, AlertActionStyle::Cancel, [weakAlert](AlertAction&) {
            auto shown = weakAlert.lock();
            if (auto abolish = KWAlertHandlerSlots::shared().abolish; abolish && shown)
                abolish(*shown->textFields().front(), *shown->textFields().back());
        }));
        alert->addAction(AlertAction::actionWithTitle(okayButton, AlertActionStyle::Default, [weakAlert](AlertAction&) {
            auto shown = weakAlert.lock();
            if (auto sure = KWAlertHandlerSlots::shared().sure; sure && shown)
                sure(*shown->textFields().front(), *shown->textFields().back());
        }));
        present(ownViewController(), alert);
        return;
    }
    // Style 3 sends index 1 to the sure slot and any other index to abolish, each with text fields
    // 0 and 1.
    delegateController()->setMethodStyle(3);
    auto alert = kit::ui::AlertView::create(title, message, delegateController(), cancelButton, titlesOf(okayButton));
    // The legacy path accepts only the login-and-password style. Any other style is logged and the
    // call returns before the alert is shown, unlike the modern path above.
    if (alertStyle != KWAlertStyleLoginAndPassword) {
        kit::log(wrongStyleMessage);
        return;
    }
    alert->setAlertViewStyle(kit::ui::AlertViewStyle::LoginAndPasswordInput);
    alert->show();
}

void KWAlertController::actionViewWithTitle(const Text& title, const Text& cancel,
                                            const std::vector<std::string>& others, KWActionSheetHandler handler)
{
    // The modern sheet gives the handler its own numbering: the other titles get 1 to n in order
    // and the cancel button gets 0. For example, with others {"A","B"}, a tap on "B" calls
    // handler(2, "B"). The sheet slot is not touched on this path.
    if (isModernSystem()) {
        auto sheet = AlertController::alertControllerWithTitle(title, std::nullopt, AlertControllerStyle::ActionSheet);
        for (size_t i = 0; i < others.size(); ++i) {
            sheet->addAction(AlertAction::actionWithTitle(others[i], AlertActionStyle::Default,
                                                          [handler, others, i](AlertAction&) {
                                                              if (handler)
                                                                  handler(std::int32_t(i + 1), others[i]);
                                                          }));
        }
        // A cancel button is added only for a present, non-empty text; nullopt or "" leaves the
        // sheet without one.
        if (cancel && !cancel->empty()) {
            sheet->addAction(AlertAction::actionWithTitle(cancel, AlertActionStyle::Cancel,
                                                          [handler, title = *cancel](AlertAction&) {
                                                              if (handler)
                                                                  handler(0, title);
                                                          }));
        }
        present(ownViewController(), sheet);
        return;
    }
    // Only the legacy path stores the handler in the shared slot. Its delegate passes the legacy
    // sheet's own button index and title, not the numbering used above.
    KWAlertHandlerSlots::shared().sheet = std::move(handler);
    // The sheet is created with the cancel text, no destructive button and no other titles; the
    // others are then appended one by one.
    auto sheet = kit::ui::ActionSheet::create(title, delegateController(), cancel, std::nullopt, {});
    for (const auto& other : others)
        sheet->addButtonWithTitle(other);
    // Without a presenter the sheet is not shown, though the slot has already been replaced.
    if (auto from = ownViewController())
        sheet->showInView(from->view());
}

void KWAlertController::alertShow(const std::any&, const Text& title, const Text& message, const Text& okayButton,
                                  KWAlertCompletion completion)
{
    // The sender is ignored. Each twin forwards its remaining arguments unchanged and moves the
    // handlers on.
    alertShowWithTitle(title, message, okayButton, std::move(completion));
}

void KWAlertController::alertShow(const std::any&, const Text& title, const Text& message, const Text& cancelButton,
                                  const Text& okayButton, KWAlertCompletion okayHandler, KWAlertCompletion cancelHandler)
{
    alertShowWithTitle(title, message, cancelButton, okayButton, std::move(okayHandler), std::move(cancelHandler));
}

void KWAlertController::alertShow(const std::any&, const Text& title, const Text& message, const Text& cancelButton,
                                  const Text& okayButton, KWAlertStyle alertStyle, const Text& placeHolder,
                                  KWAlertTextFieldHandler okayHandler, KWAlertTextFieldHandler cancelHandler)
{
    alertShowWithTitle(title, message, cancelButton, okayButton, alertStyle, placeHolder, std::move(okayHandler),
                       std::move(cancelHandler));
}

void KWAlertController::alertShow(const std::any&, const Text& title, const Text& message, const Text& cancelButton,
                                  const Text& okayButton, KWAlertStyle alertStyle, const Text& placeHolder1,
                                  const Text& placeHolder2, KWAlertTwoTextFieldsHandler sureHandler,
                                  KWAlertTwoTextFieldsHandler abolishHandler)
{
    alertShowWithTitle(title, message, cancelButton, okayButton, alertStyle, placeHolder1, placeHolder2,
                       std::move(sureHandler), std::move(abolishHandler));
}

void KWAlertController::actionView(const std::any&, const Text& title, const Text& cancel,
                                   const std::vector<std::string>& others, KWActionSheetHandler handler)
{
    actionViewWithTitle(title, cancel, others, std::move(handler));
}
