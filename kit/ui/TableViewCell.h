#pragma once

#include "kit/ui/Label.h"

#include <string>

class QToolButton;
class QVariantAnimation;

namespace kit::ui {

enum class TableViewCellStyle : long { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType : long {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3,
    DetailButton = 4,
};

// One row of a table view. The subtitle style has a main label with a
// smaller grey detail label beneath it. Cells are kept for reuse under their
// identifier; the table owns them once handed to it.
class TableViewCell : public View {
    Q_OBJECT
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    Label* textLabel() const { return m_textLabel; }
    // Nothing for the default style, which has no detail label.
    Label* detailTextLabel() const { return m_detailLabel; }

    TableViewCellAccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // The round information button of the detail accessories.
    QToolButton* accessoryButton() const { return m_infoButton; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animated);

    // Called before the table hands the cell out again.
    virtual void prepareForReuse() {}
    // Places the labels for their current texts.
    void layoutIfNeeded() { layoutSubviews(); }

signals:
    void accessoryButtonTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void layoutSubviews() override;

private:
    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    Label* m_textLabel;
    Label* m_detailLabel = nullptr;
    QToolButton* m_infoButton;
    TableViewCellAccessoryType m_accessory = TableViewCellAccessoryType::None;
    bool m_selected = false;
    double m_highlight = 0; // 0 to 1, the grey of a selected row
    QVariantAnimation* m_fade = nullptr;
};

} // namespace kit::ui
