#pragma once

#include "kit/ui/View.h"

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QToolButton;

namespace kit::ui {

struct TabBarItem;

// The row of tabs at the bottom of a tab bar controller: an icon over a
// title for each, the chosen one tinted.
class TabBar : public View {
    Q_OBJECT
public:
    static constexpr double barHeight = 49;

    explicit TabBar(Rect frame = {});

    void setItems(const std::vector<TabBarItem>& items);
    void setSelectedIndex(int index);
    int selectedIndex() const;
    int count() const;
    std::string titleAt(int index) const;
    QToolButton* buttonAt(int index) const;

    void onSelect(std::function<void(int)> action) { m_select = std::move(action); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void layoutSubviews() override;

private:
    void refreshIcons();

    QButtonGroup* m_group;
    std::vector<QToolButton*> m_buttons;
    std::vector<std::string> m_images;
    std::function<void(int)> m_select;
};

} // namespace kit::ui
