/*
 * Checks how a delegate controller routes button taps on legacy alerts and action sheets to the
 * handlers held in the shared KWAlertHandlerSlots. The handler is chosen by the controller's
 * method style and the tapped index. The Routing fixture replaces every slot with a recorder that
 * appends its name and any field texts to `calls`, and it puts the saved slots back on teardown.
 * Each test sets a method style, builds an alert with alertFor, then calls clickedButtonAtIndex
 * directly or presses a real button. It then compares `calls` with the entries it expects.
 */
#include "alert/KWAlertHandlerSlots.h"
#include "alert/KWDelegateController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TextField.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fills every slot with a handler that records its name and the texts of the
// fields it got; restores the handlerSlots afterwards.
class Routing : public testing::Test {
protected:
    void SetUp() override
    {
        ui_test::application();
        // The copy must be taken before any slot is overwritten below, because TearDown assigns it
        // back whole.
        saved = KWAlertHandlerSlots::shared();
        auto& handlerSlots = KWAlertHandlerSlots::shared();
        handlerSlots.completion = [this] { calls.push_back("completion"); };
        handlerSlots.confirmOkay = [this] { calls.push_back("confirmOkay"); };
        handlerSlots.confirmCancel = [this] { calls.push_back("confirmCancel"); };
        handlerSlots.inputOkay = [this](kit::ui::TextField& f) { calls.push_back("inputOkay " + f.text()); };
        handlerSlots.inputCancel = [this](kit::ui::TextField& f) { calls.push_back("inputCancel " + f.text()); };
        handlerSlots.sure = [this](kit::ui::TextField& a, kit::ui::TextField& b) {
            calls.push_back("sure " + a.text() + " " + b.text());
        };
        handlerSlots.abolish = [this](kit::ui::TextField& a, kit::ui::TextField& b) {
            calls.push_back("abolish " + a.text() + " " + b.text());
        };
        handlerSlots.sheet = [this](int32_t index, const std::string& title) {
            calls.push_back("sheet " + std::to_string(index) + " " + title);
        };
    }
    void TearDown() override { KWAlertHandlerSlots::shared() = saved; }

    // A legacy alert as the presenter makes it for the method style, its
    // fields typed into.
    std::shared_ptr<kit::ui::AlertView> alertFor(long style)
    {
        // The cancel title comes first and "Okay" second, so in the table below index 0 is the
        // cancel button and index 1 is Okay.
        auto alert = kit::ui::AlertView::create("t", "m", delegate, "Cancel", {"Okay"});
        // Only styles 2 and 3 give the alert fields; style 0, style 1 and unknown styles keep the
        // default style with no fields.
        if (style == 2)
            alert->setAlertViewStyle(kit::ui::AlertViewStyle::PlainTextInput);
        if (style == 3)
            alert->setAlertViewStyle(kit::ui::AlertViewStyle::LoginAndPasswordInput);
        // The loop stops at the first missing field. Style 2 gets one field typed "f0", style 3
        // gets "f0" and "f1", and other styles get none.
        for (long i = 0; auto* field = alert->textFieldAtIndex(i); ++i)
            field->setText("f" + std::to_string(i));
        return alert;
    }

    KWAlertHandlerSlots saved;
    std::shared_ptr<KWDelegateController> delegate = std::make_shared<KWDelegateController>();
    std::vector<std::string> calls;
};

struct RouteCase {
    long style;
    long index;
    const char* expected; // "" for nothing
};

// Each style maps indexes as follows. Style 0 calls completion for every index except 1. Styles 1,
// 2 and 3 treat 1 as okay (or sure) and every other index, 5 included, as cancel (or abolish).
// Styles 7 and -1 route nothing.
const RouteCase routeCases[] = {
    {0, 0, "completion"},
    {0, 1, ""},
    {0, 2, "completion"},
    {0, -1, "completion"},
    {1, 0, "confirmCancel"},
    {1, 1, "confirmOkay"},
    {1, 2, "confirmCancel"},
    {2, 0, "inputCancel f0"},
    {2, 1, "inputOkay f0"},
    {3, 0, "abolish f0 f1"},
    {3, 1, "sure f0 f1"},
    {3, 5, "abolish f0 f1"},
    {7, 0, ""},
    {7, 1, ""},
    {7, 2, ""},
    {-1, 1, ""},
};

