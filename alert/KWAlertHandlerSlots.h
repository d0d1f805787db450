#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kit::ui {
class TextField;
}

// The shapes of the callers' function objects. The text fields are those of
// the dialog that was answered; they live while the handler runs.
using KWAlertCompletion = std::function<void()>;
using KWAlertTextFieldHandler = std::function<void(kit::ui::TextField& field)>;
using KWAlertTwoTextFieldsHandler = std::function<void(kit::ui::TextField& first, kit::ui::TextField& second)>;
using KWActionSheetHandler = std::function<void(std::int32_t index, const std::string& title)>;

// The process-wide handler slots, one per role, shared by every presenter and
// read by the legacy delegate. A show operation replaces its slots at the
// start of the call; nothing empties a slot after a tap. Main thread only.
struct KWAlertHandlerSlots {
    KWAlertCompletion completion;
    KWAlertCompletion confirmOkay;
    KWAlertCompletion confirmCancel;
    KWAlertTextFieldHandler inputOkay;
    KWAlertTextFieldHandler inputCancel;
    KWAlertTwoTextFieldsHandler sure;
    KWAlertTwoTextFieldsHandler abolish;
    KWActionSheetHandler sheet;

    static KWAlertHandlerSlots& shared();
};
