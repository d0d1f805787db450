/*
 * Shows rows from a data source in a scroll area, making cell widgets only for rows in view and
 * recycling the rest through pools keyed by reuse identifier. reloadData flattens the sections
 * into one numbering. m_sectionStarts holds each section's first flat row, and m_offsets holds
 * cumulative row tops, one entry more than there are rows, so lookups are binary searches.
 * Scrolling and resizing call layoutCells, which pools cells that left view and asks the data
 * source for rows that entered. Mouse and key events from the viewport and scroll area are
 * filtered here to move the pressed, selected and keyboard rows and to report choices to the
 * delegate.
 */
#include "kit/ui/TableView.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace kit::ui {

double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath&)
{
    return tableView.rowHeight();
}

// The scrolling area; its viewport carries the cells.
class TableView::Scroller : public QAbstractScrollArea {
public:
    explicit Scroller(TableView& table)
        : QAbstractScrollArea(&table)
        , m_table(table)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(false);
        verticalScrollBar()->setSingleStep(20);
        // A slim bar that stays out of the rows' way, as phones show it.
        verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 7px; margin: 2px 1px 2px 0; }"
            "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 90); border-radius: 3px; min-height: 30px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    }

protected:
    // The deltas are ignored; layoutCells re-places cells from the scroll bar's value instead of
    // moving the viewport's contents.
    void scrollContentsBy(int, int) override { m_table.layoutCells(); }
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // A new viewport height changes the page step and the largest offset, so the range is
        // redone before cells are placed.
        m_table.updateScrollRange();
        m_table.layoutCells();
    }

private:
    TableView& m_table;
};

TableView::TableView(Rect frame, TableViewStyle style)
    : View(frame)
    , m_style(style)
    , m_scroll(new Scroller(*this))
{
    setBackgroundColor(Color::whiteColor());
    m_scroll->setGeometry(rect());
    // The viewport delivers the mouse events and the scroll area, which takes focus, the key
    // events; both are handled in eventFilter.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->installEventFilter(this);
    // Without tracking, move events arrive only while a button is held, which is the only time
    // pressing uses them.
    m_scroll->viewport()->setMouseTracking(false);
}

TableView::~TableView()
{
    // Cells are children of the viewport and go with it.
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

QAbstractScrollArea* TableView::scrollArea() const
{
    return m_scroll;
}

long TableView::numberOfRowsInSection(long section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    // A section ends where the next one starts, and the last one at the row count. Example: starts
    // {0, 3, 3} with 5 rows give section 1 no rows and section 2 two.
    long end = section + 1 < numberOfSections() ? m_sectionStarts[size_t(section + 1)] : rowCount();
    return end - m_sectionStarts[size_t(section)];
}

std::optional<long> TableView::flatIndex(const IndexPath& indexPath) const
{
    // Also rejects bad sections, for which numberOfRowsInSection answers 0.
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section))
        return std::nullopt;
    return m_sectionStarts[size_t(indexPath.section)] + indexPath.row;
}

IndexPath TableView::indexPathOf(long flat) const
{
    // upper_bound finds the first section starting after `flat`; the one before it holds the row,
    // which passes over empty sections sharing a start. Example: starts {0, 3, 3} and flat 3 give
    // section 2, row 0.
    auto next = std::upper_bound(m_sectionStarts.begin(), m_sectionStarts.end(), flat);
    long section = long(next - m_sectionStarts.begin()) - 1;
    return {section, flat - m_sectionStarts[size_t(section)]};
}

double TableView::contentOffset() const
{
    return m_scroll->verticalScrollBar()->value();
}

std::optional<long> TableView::rowAt(double viewportY) const
{
    double y = viewportY + contentOffset();
    // y is in content coordinates, and m_offsets.back() is the total height.
    if (rowCount() <= 0 || y < 0 || y >= m_offsets.back())
        return std::nullopt;
    // Example: offsets {0, 44, 88, 132} and y 50 find 88 at index 2, so row 1.
    auto above = std::upper_bound(m_offsets.begin(), m_offsets.end(), y);
    return long(above - m_offsets.begin()) - 1;
}

