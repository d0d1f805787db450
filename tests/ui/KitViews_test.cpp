/*
 * Tests the kit's views in a shown window: frames in points, subview stacking, hit testing of taps
 * through hidden or non-interactive views, alpha, buttons and focus, animated frames, the activity
 * indicator and the text view. They also cover parsing version-like strings into floats, the
 * system version setting, and the errors reported for bad interface descriptions. The Views
 * fixture takes the content view of a test window. Its tapWindowAt clicks the native window so the
 * click is routed as a real click would be. Its addView adds red subviews that may count taps
 * through a tap recognizer.
 */
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/MainInterface.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"
#include "tests/ui/UiTestSupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using kit::ui::Rect;
using kit::ui::View;

// A shown window whose content view the test fills.
class Views : public testing::Test {
protected:
    void SetUp() override
    {
        ui_test::application();
        content = screen.root->view();
        ui_test::settle();
    }

    // A press and release at a point of the window, found by hit testing as
    // a real mouse click is.
    void tapWindowAt(int x, int y)
    {
        // The click goes to the native window rather than to a widget, so Qt's own hit testing
        // picks the receiver.
        QWindow* handle = screen.window->windowHandle();
        ASSERT_NE(handle, nullptr);
        // Converts a point in the content view to window coordinates for the click.
        QPoint inWindow = content->mapTo(screen.window.get(), QPoint(x, y));
        QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow);
        ui_test::settle();
    }

    View* addView(Rect frame, bool withTap, int* taps)
    {
        auto* view = new View(frame);
        view->setBackgroundColor(kit::ui::Color::colorWithRed(1, 0, 0, 1));
        if (withTap)
            view->addGestureRecognizer(new kit::ui::TapGestureRecognizer([taps] { ++*taps; }));
        content->addSubview(view);
        return view;
    }

    ui_test::TestWindow screen;
    View* content = nullptr;
};

TEST_F(Views, FramesAreInPointsFromTheTopLeft)
{
    auto* view = new View({10.5, 20, 100, 50});
    content->addSubview(view);
    EXPECT_EQ(view->frame(), (Rect {10.5, 20, 100, 50}));
    EXPECT_EQ(view->bounds(), (Rect {0, 0, 100, 50}));
    // The widget's integer position rounds 10.5 up to 11, while frame keeps the fractional value.
    EXPECT_EQ(view->pos(), QPoint(11, 20));
    EXPECT_EQ(view->superview(), content);
}

TEST_F(Views, LaterSubviewLiesAboveAndTakesTheTap)
{
    int below = 0, above = 0;
    addView({0, 0, 200, 200}, true, &below);
    // Added later, this view lies above the first and covers 50 to 150 on each axis.
    addView({50, 50, 100, 100}, true, &above);
    tapWindowAt(100, 100);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    // (10, 10) is outside the upper view, so the lower one gets this tap.
    tapWindowAt(10, 10);
    EXPECT_EQ(below, 1);
}

TEST_F(Views, ViewWithoutUserInteractionLetsTapsThrough)
{
    int below = 0, mask = 0;
    addView({0, 0, 200, 200}, true, &below);
    View* cover = addView({0, 0, 200, 200}, true, &mask);
    auto* child = new View({0, 0, 200, 200});
    cover->addSubview(child);
    // Disabling the cover also lets taps through its enabled child.
    cover->setUserInteractionEnabled(false);
    tapWindowAt(100, 100);
    EXPECT_EQ(below, 1) << "the tap reaches the view below, through the cover and its subview";
    EXPECT_EQ(mask, 0);
    cover->setUserInteractionEnabled(true);
    tapWindowAt(100, 100);
    EXPECT_EQ(mask, 1);
}

TEST_F(Views, HiddenViewIsNotShownAndTakesNoTap)
{
    int below = 0, hidden = 0;
    addView({0, 0, 200, 200}, true, &below);
    View* cover = addView({0, 0, 200, 200}, true, &hidden);
    cover->setHidden(true);
    EXPECT_FALSE(cover->isVisible());
    tapWindowAt(100, 100);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(hidden, 0);
}

TEST_F(Views, AlphaCoversTheSubviews)
{
    View* half = addView({0, 0, 100, 100}, false, nullptr);
    half->setBackgroundColor(kit::ui::Color::whiteColor());
    content->setBackgroundColor(kit::ui::Color::blackColor());
    auto* inner = new View({25, 25, 50, 50});
    inner->setBackgroundColor(kit::ui::Color::whiteColor());
    half->addSubview(inner);
    half->setAlpha(0.5);
    EXPECT_DOUBLE_EQ(half->alpha(), 0.5);
    QImage picture = content->grab().toImage();
    // White at half strength over black, for the view and for its subview.
    EXPECT_NEAR(qGray(picture.pixel(10, 10)), 128, 3);
    EXPECT_NEAR(qGray(picture.pixel(50, 50)), 128, 3);
    // (150, 150) is outside the half view, so it shows the black content.
    EXPECT_EQ(qGray(picture.pixel(150, 150)), 0);
}

