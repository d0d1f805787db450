/*
 * Routes the taps of legacy dialogs to the shared handler slots. Alert taps are routed by the
 * recorded method style and by whether the index is 1. Action sheet taps go straight to the sheet
 * slot, with the index and the tapped title.
 */
#include "alert/KWDelegateController.h"

#include "alert/KWAlertHandlerSlots.h"
#include "kit/ui/TextField.h"

void KWDelegateController::clickedButtonAtIndex(kit::ui::AlertView& alertView, long buttonIndex)
{
    // The style is read at tap time, so an alert still open when a newer legacy alert of another
    // kind was shown is routed as that newer kind.
    const long style = methodStyle();
    KWAlertHandlerSlots& handlerSlots = KWAlertHandlerSlots::shared();
    // Copies: a handler may show another alert, which refills the handlerSlots.
    if (buttonIndex == 1) {
        // Index 1 is the okay button for styles 1 to 3; style 0 and unknown styles do nothing for
        // it.
        switch (style) {
        case 3:
            if (auto sure = handlerSlots.sure) {
                auto* first = alertView.textFieldAtIndex(0);
                auto* second = alertView.textFieldAtIndex(1);
                // An alert without those fields (one shown before a newer
                // alert changed the routing) calls nothing.
                if (first && second)
                    sure(*first, *second);
            }
            return;
        case 2:
            if (auto okay = handlerSlots.inputOkay)
                if (auto* field = alertView.textFieldAtIndex(0))
                    okay(*field);
            return;
        case 1:
            if (auto okay = handlerSlots.confirmOkay)
                okay();
            return;
        default:
            return;
        }
    }
    // Every index other than 1 lands here: style 0 runs the completion, and styles 1 to 3 run
    // their cancel slots.
    switch (style) {
    case 0:
        if (auto completion = handlerSlots.completion)
            completion();
        return;
    case 1:
        if (auto cancel = handlerSlots.confirmCancel)
            cancel();
        return;
    case 2:
        if (auto cancel = handlerSlots.inputCancel)
            if (auto* field = alertView.textFieldAtIndex(0))
                cancel(*field);
        return;
    case 3:
        if (auto abolish = handlerSlots.abolish) {
            auto* first = alertView.textFieldAtIndex(0);
            auto* second = alertView.textFieldAtIndex(1);
            if (first && second)
                abolish(*first, *second);
        }
        return;
    default:
        return;
    }
}

void KWDelegateController::clickedButtonAtIndex(kit::ui::ActionSheet& actionSheet, long buttonIndex)
{
    auto handler = KWAlertHandlerSlots::shared().sheet;
    if (!handler)
        return;
    // A title that cannot be read is passed on as the empty string, and the index is narrowed to
    // 32 bits.
    std::string title = actionSheet.buttonTitleAtIndex(buttonIndex).value_or(std::string());
    handler(static_cast<std::int32_t>(buttonIndex), title);
}