class RouteTable : public Routing, public testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTable, TapGoesToTheSlotOfTheStyleAndIndex)
{
    const RouteCase& c = GetParam();
    delegate->setMethodStyle(c.style);
    auto alert = alertFor(c.style);
    delegate->clickedButtonAtIndex(*alert, c.index);
    std::vector<std::string> expected;
    // An empty expected string leaves the expected list empty, so the test then demands that no
    // slot ran.
    if (*c.expected)
        expected.push_back(c.expected);
    EXPECT_EQ(calls, expected);
}

INSTANTIATE_TEST_SUITE_P(StylesAndIndexes, RouteTable, testing::ValuesIn(routeCases), [](const auto& testInfo) {
    // Test names may hold only letters, digits and underscores, so a negative value is spelled
    // out: style -1 with index 1 becomes "styleminus1_index1".
    auto n = [](long v) { return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v); };
    return "style" + n(testInfo.param.style) + "_index" + n(testInfo.param.index);
});

TEST_F(Routing, EmptySlotCallsNothing)
{
    // With the okay slot cleared, a tap that would reach it must not fall back to another slot.
    KWAlertHandlerSlots::shared().confirmOkay = nullptr;
    delegate->setMethodStyle(1);
    auto alert = alertFor(1);
    delegate->clickedButtonAtIndex(*alert, 1);
    EXPECT_TRUE(calls.empty());
}

// An alert routed by a newer alert's style may lack the fields that style
// needs; the platform would raise there, this one calls nothing.
TEST_F(Routing, AlertWithoutTheNeededFieldsCallsNothing)
{
    // The plain alert has no fields. Style 2 needs one field and style 3 needs two, so neither tap
    // below may reach a handler.
    auto plain = alertFor(0);
    delegate->setMethodStyle(2);
    delegate->clickedButtonAtIndex(*plain, 1);
    delegate->setMethodStyle(3);
    delegate->clickedButtonAtIndex(*plain, 0);
    // This alert has one field, but style 3, still set, needs two.
    auto oneField = alertFor(2);
    delegate->clickedButtonAtIndex(*oneField, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Routing, ShownLegacyAlertRoutesAPressedButton)
{
    delegate->setMethodStyle(3);
    auto alert = alertFor(3);
    alert->show();
    ASSERT_TRUE(alert->isVisible());
    // The tap goes through the real dialog's "Okay" button rather than clickedButtonAtIndex, and
    // the alert must close afterwards.
    ASSERT_TRUE(ui_test::pressButton(alert->dialog(), "Okay"));
    EXPECT_EQ(calls, std::vector<std::string> {"sure f0 f1"});
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(Routing, SheetTapsIgnoreTheMethodStyle)
{
    // The sheet's buttons are Cancel at index 0, then A and B, so index 2 is "B".
    auto sheet = kit::ui::ActionSheet::create("t", delegate, "Cancel", std::nullopt, {});
    sheet->addButtonWithTitle("A");
    sheet->addButtonWithTitle("B");
    // The same tap under three styles, one of them unknown, must give the same sheet entry each
    // time.
    for (long style : {0L, 2L, 7L}) {
        delegate->setMethodStyle(style);
        delegate->clickedButtonAtIndex(*sheet, 2);
    }
    delegate->clickedButtonAtIndex(*sheet, 0);
    EXPECT_EQ(calls, (std::vector<std::string> {"sheet 2 B", "sheet 2 B", "sheet 2 B", "sheet 0 Cancel"}));
}

TEST_F(Routing, SheetTapWithEmptySlotDoesNothing)
{
    KWAlertHandlerSlots::shared().sheet = nullptr;
    // The sheet has Cancel and "A", so index 1 is a real button. Nothing runs only because the
    // slot is empty.
    auto sheet = kit::ui::ActionSheet::create("t", delegate, "Cancel", std::nullopt, {"A"});
    delegate->clickedButtonAtIndex(*sheet, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Routing, MethodStyleStartsAtZero)
{
    // A freshly built controller, not the fixture's, so no setMethodStyle call has touched it.
    EXPECT_EQ(KWDelegateController().methodStyle(), 0);
}

} // namespace
