#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit::ui {

enum class AlertActionStyle : long { Default = 0, Cancel = 1, Destructive = 2 };

// One button of an alert controller. The handler runs when the button is
// tapped, after the dialog has gone.
class AlertAction {
public:
    using Handler = std::function<void(AlertAction& action)>;

    static std::shared_ptr<AlertAction> actionWithTitle(std::optional<std::string> title, AlertActionStyle style,
                                                        Handler handler);

    const std::optional<std::string>& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    const Handler& handler() const { return m_handler; }

    AlertAction(std::optional<std::string> title, AlertActionStyle style, Handler handler)
        : m_title(std::move(title))
        , m_style(style)
        , m_handler(std::move(handler))
    {
    }

private:
    std::optional<std::string> m_title;
    AlertActionStyle m_style;
    Handler m_handler;
};

} // namespace kit::ui
