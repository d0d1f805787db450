/*
 * Builds a button from a flat, transparent QPushButton that fills the view and takes input, with a
 * Label on top that draws the title. The QPushButton's pressed, released and clicked signals
 * refresh the title for the pressed state and run the actions registered for TouchDown and
 * TouchUpInside. Titles and colours are kept per control state and fall back to the Normal state;
 * refreshTitle reads them again whenever the pressed state or a setting changes. An event filter
 * on the QPushButton styles it as focused only when focus came from the keyboard.
 */
#include "kit/ui/Button.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QStyle>

namespace kit::ui {

Button::Button(Rect frame)
    : View(frame)
    , m_control(new QPushButton(this))
    , m_titleLabel(new Label())
{
    m_control->setFlat(true);
    m_control->setCursor(Qt::PointingHandCursor);
    m_control->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; }"
        "QPushButton[keyboardFocus=\"true\"] { background: rgba(255, 255, 255, 40); border-radius: 6px; }"));
    // Routes the QPushButton's focus events to eventFilter below.
    m_control->installEventFilter(this);
    m_control->setGeometry(rect());
    addSubview(m_titleLabel);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setUserInteractionEnabled(false);
    m_titleLabel->setTextColor(Color::whiteColor());
    // titleColor falls back to the Normal entry for every state, Normal itself included, so this
    // entry must exist; setTitleColor only ever overwrites it.
    m_titleColors[ControlState::Normal] = Color::whiteColor();
    m_titleLabel->setFrame(bounds());
    // isDown is already true when pressed arrives and false again when released arrives, so
    // refreshTitle picks the Highlighted and then the Normal title.
    connect(m_control, &QPushButton::pressed, this, [this] {
        refreshTitle();
        sendActionsForControlEvents(ControlEvent::TouchDown);
    });
    connect(m_control, &QPushButton::released, this, [this] { refreshTitle(); });
    connect(m_control, &QPushButton::clicked, this, [this] { sendActionsForControlEvents(ControlEvent::TouchUpInside); });
}

bool Button::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only Tab, Backtab and shortcut focus count as keyboard focus; any FocusOut, and focus
        // from the mouse or other reasons, clears it.
        const bool fromKeyboard = event->type() == QEvent::FocusIn
            && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
        // The style is refreshed only when the shown state actually changes.
        if (fromKeyboard != showsKeyboardFocus()) {
            m_control->setProperty("keyboardFocus", fromKeyboard);
            // Style sheets read dynamic properties only when polished again.
            m_control->style()->unpolish(m_control);
            m_control->style()->polish(m_control);
        }
    }
    // The event is never consumed here; the base filter still decides.
    return View::eventFilter(watched, event);
}

bool Button::showsKeyboardFocus() const
{
    return m_control->property("keyboardFocus").toBool();
}

void Button::setTitle(const std::string& title, ControlState state)
{
    m_titles[state] = title;
    refreshTitle();
}

std::string Button::title(ControlState state) const
{
    auto it = m_titles.find(state);
    if (it != m_titles.end())
        return it->second;
    // Example: with only a Normal title "OK", title(Highlighted) gives "OK"; with no Normal title,
    // every state gives an empty text.
    return state == ControlState::Normal ? std::string() : title(ControlState::Normal);
}

void Button::setTitleColor(Color color, ControlState state)
{
    m_titleColors[state] = color;
    refreshTitle();
}

Color Button::titleColor(ControlState state) const
{
    auto it = m_titleColors.find(state);
    if (it != m_titleColors.end())
        return it->second;
    // Example: with a white Normal colour at alpha 1, an unset Highlighted colour is white at
    // alpha 0.4; other unset states take the Normal colour unchanged.
    if (state == ControlState::Highlighted) {
        Color normal = titleColor(ControlState::Normal);
        normal.alpha *= 0.4;
        return normal;
    }
    return titleColor(ControlState::Normal);
}

bool Button::isHighlighted() const
{
    // Highlighted means held down, so refreshTitle only ever shows the Normal or Highlighted
    // state.
    return m_control->isDown();
}

void Button::addTarget(std::function<void()> action, ControlEvent event)
{
    m_actions.emplace_back(event, std::move(action));
}

void Button::sendActionsForControlEvents(ControlEvent event)
{
    // Actions added while these run take effect from the next send; matching actions run in the
    // order they were added.
    auto actions = m_actions; // an action may add others
    for (auto& [kind, action] : actions)
        if (kind == event && action)
            action();
}

void Button::refreshTitle()
{
    ControlState state = isHighlighted() ? ControlState::Highlighted : ControlState::Normal;
    m_titleLabel->setText(title(state));
    m_titleLabel->setTextColor(titleColor(state));
    // The accessible name always follows the Normal title, whatever state is shown.
    m_control->setAccessibleName(QString::fromStdString(title()));
}

void Button::layoutSubviews()
{
    // Keeps the QPushButton and the label covering the whole view after every size change.
    m_control->setGeometry(rect());
    m_titleLabel->setFrame(bounds());
}

} // namespace kit::ui
