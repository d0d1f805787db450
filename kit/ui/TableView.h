#pragma once

#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class QAbstractScrollArea;

namespace kit::ui {

struct IndexPath {
    long section = 0;
    long row = 0;
    static IndexPath indexPathForRow(long row, long section) { return {section, row}; }
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

class TableView;

// Operations whose selector starts with the table (tableView:…) are named by
// their next label.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView&) { return 1; }
    virtual long numberOfRowsInSection(TableView& tableView, long section) = 0;
    // A new cell, or one from dequeueReusableCellWithIdentifier, filled in.
    virtual TableViewCell* cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // The default answers the table's rowHeight.
    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
};

enum class TableViewStyle : long { Plain = 0, Grouped = 1 };

// A scrolling list of rows. Only the rows on screen have cells; a cell that
// scrolls away goes back to the reuse pool of its identifier. A tap on a row
// selects it and tells the delegate; the row stays selected until
// deselected. Up and Down move through the rows, Enter chooses one.
//
// The data source and the delegate are not owned; each must outlive the
// table or be cleared first.
class TableView : public View {
    Q_OBJECT
public:
    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }

    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    TableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }

    // Asks the data source and the delegate again for everything.
    void reloadData();
    TableViewCell* dequeueReusableCellWithIdentifier(const std::string& identifier);

    long numberOfSections() const { return long(m_sectionStarts.size()); }
    long numberOfRowsInSection(long section) const;

    // The cell showing the row, or nothing when the row is off screen.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<TableViewCell*> visibleCells() const;
    // The row's rectangle in the table's content, in points.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    void scrollToRowAtIndexPath(const IndexPath& indexPath);

    std::optional<IndexPath> indexPathForSelectedRow() const;
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    QAbstractScrollArea* scrollArea() const;

protected:
    void layoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Scroller;

    long rowCount() const { return long(m_offsets.size()) - 1; }
    std::optional<long> flatIndex(const IndexPath& indexPath) const;
    IndexPath indexPathOf(long flat) const;
    std::optional<long> rowAt(double viewportY) const;
    double contentOffset() const;
    void updateScrollRange();
    void layoutCells();
    void enqueue(TableViewCell* cell);
    void choose(long flat);
    void setPressed(std::optional<long> flat);

    TableViewStyle m_style;
    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    double m_rowHeight = 44;
    Scroller* m_scroll;

    std::vector<long> m_sectionStarts;   // first flat row of each section
    std::vector<double> m_offsets {0.0}; // top of each row, then the total height
    std::map<long, TableViewCell*> m_visible;
    std::map<std::string, std::vector<TableViewCell*>> m_pool;
    std::optional<long> m_selected;
    std::optional<long> m_pressed;
    std::optional<long> m_keyboardRow;
    bool m_inLayout = false;
};

} // namespace kit::ui
