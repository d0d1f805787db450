#pragma once

#include "kit/ui/Color.h"
#include "kit/ui/Geometry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPropertyAnimation;

namespace kit::ui {

class TapGestureRecognizer;
struct PendingAnimations;

// A rectangle on screen, a QWidget underneath. Frames are in points in the
// superview's coordinates, the origin at the top left. Without a background
// colour a view is transparent. The alpha covers the view and all its
// subviews. A view without user interaction lets mouse presses through to
// whatever lies below it. A later subview lies above an earlier one.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(Rect frame = {});
    ~View() override;

    // While an animation of the frame runs, frame() answers its end value.
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const;

    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color);

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled);

    void addSubview(View* view);
    void removeFromSuperview();
    View* superview() const;
    std::vector<View*> subviews() const;

    // The view takes ownership of the recogniser.
    void addGestureRecognizer(TapGestureRecognizer* recognizer);

    // Runs `animations` at once; every frame change that it makes moves the
    // view from where it is to the new frame over `duration` seconds. The
    // completion, if any, runs on the main thread when all are done.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Called when the size changed; containers place their subviews here.
    virtual void layoutSubviews() {}

private:
    void updateTransparency();
    void animateFrame(const Rect& to, double duration, const std::shared_ptr<PendingAnimations>& pending);

    Rect m_frame;
    Color m_backgroundColor = Color::clearColor();
    double m_alpha = 1.0;
    bool m_hidden = false;
    bool m_userInteractionEnabled = true;
    QPointer<QPropertyAnimation> m_frameAnimation;
};

} // namespace kit::ui
