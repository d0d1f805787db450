/*
 * Shows a centred bold title and an optional back button, both refitted to the bar's width on each
 * layout. The full title is kept apart from the label so every layout can elide it afresh from the
 * whole text. The back title lives in a property on the button, and both setters call
 * layoutSubviews to refit. A click runs the action stored through onBack, if one is set.
 */
#include "kit/ui/NavigationBar.h"

#include "kit/ui/Font.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace kit::ui {

NavigationBar::NavigationBar(Rect frame)
    : View(frame)
    , m_title(new QLabel(this))
    , m_backButton(new QToolButton(this))
{
    setBackgroundColor(Color::colorWithRed(248 / 255.0, 248 / 255.0, 248 / 255.0, 1));
    m_title->setFont(Font::boldSystemFontOfSize(17).toQFont());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_backButton->setFont(Font::systemFontOfSize(17).toQFont());
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setAutoRaise(true);
    m_backButton->setStyleSheet(QStringLiteral(
        "QToolButton { color: #007AFF; border: none; background: transparent; padding: 0 4px; }"
        "QToolButton:pressed { color: rgba(0, 122, 255, 90); }"
        "QToolButton:focus { background: rgba(0, 122, 255, 25); border-radius: 6px; }"));
    m_backButton->hide();
    // The action is looked up at click time, so onBack may be called or replaced after
    // construction; with no action the click does nothing.
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        if (m_back)
            m_back();
    });
}

std::string NavigationBar::title() const
{
    return m_fullTitle.toStdString();
}

void NavigationBar::setTitle(const std::string& title)
{
    m_fullTitle = QString::fromStdString(title);
    layoutSubviews();
}

void NavigationBar::setBackTitle(const std::string& backTitle, bool visible)
{
    // Kept as a property rather than as the button text, because layoutSubviews rewrites the text
    // with a prefix and may shorten it.
    m_backButton->setProperty("backTitle", QString::fromStdString(backTitle));
    m_backButton->setVisible(visible);
    layoutSubviews();
}

std::string NavigationBar::backTitle() const
{
    return m_backButton->property("backTitle").toString().toStdString();
}

bool NavigationBar::isBackButtonVisible() const
{
    // isVisibleTo answers whether the button would show once the bar does, so the answer holds
    // even while the bar itself is hidden.
    return m_backButton->isVisibleTo(this);
}

void NavigationBar::layoutSubviews()
{
    const int w = width();
    const int h = height();
    // The back button takes at most a third of the bar; its text is cut short.
    // As on the phone: the back button names the screen beneath, or says
    // "Back" where that name does not fit beside the title.
    QFontMetrics metrics(m_backButton->font());
    QString back = QStringLiteral("‹ ") + m_backButton->property("backTitle").toString();
    // The button may use twice as much room when there is no title. Example: on a 320-wide bar
    // with a title, maxBack is 106 and the text may take 94; with no title, maxBack is 213 and the
    // text may take 201.
    int maxBack = m_fullTitle.isEmpty() ? w * 2 / 3 : w / 3;
    if (metrics.horizontalAdvance(back) > maxBack - 12)
        back = QStringLiteral("‹ Back");
    m_backButton->setText(metrics.elidedText(back, Qt::ElideRight, maxBack - 12));
    // Adds 16 of padding to the shown text's width, never exceeding maxBack.
    int backWidth = qMin(maxBack, metrics.horizontalAdvance(m_backButton->text()) + 16);
    m_backButton->setGeometry(4, 0, backWidth, h);
    // The same margin is kept on both sides, so the title stays centred on the bar whatever the
    // back button's width.
    int side = m_backButton->isVisibleTo(this) ? backWidth + 8 : 8;
    QFontMetrics titleMetrics(m_title->font());
    m_title->setGeometry(side, 0, w - 2 * side, h);
    m_title->setText(titleMetrics.elidedText(m_fullTitle, Qt::ElideRight, w - 2 * side));
}

void NavigationBar::paintEvent(QPaintEvent* event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(178, 178, 178));
}

} // namespace kit::ui
