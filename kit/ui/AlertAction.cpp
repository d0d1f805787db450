/*
 * Wraps the constructor in a shared pointer, the form in which alert controllers hold actions and
 * capture them weakly.
 */
#include "kit/ui/AlertAction.h"

namespace kit::ui {

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::optional<std::string> title, AlertActionStyle style,
                                                          Handler handler)
{
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

} // namespace kit::ui
