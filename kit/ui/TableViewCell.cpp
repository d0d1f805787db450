/*
 * Builds and draws one table row. The constructor creates the main label, a detail label for every
 * style but Default, and a hidden round information button whose click is re-emitted as
 * accessoryButtonTapped. setAccessoryType shows that button only for the two detail accessories
 * and lays the cell out again. layoutSubviews places the labels beside the accessory column, and
 * paintEvent draws the selection grey, the chevron or checkmark and the bottom separator over the
 * view's background. setSelected drives that grey through m_highlight, either at once or through a
 * reusable fade.
 */
#include "kit/ui/TableViewCell.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>

namespace kit::ui {
namespace {

// Left margin of the labels and the separator, and also the gap kept on the right when there is no
// accessory.
constexpr int sideInset = 15;
// Width of the accessory column at the right edge, which the info button fills.
constexpr int accessoryWidth = 44;

// The round "i" of the detail button, in the system blue.
QIcon infoIcon()
{
    // Drawn at 44 by 44 and shown at the 22-point icon size the constructor sets on the button.
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor blue(0, 122, 255);
    painter.setPen(QPen(blue, 2.5));
    painter.drawEllipse(QRectF(3, 3, 38, 38));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawEllipse(QRectF(19.5, 10, 5, 5));
    painter.drawRoundedRect(QRectF(20, 18, 4, 16), 1.5, 1.5);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_textLabel(new Label)
    , m_infoButton(new QToolButton(this))
{
    setBackgroundColor(Color::whiteColor());
    addSubview(m_textLabel);
    m_textLabel->setUserInteractionEnabled(false);
    // Value1 and Value2 get the same right-aligned grey detail at full size; only Subtitle stacks
    // a smaller detail under the text.
    if (style != TableViewCellStyle::Default) {
        m_detailLabel = new Label;
        m_detailLabel->setUserInteractionEnabled(false);
        addSubview(m_detailLabel);
        if (style == TableViewCellStyle::Subtitle) {
            m_textLabel->setFont(Font::systemFontOfSize(17));
            m_detailLabel->setFont(Font::systemFontOfSize(12));
            m_detailLabel->setTextColor(Color::colorWithRed(0.45, 0.45, 0.47, 1));
        } else {
            m_detailLabel->setFont(Font::systemFontOfSize(17));
            m_detailLabel->setTextColor(Color::systemGrayColor());
            m_detailLabel->setTextAlignment(TextAlignment::Right);
        }
    }
    m_infoButton->setIcon(infoIcon());
    m_infoButton->setIconSize(QSize(22, 22));
    m_infoButton->setAutoRaise(true);
    m_infoButton->setCursor(Qt::PointingHandCursor);
    m_infoButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_infoButton->setAccessibleName(QStringLiteral("More Info"));
    // Stays hidden until setAccessoryType picks one of the detail accessories.
    m_infoButton->hide();
    connect(m_infoButton, &QToolButton::clicked, this, &TableViewCell::accessoryButtonTapped);
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessory = type;
    m_infoButton->setVisible(type == TableViewCellAccessoryType::DetailButton
                             || type == TableViewCellAccessoryType::DetailDisclosureButton);
    layoutSubviews();
    update();
}

void TableViewCell::setSelected(bool selected, bool animated)
{
    m_selected = selected;
    double target = selected ? 1.0 : 0.0;
    // A running fade is stopped first, so it cannot overwrite an immediate change with a later
    // step, and a new fade starts from the grey shown now.
    if (m_fade)
        m_fade->stop();
    if (!animated) {
        m_highlight = target;
        update();
        return;
    }
    // The animation is made once and reused; each step stores its value in m_highlight and
    // repaints.
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_highlight = value.toDouble();
            update();
        });
    }
    m_fade->setStartValue(m_highlight);
    m_fade->setEndValue(target);
    m_fade->setDuration(300);
    m_fade->start();
}

void TableViewCell::layoutSubviews()
{
    const double w = width();
    const double h = height();
    double right = w - sideInset;
    if (m_accessory != TableViewCellAccessoryType::None) {
        // The button takes the whole column for any accessory, though it is visible only for the
        // detail ones; the chevron and checkmark are painted into the same space.
        m_infoButton->setGeometry(int(w - accessoryWidth), 0, accessoryWidth, int(h));
        right = w - accessoryWidth;
    }
    // For a 320-point cell with no accessory, right is 305 and the labels get 305 - 15 - 4 = 286;
    // with an accessory, right is 276 and they get 257. The result is clamped at zero for very
    // narrow cells.
    const double textWidth = qMax(0.0, right - sideInset - 4);
    if (m_style == TableViewCellStyle::Subtitle && m_detailLabel->text().empty()) {
        // Without a detail the main text sits in the middle.
        m_textLabel->setFrame({double(sideInset), 0, textWidth, h});
        m_detailLabel->setFrame({double(sideInset), h, textWidth, 0});
    } else if (m_style == TableViewCellStyle::Subtitle) {
        // With a detail, the two lines are centred as a pair: in a 44-point row the text spans 1
        // to 24 and the detail spans 24 to 41.
        m_textLabel->setFrame({double(sideInset), h / 2 - 21, textWidth, 23});
        m_detailLabel->setFrame({double(sideInset), h / 2 + 2, textWidth, 17});
    } else if (m_detailLabel) {
        // Value1 and Value2 split the width evenly, with the text on the left and the detail on
        // the right.
        m_textLabel->setFrame({double(sideInset), 0, textWidth / 2, h});
        m_detailLabel->setFrame({sideInset + textWidth / 2, 0, textWidth / 2, h});
    } else {
        m_textLabel->setFrame({double(sideInset), 0, textWidth, h});
    }
}

void TableViewCell::paintEvent(QPaintEvent* event)
{
    View::paintEvent(event);
    QPainter painter(this);
    if (m_highlight > 0)
        painter.fillRect(rect(), QColor(217, 217, 217, int(255 * m_highlight)));
    painter.setRenderHint(QPainter::Antialiasing);
    QColor grey(199, 199, 204);
    if (m_accessory == TableViewCellAccessoryType::DisclosureIndicator
        || m_accessory == TableViewCellAccessoryType::DetailDisclosureButton) {
        QPen pen(grey, 2);
        painter.setPen(pen);
        // For the detail-disclosure accessory the chevron sits nearer the edge, to the right of
        // the info button's icon.
        double x = width() - (m_accessory == TableViewCellAccessoryType::DisclosureIndicator ? 20 : 8);
        double y = height() / 2.0;
        painter.drawPolyline(QPolygonF({QPointF(x - 4, y - 6), QPointF(x + 2, y), QPointF(x - 4, y + 6)}));
    }
    if (m_accessory == TableViewCellAccessoryType::Checkmark) {
        painter.setPen(QPen(QColor(0, 122, 255), 2));
        double x = width() - 28;
        double y = height() / 2.0;
        painter.drawPolyline(QPolygonF({QPointF(x, y), QPointF(x + 5, y + 5), QPointF(x + 14, y - 6)}));
    }
    // The separator, inset on the left as on the phone.
    painter.fillRect(QRectF(sideInset, height() - 0.5, width() - sideInset, 0.5), grey);
}

} // namespace kit::ui
