/*
 * Builds and runs a modal dialog as a view controller. A dimmed Overlay covers the window and
 * carries a rounded card with an optional header (title, message, text fields) and a button area;
 * action sheets also get a second card for the cancel action. loadView makes the widgets,
 * rebuildButtons remakes every button from m_actions after each added action, and layoutCards
 * places the cards from the overlay's size. Keys, outside taps and button clicks all end in tap,
 * which answers once, removes the presentation and runs the handler. Overlay reads the
 * controller's private members as a friend.
 */
#include "kit/ui/AlertController.h"

#include "kit/ui/Font.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit::ui {
namespace {

constexpr int alertWidth = 270;
constexpr int alertButtonHeight = 44;
constexpr int sheetButtonHeight = 57;
constexpr int sheetMaxWidth = 420;
constexpr int sheetMargin = 8;

// A rounded, nearly opaque white card.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Only the rounded path is filled, so the corners outside it show the dimmed overlay.
        path.addRoundedRect(QRectF(rect()), 13, 13);
        painter.fillPath(path, QColor(248, 248, 248, 250));
    }
};

// Returns a parentless 1-pixel separator that the layout it is added to takes over;
// WA_StyledBackground lets a plain QWidget paint its stylesheet background.
QWidget* hairline(Qt::Orientation orientation)
{
    auto* line = new QWidget;
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #D1D1D6;"));
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// The color string is put into the stylesheet as given, so it must be a CSS colour name or hex
// value.
QLabel* textLabel(const std::string& text, const Font& font, const char* color)
{
    auto* label = new QLabel(QString::fromStdString(text));
    label->setFont(font.toQFont());
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(color)));
    return label;
}

} // namespace

// The dimmed layer over the window that carries the cards and takes the keys.
class AlertController::Overlay : public View {
public:
    explicit Overlay(AlertController& controller, Rect frame)
        : View(frame)
        , m_controller(controller)
    {
        setObjectName(QStringLiteral("AlertController"));
        setBackgroundColor(Color::colorWithRed(0, 0, 0, 0.4));
        // StrongFocus lets the overlay hold focus itself, so Enter and Escape still arrive when no
        // field or button has it.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Every relayout of the overlay, such as a window resize, places the cards again.
    void layoutSubviews() override { m_controller.layoutCards(); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter and Escape are consumed here and not passed on; Down and Up move focus among the
        // buttons and fields.
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            m_controller.keyPressed(event->key());
            return;
        case Qt::Key_Down:
            focusNextChild();
            return;
        case Qt::Key_Up:
            focusPreviousChild();
            return;
        default:
            View::keyPressEvent(event);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept(); // nothing below the dialog takes presses
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A tap beside an action sheet is its cancel action, where it has one.
        if (m_controller.m_style == AlertControllerStyle::ActionSheet) {
            QPoint at = event->position().toPoint();
            // A release on the cancel card counts only while that card is shown, since a hidden
            // card keeps its old geometry.
            bool onCard = m_controller.m_card->geometry().contains(at)
                || (m_controller.m_cancelCard && m_controller.m_cancelCard->isVisible()
                    && m_controller.m_cancelCard->geometry().contains(at));
            // Only the first cancel action is tapped; a sheet without one ignores the outside tap,
            // and alerts ignore all outside taps.
            if (!onCard)
                for (auto& action : m_controller.m_actions)
                    if (action->style() == AlertActionStyle::Cancel) {
                        m_controller.tap(action);
                        return;
                    }
        }
        event->accept();
    }

private:
    AlertController& m_controller;
};

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::optional<std::string> title,
                                                                           std::optional<std::string> message,
                                                                           AlertControllerStyle preferredStyle)
{
    // tap calls shared_from_this, so the controller must be owned by a shared pointer, as made
    // here.
    auto alert = std::make_shared<AlertController>(std::move(title), std::move(message), preferredStyle);
    alert->view(); // the card exists from the start, so fields can be added to it
    return alert;
}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle preferredStyle)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_style(preferredStyle)
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    // The view controller's title mirrors the alert title when one is given.
    if (m_title)
        setTitle(*m_title);
}