void TableView::reloadData()
{
    // Every shown cell goes back to the pools, and the selected, pressed and keyboard rows are
    // dropped, because after reloading a flat number may name a different row.
    for (auto& [flat, cell] : m_visible)
        enqueue(cell);
    m_visible.clear();
    m_selected.reset();
    m_pressed.reset();
    m_keyboardRow.reset();
    m_sectionStarts.clear();
    // The single 0 makes offsets[i] the top of row i and offsets[i + 1] its bottom.
    m_offsets.assign(1, 0.0);
    if (m_dataSource) {
        long sections = std::max(0L, m_dataSource->numberOfSectionsInTableView(*this));
        for (long section = 0; section < sections; ++section) {
            m_sectionStarts.push_back(rowCount());
            long rows = std::max(0L, m_dataSource->numberOfRowsInSection(*this, section));
            for (long row = 0; row < rows; ++row) {
                // Negative counts and heights are clamped to zero.
                double height = m_delegate ? m_delegate->heightForRowAtIndexPath(*this, {section, row}) : m_rowHeight;
                m_offsets.push_back(m_offsets.back() + std::max(0.0, height));
            }
        }
    }
    updateScrollRange();
    layoutCells();
}

void TableView::updateScrollRange()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    int page = m_scroll->viewport()->height();
    bar->setPageStep(page);
    // Example: content 1000 high in a viewport 400 high gives the range 0 to 600; content shorter
    // than the viewport gives 0 to 0.
    bar->setRange(0, std::max(0, int(std::ceil(m_offsets.back())) - page));
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->second.empty())
        return nullptr;
    TableViewCell* cell = it->second.back();
    it->second.pop_back();
    // Answers null when the pool is empty, leaving the data source to make a new cell.
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(TableViewCell* cell)
{
    cell->hide();
    // Cleared so a recycled cell does not show its old row's highlight.
    cell->setSelected(false, false);
    m_pool[cell->reuseIdentifier()].push_back(cell);
}

