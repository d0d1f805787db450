/*
 * Builds one checkable tool button per tab item in an exclusive button group, each button's id
 * being its index, and lays them out in equal centred slots. Icons come from each item's image
 * path and are recoloured to the selected or normal tint. The tint is redone whenever selection
 * changes, by a click or by setSelectedIndex. A click re-tints first and then reports the index
 * through the action set by onSelect.
 */
#include "kit/ui/TabBar.h"

#include "kit/ui/Font.h"
#include "kit/ui/ViewController.h"

#include <QButtonGroup>
#include <QIcon>
#include <QKeySequence>
#include <QPainter>
#include <QToolButton>

namespace kit::ui {
namespace {

// The same colours as the checked and normal text in the buttons' style sheets.
const QColor selectedTint(0, 122, 255);
const QColor normalTint(142, 142, 147);
constexpr int iconSize = 26;

// The icon in one colour, as the bar shows it.
QIcon tinted(const std::string& path, const QColor& color, qreal ratio)
{
    if (path.empty())
        return {};
    QIcon source(QString::fromStdString(path));
    QPixmap pixmap = source.pixmap(QSize(iconSize, iconSize), ratio);
    if (pixmap.isNull())
        return {};
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TabBar::TabBar(Rect frame)
    : View(frame)
    , m_group(new QButtonGroup(this))
{
    setBackgroundColor(Color::colorWithRed(248 / 255.0, 248 / 255.0, 248 / 255.0, 1));
    m_group->setExclusive(true);
    // idClicked carries the id given to addButton, which is the item's index.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        refreshIcons();
        if (m_select)
            m_select(id);
    });
}

void TabBar::setItems(const std::vector<TabBarItem>& items)
{
    // Read before the buttons are deleted, so the selection survives a rebuild when the new list
    // still has that index; otherwise the first tab is chosen. Example: index 3 selected, two new
    // items gives index 0. With no items nothing is checked.
    int selected = selectedIndex();
    for (QToolButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    m_images.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromStdString(items[i].title));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(iconSize, iconSize));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(Font::systemFontOfSize(11).toQFont());
        button->setStyleSheet(QStringLiteral(
            "QToolButton { border: none; background: transparent; color: #8E8E93; padding-top: 3px; }"
            "QToolButton:checked { color: #007AFF; }"));
        // Tabs are chosen by mouse or by shortcut (Ctrl+1, Ctrl+2, ...), so
        // keyboard focus stays with the screens.
        button->setFocusPolicy(Qt::NoFocus);
        // Only the first nine tabs get shortcuts, Ctrl+1 to Ctrl+9.
        if (i < 9)
            button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(i))));
        button->show();
        m_group->addButton(button, int(i));
        m_buttons.push_back(button);
        // m_images stays aligned with m_buttons by index, so refreshIcons can pair them.
        m_images.push_back(items[i].image);
    }
    setSelectedIndex(selected >= 0 && selected < count() ? selected : 0);
    layoutSubviews();
}

void TabBar::setSelectedIndex(int index)
{
    if (index >= 0 && index < count())
        m_buttons[size_t(index)]->setChecked(true);
    refreshIcons();
}

int TabBar::selectedIndex() const
{
    // checkedId answers −1 when no button is checked, as with no tabs.
    return m_group->checkedId();
}

int TabBar::count() const
{
    return int(m_buttons.size());
}

std::string TabBar::titleAt(int index) const
{
    return index >= 0 && index < count() ? m_buttons[size_t(index)]->text().toStdString() : std::string();
}

QToolButton* TabBar::buttonAt(int index) const
{
    return index >= 0 && index < count() ? m_buttons[size_t(index)] : nullptr;
}

void TabBar::refreshIcons()
{
    qreal ratio = devicePixelRatioF();
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setIcon(tinted(m_images[i], m_buttons[i]->isChecked() ? selectedTint : normalTint, ratio));
}

void TabBar::layoutSubviews()
{
    if (m_buttons.empty())
        return;
    const int n = int(m_buttons.size());
    // Tabs share the width evenly, and stay no wider than a phone's.
    const int tabWidth = qMin(width() / n, 160);
    const int left = (width() - tabWidth * n) / 2;
    for (int i = 0; i < n; ++i)
        m_buttons[size_t(i)]->setGeometry(left + i * tabWidth, 1, tabWidth, height() - 1);
}

void TabBar::paintEvent(QPaintEvent* event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), QColor(178, 178, 178));
}

} // namespace kit::ui