void AlertController::loadView()
{
    // The overlay is the controller's view, and every card is its child.
    m_overlay = new Overlay(*this, initialViewFrame());
    setView(m_overlay);
    const bool sheet = m_style == AlertControllerStyle::ActionSheet;

    m_card = new Card(m_overlay);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, sheet ? 14 : 19, 16, sheet ? 14 : 18);
    headerLayout->setSpacing(sheet ? 6 : 4);
    bool hasHeader = false;
    // An empty title or message adds no label; the header shows only when a label is there, or
    // later when a text field forces it visible.
    if (m_title && !m_title->empty()) {
        headerLayout->addWidget(sheet ? textLabel(*m_title, Font::boldSystemFontOfSize(13), "#8F8F8F")
                                      : textLabel(*m_title, Font::boldSystemFontOfSize(17), "black"));
        hasHeader = true;
    }
    if (m_message && !m_message->empty()) {
        headerLayout->addWidget(textLabel(*m_message, Font::systemFontOfSize(13), sheet ? "#8F8F8F" : "black"));
        hasHeader = true;
    }
    // Fields go in a nested layout inside the header, so addTextFieldWithConfigurationHandler can
    // append to it after loading.
    m_fieldsLayout = new QVBoxLayout;
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_fieldsLayout->setSpacing(6);
    headerLayout->addLayout(m_fieldsLayout);
    header->setVisible(hasHeader);
    // rebuildButtons, layoutCards and addTextFieldWithConfigurationHandler find the header by this
    // name.
    header->setObjectName(QStringLiteral("header"));
    cardLayout->addWidget(header);

    m_buttonArea = new QWidget;
    cardLayout->addWidget(m_buttonArea);
    // Only sheets get the separate cancel card; for alerts m_cancelCard stays null and the cancel
    // button sits in the main card.
    if (sheet)
        m_cancelCard = new Card(m_overlay);
    rebuildButtons();
}

void AlertController::addAction(std::shared_ptr<AlertAction> action)
{
    // A null action is dropped; before the view loads only the list grows, and loadView builds the
    // buttons.
    if (!action)
        return;
    m_actions.push_back(std::move(action));
    if (isViewLoaded())
        rebuildButtons();
}

void AlertController::addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configuration)
{
    // Loads the view if needed, so m_card and m_fieldsLayout exist before the field is added.
    view();
    // 238 wide: the 270-point alert width less the 16-point header margins on each side.
    auto* field = new TextField({0, 0, alertWidth - 32.0, 30});
    field->lineEdit()->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #C7C7CC; background: white; padding: 2px 6px; color: black; }"));
    field->lineEdit()->setFont(Font::systemFontOfSize(13).toQFont());
    field->setFixedHeight(30);
    m_fieldsLayout->setContentsMargins(0, 10, 0, 0);
    m_fieldsLayout->addWidget(field);
    field->show();
    // Without a title or message the header would stay hidden and hide the field with it.
    m_card->findChild<QWidget*>(QStringLiteral("header"))->setVisible(true);
    m_fields.push_back(field);
    if (configuration)
        configuration(*field);
    layoutCards();
}

std::vector<TextField*> AlertController::textFields() const
{
    return m_fields;
}

