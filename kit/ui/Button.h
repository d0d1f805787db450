#pragma once

#include "kit/ui/Label.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QPushButton;

namespace kit::ui {

enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
enum class ControlEvent { TouchDown = 1 << 0, TouchUpInside = 1 << 6 };

// A plain push button: a transparent area with a centred title (white unless
// set otherwise) that dims while pressed. Its actions for TouchUpInside run
// when a press ends inside it, or when it is activated from the keyboard.
class Button : public View {
    Q_OBJECT
public:
    explicit Button(Rect frame = {});

    void setTitle(const std::string& title, ControlState state = ControlState::Normal);
    std::string title(ControlState state = ControlState::Normal) const;
    void setTitleColor(Color color, ControlState state = ControlState::Normal);
    Color titleColor(ControlState state = ControlState::Normal) const;

    // The label that shows the title; its font and colours can be set.
    Label* titleLabel() const { return m_titleLabel; }

    void addTarget(std::function<void()> action, ControlEvent event);
    void sendActionsForControlEvents(ControlEvent event);

    bool isHighlighted() const;

    // Whether the button shows the keyboard focus: only focus that came from
    // the keyboard is shown, as a tap gives none on a phone.
    bool showsKeyboardFocus() const;

protected:
    void layoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshTitle();

    QPushButton* m_control;
    Label* m_titleLabel;
    std::map<ControlState, std::string> m_titles;
    std::map<ControlState, Color> m_titleColors;
    std::vector<std::pair<ControlEvent, std::function<void()>>> m_actions;
};

} // namespace kit::ui
