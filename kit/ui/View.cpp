#include "kit/ui/View.h"

#include "kit/ui/TapGestureRecognizer.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QApplication>
#include <QPropertyAnimation>
#include <QTimer>

#include <memory>

namespace kit::ui {

// Counts the frame animations of one animation block; its completion runs
// once the block has returned and every one of them has ended.
struct PendingAnimations {
    int count = 1; // the block itself
    bool allFinished = true;
    std::function<void(bool)> completion;

    void finish(bool finished)
    {
        allFinished = allFinished && finished;
        if (--count == 0 && completion) {
            // Later, on the main queue: an animation also ends when its view
            // is destroyed, and a completion must not run inside that.
            QTimer::singleShot(0, qApp, [completion = std::move(completion), all = allFinished] { completion(all); });
        }
    }
};

namespace {

// The animation block that is running, if any: frame changes made inside it
// are animated instead of applied at once.
struct AnimationContext {
    double duration = 0;
    std::shared_ptr<PendingAnimations> pending;
};
AnimationContext* currentAnimation = nullptr;

} // namespace

View::View(Rect frame)
    : m_frame(frame)
{
    setGeometry(toQRect(frame));
}

View::~View() = default;

Rect View::frame() const
{
    if (m_frameAnimation)
        return m_frame;
    QRect actual = geometry();
    if (actual == toQRect(m_frame))
        return m_frame; // keeps fractions of a point
    return rectFromQRect(actual);
}

void View::setFrame(Rect frame)
{
    if (currentAnimation) {
        animateFrame(frame, currentAnimation->duration, currentAnimation->pending);
        return;
    }
    if (m_frameAnimation)
        m_frameAnimation->stop();
    m_frame = frame;
    setGeometry(toQRect(frame));
}

Rect View::bounds() const
{
    Rect f = frame();
    return {0, 0, f.width, f.height};
}

void View::animateFrame(const Rect& to, double duration, const std::shared_ptr<PendingAnimations>& pending)
{
    if (m_frameAnimation)
        m_frameAnimation->stop();
    m_frame = to;
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(qMax(0, qRound(duration * 1000)));
    animation->setStartValue(geometry());
    animation->setEndValue(toQRect(to));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    ++pending->count;
    // Stopped early (a newer frame was set, or the view went) counts as not finished.
    auto finished = std::make_shared<bool>(false);
    connect(animation, &QPropertyAnimation::finished, this, [finished] { *finished = true; });
    connect(animation, &QObject::destroyed, [finished, pending] { pending->finish(*finished); });
    m_frameAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion)
{
    auto pending = std::make_shared<PendingAnimations>();
    pending->completion = std::move(completion);
    AnimationContext context {duration, pending};
    AnimationContext* outer = currentAnimation;
    currentAnimation = &context;
    struct Restore {
        AnimationContext* outer;
        ~Restore() { currentAnimation = outer; }
    } restore {outer};
    if (animations)
        animations();
    currentAnimation = outer;
    pending->finish(true);
}

void View::setBackgroundColor(Color color)
{
    m_backgroundColor = color;
    update();
}

void View::setAlpha(double alpha)
{
    m_alpha = qBound(0.0, alpha, 1.0);
    if (m_alpha >= 1.0) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(m_alpha);
    }
    updateTransparency();
}

void View::setHidden(bool hidden)
{
    m_hidden = hidden;
    setVisible(!hidden);
}

void View::setUserInteractionEnabled(bool enabled)
{
    m_userInteractionEnabled = enabled;
    updateTransparency();
}

void View::updateTransparency()
{
    // As on the phone platform, a nearly invisible view takes no touches either.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_userInteractionEnabled || m_alpha < 0.01);
}

void View::addSubview(View* view)
{
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(toQRect(view->m_frame));
    view->raise();
    view->setVisible(!view->m_hidden);
}

void View::removeFromSuperview()
{
    hide();
    setParent(nullptr);
}

View* View::superview() const
{
    return qobject_cast<View*>(parentWidget());
}

std::vector<View*> View::subviews() const
{
    std::vector<View*> result;
    for (QObject* child : children())
        if (auto* view = qobject_cast<View*>(child))
            result.push_back(view);
    return result;
}

void View::addGestureRecognizer(TapGestureRecognizer* recognizer)
{
    recognizer->attach(this);
}

void View::paintEvent(QPaintEvent*)
{
    if (m_backgroundColor.alpha <= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor.toQColor());
}

void View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

} // namespace kit::ui