QPushButton* AlertController::buttonForAction(size_t index) const
{
    // Null for any index past the buttons built so far.
    return index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void AlertController::rebuildButtons()
{
    const bool sheet = m_style == AlertControllerStyle::ActionSheet;
    // Buttons go first, then the remaining direct children (the hairlines) of both areas; the old
    // layouts are deleted so that new ones can be set on the same widgets.
    for (QPushButton* button : m_buttons)
        delete button;
    // m_buttons stays parallel to m_actions, so an index names the same action in both.
    m_buttons.assign(m_actions.size(), nullptr);
    delete m_buttonArea->layout();
    qDeleteAll(m_buttonArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    if (m_cancelCard) {
        delete m_cancelCard->layout();
        qDeleteAll(m_cancelCard->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    }

    auto makeButton = [&](size_t index) {
        const AlertAction& action = *m_actions[index];
        auto* button = new QPushButton(QString::fromStdString(action.title().value_or(std::string())));
        bool bold = action.style() == AlertActionStyle::Cancel;
        button->setFont((bold ? Font::boldSystemFontOfSize(sheet ? 20 : 17)
                              : Font::systemFontOfSize(sheet ? 20 : 17)).toQFont());
        const char* color = action.style() == AlertActionStyle::Destructive ? "#FF3B30" : "#007AFF";
        button->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; background: transparent; color: %1; padding: 0 8px; }"
            "QPushButton:pressed { background: rgba(0, 0, 0, 18); }"
            "QPushButton:focus { background: rgba(0, 122, 255, 14); }").arg(QLatin1String(color)));
        button->setFixedHeight(sheet ? sheetButtonHeight : alertButtonHeight);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("actionIndex", int(index));
        // The click holds the action weakly, and the connection ends with the overlay, so neither
        // keeps the other alive.
        std::weak_ptr<AlertAction> weakAction = m_actions[index];
        QObject::connect(button, &QPushButton::clicked, m_overlay, [this, weakAction] {
            if (auto tapped = weakAction.lock())
                tap(tapped);
        });
        m_buttons[index] = button;
        return button;
    };

    std::vector<size_t> order;
    std::optional<size_t> cancel;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        // Only the first cancel-style action is set apart: actions [OK, Cancel, Delete] give
        // cancel 1 and order [0, 2], while a later cancel action stays in order.
        if (m_actions[i]->style() == AlertActionStyle::Cancel && !cancel)
            cancel = i;
        else
            order.push_back(i);
    }
    // isVisibleTo(m_card) reads the header's own flag, which holds even before the dialog is on
    // screen.
    const bool hasHeader = m_card->findChild<QWidget*>(QStringLiteral("header"))->isVisibleTo(m_card);

    // With a cancel, order becomes [cancel, other]; with none, both keep their given order, and
    // two cancel actions become [0, 1].
    if (!sheet && m_actions.size() == 2) {
        // Two actions share a row, the cancel action on the left.
        auto* column = new QVBoxLayout(m_buttonArea);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(hairline(Qt::Horizontal));
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        if (cancel)
            order.insert(order.begin(), *cancel);
        row->addWidget(makeButton(order[0]), 1);
        row->addWidget(hairline(Qt::Vertical));
        row->addWidget(makeButton(order[1]), 1);
        column->addLayout(row);
    } else {
        auto* column = new QVBoxLayout(m_buttonArea);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        bool first = true;
        for (size_t index : order) {
            // Every button gets a separator above it except the first one of a sheet without a
            // header, where a line would sit on the card's top edge.
            if (!first || hasHeader || !sheet)
                column->addWidget(hairline(Qt::Horizontal));
            column->addWidget(makeButton(index));
            first = false;
        }
        // In an alert the cancel button comes last in the column; in a sheet it stands alone on
        // the cancel card.
        if (cancel && !sheet) {
            column->addWidget(hairline(Qt::Horizontal));
            column->addWidget(makeButton(*cancel));
        }
        if (cancel && sheet) {
            auto* cancelLayout = new QVBoxLayout(m_cancelCard);
            cancelLayout->setContentsMargins(0, 0, 0, 0);
            cancelLayout->addWidget(makeButton(*cancel));
        }
    }
    if (m_cancelCard)
        m_cancelCard->setVisible(cancel.has_value());
    // With no actions the button area hides, and layoutCards may then hide a sheet card that has
    // no header either.
    m_buttonArea->setVisible(!m_actions.empty());
    layoutCards();
}