TEST_F(Views, TapOnASubviewReachesTheRecogniserOfItsSuperview)
{
    int taps = 0;
    View* half = addView({0, 0, 200, 200}, true, &taps);
    auto* label = new View({20, 20, 50, 50});
    half->addSubview(label);
    tapWindowAt(30, 30);
    EXPECT_EQ(taps, 1);
}

TEST_F(Views, ButtonInsideATappableViewKeepsItsTap)
{
    int viewTaps = 0, buttonTaps = 0;
    View* half = addView({0, 0, 300, 300}, true, &viewTaps);
    auto* button = new kit::ui::Button({0, 100, 300, 80});
    button->setTitle("拍照取文字");
    button->titleLabel()->setFont(kit::ui::Font::systemFontOfSize(30));
    button->titleLabel()->setTintColor(kit::ui::Color::whiteColor());
    button->addTarget([&] { ++buttonTaps; }, kit::ui::ControlEvent::TouchUpInside);
    half->addSubview(button);
    EXPECT_EQ(button->title(), "拍照取文字");
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 30);
    // The button spans y 100 to 180, so (150, 140) hits it and its tap does not also reach the
    // enclosing view's recognizer.
    tapWindowAt(150, 140);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(viewTaps, 0);
    // y 20 lies above the button, so the view's recognizer gets this tap.
    tapWindowAt(150, 20);
    EXPECT_EQ(viewTaps, 1);
}

// Focus shows only when it came from the keyboard: a window that gives its
// first button focus as it opens, or a click, must not leave a highlight.
TEST_F(Views, ButtonShowsOnlyKeyboardFocus)
{
    auto* button = new kit::ui::Button({0, 100, 300, 80});
    content->addSubview(button);
    // The focus tests act on the Qt push button inside the kit button.
    auto* control = button->findChild<QPushButton*>();
    ASSERT_NE(control, nullptr);
    screen.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window.get()));

    struct Step {
        Qt::FocusReason reason;
        bool shown;
    };
    // Activation and mouse focus must not show the highlight; tab and backtab focus must.
    for (const Step& step : {Step {Qt::ActiveWindowFocusReason, false}, Step {Qt::TabFocusReason, true},
                             Step {Qt::MouseFocusReason, false}, Step {Qt::BacktabFocusReason, true}}) {
        control->clearFocus();
        EXPECT_FALSE(button->showsKeyboardFocus());
        control->setFocus(step.reason);
        ASSERT_TRUE(control->hasFocus()) << step.reason;
        EXPECT_EQ(button->showsKeyboardFocus(), step.shown) << step.reason;
    }
}

TEST_F(Views, AnimationMovesTheFrameOverItsDurationThenCompletes)
{
    // The view starts above the top edge with no height, so a midway y lies strictly between -100
    // and 0.
    View* view = addView({0, -100, 200, 0}, false, nullptr);
    bool completed = false;
    bool sawMidway = false;
    View::animateWithDuration(
        1.0, [&] { view->setFrame({0, 0, 200, 100}); }, [&](bool finished) { completed = finished; });
    EXPECT_EQ(view->frame(), (Rect {0, 0, 200, 100})) << "the frame answers its end value at once";
    // geometry is the widget's real position, which still lags behind frame while the animation
    // runs.
    EXPECT_NE(view->geometry(), QRect(0, 0, 200, 100)) << "but the view is not there yet";
    EXPECT_FALSE(completed);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            int y = view->geometry().y();
            // Sampled on each poll until completion.
            sawMidway = sawMidway || (y > -100 && y < 0);
            return completed;
        },
        5000));
    EXPECT_TRUE(sawMidway) << "the view passed through the frames between";
    EXPECT_EQ(view->geometry(), QRect(0, 0, 200, 100));
}

TEST_F(Views, FrameSetOutsideAnAnimationIsImmediate)
{
    View* view = addView({0, 0, 10, 10}, false, nullptr);
    View::animateWithDuration(1.0, [&] { view->setFrame({0, 0, 300, 300}); });
    // Setting the frame outside the animation block applies at once and stops the running
    // animation.
    view->setFrame({5, 5, 20, 20});
    EXPECT_EQ(view->geometry(), QRect(5, 5, 20, 20));
    ui_test::settle(50);
    // After 50 ms the view has not moved, so the animation did not resume.
    EXPECT_EQ(view->geometry(), QRect(5, 5, 20, 20)) << "the older animation stopped";
}

