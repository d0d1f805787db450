#pragma once

#include "kit/ui/View.h"

#include <functional>
#include <string>

class QLabel;
class QToolButton;

namespace kit::ui {

// The bar above a navigation stack: the title of the top screen in the
// middle and, below the root, a back button named after the screen beneath.
class NavigationBar : public View {
    Q_OBJECT
public:
    static constexpr double barHeight = 44;

    explicit NavigationBar(Rect frame = {});

    std::string title() const;
    void setTitle(const std::string& title);
    // An empty back title hides the back button.
    void setBackTitle(const std::string& backTitle, bool visible);
    std::string backTitle() const;
    bool isBackButtonVisible() const;
    void onBack(std::function<void()> action) { m_back = std::move(action); }

    QToolButton* backButton() const { return m_backButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void layoutSubviews() override;

private:
    QLabel* m_title;
    QString m_fullTitle;
    QToolButton* m_backButton;
    std::function<void()> m_back;
};

} // namespace kit::ui