void AlertController::layoutCards()
{
    // Layout can run before loadView has made the cards.
    if (!m_overlay || !m_card)
        return;
    // Fields and buttons may have come since the last layout.
    m_card->layout()->invalidate();
    m_card->layout()->activate();
    // Word-wrapped labels give the layout a height-for-width, so the height is measured at the
    // card's real width.
    auto heightFor = [this](int width) {
        QLayout* layout = m_card->layout();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    };
    const int w = m_overlay->width();
    const int h = m_overlay->height();
    if (m_style == AlertControllerStyle::Alert) {
        // A 390x844 overlay with content 200 high gives a 270-wide card at (60, 322).
        int cardWidth = qMin(alertWidth, w - 32);
        int cardHeight = qMin(heightFor(cardWidth), h - 32);
        m_card->setGeometry((w - cardWidth) / 2, (h - cardHeight) / 2, cardWidth, cardHeight);
        return;
    }
    // A 390x844 overlay gives width 374 at left 8; the cancel card spans y 779 to 836, and the
    // main card's bottom rises to 771.
    int cardWidth = qMin(sheetMaxWidth, w - 2 * sheetMargin);
    int left = (w - cardWidth) / 2;
    int bottom = h - sheetMargin;
    if (m_cancelCard && m_cancelCard->isVisibleTo(m_overlay)) {
        m_cancelCard->setGeometry(left, bottom - sheetButtonHeight, cardWidth, sheetButtonHeight);
        bottom -= sheetButtonHeight + sheetMargin;
    }
    // The card is capped to fit below an 8-point top margin; content beyond that is cut off, not
    // scrolled.
    int cardHeight = qMin(heightFor(cardWidth), bottom - sheetMargin);
    m_card->setGeometry(left, bottom - cardHeight, cardWidth, cardHeight);
    // A card with neither buttons nor a shown header, or with no height, is hidden rather than
    // drawn empty.
    m_card->setVisible(cardHeight > 0 && (m_buttonArea->isVisibleTo(m_card) || m_card->findChild<QWidget*>(QStringLiteral("header"))->isVisibleTo(m_card)));
}

void AlertController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Lays the cards out again once the dialog is shown, in case the overlay's size changed after
    // loading.
    layoutCards();
    // Keys go to the dialog: to its first field, else to the first button of
    // a sheet, else to the dialog itself (Enter and Escape work there).
    if (!m_fields.empty())
        m_fields.front()->becomeFirstResponder();
    else if (m_style == AlertControllerStyle::ActionSheet && !m_buttons.empty() && m_buttons.front())
        m_buttons.front()->setFocus(Qt::OtherFocusReason);
    else
        m_overlay->setFocus(Qt::OtherFocusReason);
}

void AlertController::keyPressed(int key)
{
    // Escape and Enter pick an action by separate rules; when no action is found, the key does
    // nothing.
    auto action = key == Qt::Key_Escape ? actionForEscape() : actionForEnter();
    if (action)
        tap(action);
}

std::shared_ptr<AlertAction> AlertController::actionForEnter() const
{
    // A preferred action wins even over a focused button.
    if (m_preferred)
        return m_preferred;
    // The focused button's index in m_buttons names its action in m_actions.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] && m_buttons[i]->hasFocus())
            return m_actions[i];
    // Finds the single non-cancel action: [Cancel, OK] gives OK, while [OK, Delete] gives nothing.
    std::shared_ptr<AlertAction> only;
    for (const auto& action : m_actions) {
        if (action->style() == AlertActionStyle::Cancel)
            continue;
        if (only)
            return nullptr; // several: the user picks one
        only = action;
    }
    return only;
}

std::shared_ptr<AlertAction> AlertController::actionForEscape() const
{
    // Returns the first cancel action, else a lone action of any style; several actions with no
    // cancel give nothing.
    for (const auto& action : m_actions)
        if (action->style() == AlertActionStyle::Cancel)
            return action;
    return m_actions.size() == 1 ? m_actions.front() : nullptr;
}

void AlertController::tap(const std::shared_ptr<AlertAction>& action)
{
    // Taps, keys and outside presses after the first answer are ignored, even while the dialog is
    // still going away.
    if (m_answered)
        return;
    m_answered = true;
    // Keep the dialog (and with it its fields) alive while the handler runs.
    auto self = shared_from_this();
    // The completion captures the controller, the action and a copy of the handler, and runs the
    // handler once removeFromPresentation calls it.
    auto handler = action->handler();
    removeFromPresentation(false, [self, action, handler] {
        if (handler)
            handler(*action);
    });
}

} // namespace kit::ui