TEST_F(Views, ActivityIndicatorShowsOnlyWhileSpinning)
{
    auto* spinner = new kit::ui::ActivityIndicatorView({0, 0, 100, 100});
    content->addSubview(spinner);
    EXPECT_FALSE(spinner->isAnimating());
    // The indicator starts hidden and not animating.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isVisible());
    QImage first = spinner->grab().toImage();
    // The picture must change within 3 seconds, showing it turns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->grab().toImage() != first; }, 3000)) << "it turns";
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isVisible());
}

TEST_F(Views, TextViewScrollsSelectsAndEdits)
{
    auto* text = new kit::ui::TextView({0, 0, 200, 100});
    text->setFont(kit::ui::Font::systemFontOfSize(15));
    std::string lines;
    // Forty lines, each followed by a blank line, overflow the 100-point height, so the scroll bar
    // gets a positive maximum.
    for (int i = 0; i < 40; ++i)
        lines += "第" + std::to_string(i) + "行 \n\n";
    text->setText(lines);
    content->addSubview(text);
    ui_test::settle();
    EXPECT_EQ(text->text(), lines);
    EXPECT_TRUE(text->isEditable());
    EXPECT_GT(text->textEdit()->verticalScrollBar()->maximum(), 0);
    text->textEdit()->selectAll();
    EXPECT_TRUE(text->textEdit()->textCursor().hasSelection());
    text->textEdit()->moveCursor(QTextCursor::Start);
    // Typing at the start puts "x" before all the text.
    QTest::keyClicks(text->textEdit(), "x");
    EXPECT_EQ(text->text(), "x" + lines);
}

struct FloatCase {
    const char* text;
    float value;
};

class FloatValue : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatValue, ReadsTheLeadingNumber)
{
    EXPECT_FLOAT_EQ(kit::ui::floatValue(GetParam().text), GetParam().value) << GetParam().text;
}

// Each case reads the leading number: "7.1.2" gives 7.1, leading spaces and a sign are accepted,
// and trailing text is ignored. An empty string, text with no leading number, "inf" and "1e-999"
// all give 0.
INSTANTIATE_TEST_SUITE_P(Texts, FloatValue,
                         testing::Values(FloatCase {"8.0", 8.0f}, FloatCase {"7.1.2", 7.1f}, FloatCase {"10.1.1", 10.1f},
                                         FloatCase {"17.0", 17.0f}, FloatCase {"  8", 8.0f}, FloatCase {"+9.5x", 9.5f},
                                         FloatCase {"-3", -3.0f}, FloatCase {".5", 0.5f}, FloatCase {"1e1", 10.0f},
                                         FloatCase {"", 0.0f}, FloatCase {"abc", 0.0f}, FloatCase {"inf", 0.0f},
                                         FloatCase {"v8.0", 0.0f}, FloatCase {"1e-999", 0.0f}));

TEST(Device, SystemVersionComesFromTheSettings)
{
    {
        // The scoped value is reported while it lives; afterwards default settings give "17.0".
        ui_test::ScopedSystemVersion version("7.1.2");
        EXPECT_EQ(kit::ui::Device::currentDevice().systemVersion(), "7.1.2");
    }
    EXPECT_EQ(kit::Settings {}.systemVersion, "17.0");
}

struct InterfaceCase {
    const char* name;
    const char* json;
    const char* fragment; // of the error
};

// Each error names what failed; a bad child is named by its position, for example
// "viewControllers[0]".
const InterfaceCase interfaceCases[] = {
    {"not_json", "{", "not a JSON object"},
    {"no_root", R"({"window":{}})", "rootViewController"},
    {"unknown_class", R"({"rootViewController":{"class":"Nope"}})", "\"Nope\""},
    {"no_class", R"({"rootViewController":{"title":"x"}})", "names no class"},
    {"children_of_a_plain_screen", R"({"rootViewController":{"class":"ViewController","viewControllers":[]}})",
     "holds no view controllers"},
    {"bad_child", R"({"rootViewController":{"class":"TabBarController","viewControllers":[{"class":"Gone"}]}})",
     "viewControllers[0]"},
};

class MainInterfaceErrors : public testing::TestWithParam<InterfaceCase> {};

TEST_P(MainInterfaceErrors, AreNamed)
{
    ui_test::application();
    auto loaded = kit::ui::MainInterface::loadFromText(GetParam().json);
    ASSERT_TRUE(std::holds_alternative<kit::Error>(loaded));
    EXPECT_NE(std::get<kit::Error>(loaded).description.find(GetParam().fragment), std::string::npos)
        << std::get<kit::Error>(loaded).description;
}

INSTANTIATE_TEST_SUITE_P(Descriptions, MainInterfaceErrors, testing::ValuesIn(interfaceCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
