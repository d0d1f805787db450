#pragma once

#include "kit/ui/View.h"

class QVariantAnimation;

namespace kit::ui {

// A spinning busy indicator, drawn centred in its frame. Hidden while
// stopped unless hidesWhenStopped is turned off.
class ActivityIndicatorView : public View {
    Q_OBJECT
public:
    explicit ActivityIndicatorView(Rect frame = {});

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    Color color() const { return m_color; }
    void setColor(Color color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_spin;
    int m_step = 0;
    bool m_hidesWhenStopped = true;
    Color m_color = Color::whiteColor();
};

} // namespace kit::ui