void TableView::layoutCells()
{
    // The flag turns any nested call made while cells are being placed into a no-op.
    if (m_inLayout)
        return;
    m_inLayout = true;
    QWidget* viewport = m_scroll->viewport();
    const double top = contentOffset();
    const double bottom = top + viewport->height();
    long first = rowCount();
    long last = -1;
    if (rowCount() > 0) {
        // first is the row holding the top edge; lower_bound on the bottom edge leaves out a row
        // that starts exactly there. Example: offsets {0, 44, 88, 132}, top 30 and bottom 88 give
        // rows 0 to 1.
        first = long(std::upper_bound(m_offsets.begin(), m_offsets.end(), top) - m_offsets.begin()) - 1;
        last = long(std::lower_bound(m_offsets.begin(), m_offsets.end(), bottom) - m_offsets.begin()) - 1;
        first = std::clamp(first, 0L, rowCount() - 1);
        // With no rows first stays at rowCount and last at −1, so every shown cell is pooled and
        // none is made.
        last = std::clamp(last, 0L, rowCount() - 1);
    }
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it->first < first || it->first > last) {
            enqueue(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (long flat = first; flat <= last && m_dataSource; ++flat) {
        TableViewCell* cell = m_visible.count(flat) ? m_visible[flat] : nullptr;
        if (!cell) {
            IndexPath indexPath = indexPathOf(flat);
            cell = m_dataSource->cellForRowAtIndexPath(*this, indexPath);
            if (!cell)
                continue;
            // Taking the cell out of every pool keeps a widget that is on screen from being handed
            // out again by dequeue.
            for (auto& [identifier, pool] : m_pool) // a new cell of the data source's own
                pool.erase(std::remove(pool.begin(), pool.end(), cell), pool.end());
            // Connected only when the cell first joins the viewport, so a recycled cell is not
            // connected twice. The handler looks up the cell's row at tap time, since reuse
            // changes that row.
            if (cell->parentWidget() != viewport) {
                cell->setParent(viewport);
                connect(cell, &TableViewCell::accessoryButtonTapped, this, [this, cell] {
                    for (auto& [row, shown] : m_visible)
                        if (shown == cell && m_delegate)
                            m_delegate->accessoryButtonTappedForRowWithIndexPath(*this, indexPathOf(row));
                });
            }
            // A selection made while its row was off screen shows once the cell is laid out.
            cell->setSelected(m_selected == flat, false);
            m_visible[flat] = cell;
        }
        // Frames are in viewport coordinates, hence the subtracted offset.
        cell->setFrame({0, m_offsets[size_t(flat)] - top, double(viewport->width()),
                        m_offsets[size_t(flat + 1)] - m_offsets[size_t(flat)]});
        cell->layoutIfNeeded();
        cell->setHidden(false);
    }
    m_inLayout = false;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    auto flat = flatIndex(indexPath);
    if (!flat)
        return nullptr;
    auto it = m_visible.find(*flat);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<TableViewCell*> TableView::visibleCells() const
{
    std::vector<TableViewCell*> cells;
    for (auto& [flat, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    auto flat = flatIndex(indexPath);
    if (!flat)
        return {};
    // Answers content coordinates, not viewport ones; an invalid path gives an empty rect.
    return {0, m_offsets[size_t(*flat)], double(m_scroll->viewport()->width()),
            m_offsets[size_t(*flat + 1)] - m_offsets[size_t(*flat)]};
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath)
{
    auto flat = flatIndex(indexPath);
    if (!flat)
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    double rowTop = m_offsets[size_t(*flat)];
    double rowBottom = m_offsets[size_t(*flat + 1)];
    // Scrolls the least distance: up to align the row's top, or down to align its bottom. A row
    // already fully in view leaves the offset as it is.
    if (rowTop < bar->value())
        bar->setValue(int(rowTop));
    else if (rowBottom > bar->value() + m_scroll->viewport()->height())
        bar->setValue(int(std::ceil(rowBottom)) - m_scroll->viewport()->height());
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (!m_selected)
        return std::nullopt;
    return indexPathOf(*m_selected);
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    auto flat = flatIndex(indexPath);
    if (!flat)
        return;
    // Only one row is selected; the old one's visible cell loses its highlight.
    if (m_selected && m_selected != flat)
        if (auto it = m_visible.find(*m_selected); it != m_visible.end())
            it->second->setSelected(false, animated);
    m_selected = flat;
    if (auto it = m_visible.find(*flat); it != m_visible.end())
        it->second->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    auto flat = flatIndex(indexPath);
    if (!flat)
        return;
    if (m_selected == flat)
        m_selected.reset();
    if (auto it = m_visible.find(*flat); it != m_visible.end())
        it->second->setSelected(false, animated);
}

void TableView::setPressed(std::optional<long> flat)
{
    if (m_pressed == flat)
        return;
    // A press highlights through setSelected, so a row that is also selected keeps its highlight
    // when the press leaves it.
    if (m_pressed && m_pressed != m_selected)
        if (auto it = m_visible.find(*m_pressed); it != m_visible.end())
            it->second->setSelected(false, false);
    m_pressed = flat;
    if (m_pressed)
        if (auto it = m_visible.find(*m_pressed); it != m_visible.end())
            it->second->setSelected(true, false);
}

void TableView::choose(long flat)
{
    // Selection comes before the delegate call, so the delegate sees the row already selected.
    selectRowAtIndexPath(indexPathOf(flat), false);
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(*this, indexPathOf(flat));
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            // Focus on the scroll area lets the arrow keys that follow reach this filter.
            m_scroll->setFocus(Qt::MouseFocusReason);
            setPressed(rowAt(mouse->position().y()));
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Moving off the pressed row cancels the press, and coming back does not renew it.
            if (m_pressed && rowAt(mouse->position().y()) != m_pressed)
                setPressed(std::nullopt);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            std::optional<long> pressed = m_pressed;
            m_pressed.reset();
            // A row is chosen only if the release falls on the row pressed. That row also becomes
            // the keyboard row, so arrow keys go on from there.
            if (pressed && rowAt(mouse->position().y()) == pressed) {
                m_keyboardRow = pressed;
                choose(*pressed);
            } else if (pressed) {
                setPressed(std::nullopt);
            }
            return true;
        }
        default:
            return false;
        }
    }
    if (watched == m_scroll && event->type() == QEvent::KeyPress && rowCount() > 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keyboard row is used first, then the selection, then −1. From −1, both Down and Up
        // land on row 0.
        long current = m_keyboardRow.value_or(m_selected.value_or(-1));
        long next = current;
        if (key->key() == Qt::Key_Down)
            next = std::min(rowCount() - 1, current + 1);
        else if (key->key() == Qt::Key_Up)
            next = std::max(0L, current - 1);
        else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current >= 0) {
            choose(current);
            return true;
        } else
            return false;
        m_keyboardRow = next;
        scrollToRowAtIndexPath(indexPathOf(next));
        // Arrow keys only highlight the row as pressed; Return or Enter chooses it.
        setPressed(next);
        return true;
    }
    return false;
}

void TableView::layoutSubviews()
{
    m_scroll->setGeometry(rect());
}

} // namespace kit::ui
