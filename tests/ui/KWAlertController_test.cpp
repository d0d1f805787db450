/*
 * Drives KWAlertController through every dialog it can show, on the current path (any system
 * version other than "7.1.2") and the legacy path (exactly "7.1.2"), by typing into fields,
 * pressing real buttons and keys, and checking which handler runs. PresenterTest gives each test a
 * shown window whose root the presenter presents from. Its show() installs handlers that log into
 * calls, and shownDialog() and fieldsOf() find the one dialog and its visible fields. A
 * ScopedSystemVersion must be in place before each presenter call, because that call picks the
 * path. Further suites cover the shared handler slots, style checks, keyboard defaults,
 * ownViewController, the shared instance and the delegate controller.
 */
#include "alert/KWAlertController.h"
#include "alert/KWDelegateController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TextField.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using ui_test::settle;

// The exact log line expected when a style does not fit the call; WrongStyles compares captured
// lines to it verbatim, so any change to the wording must be made here too.
const char* const wrongStyle = "The parameter of KWAlertStyle is not correct!";

// The five dialog shapes show() can put up; kindName turns each into the lowercase token used in
// generated test names.
enum class Kind { Plain, Confirm, Input, TwoField, Sheet };

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Plain: return "plain";
    case Kind::Confirm: return "confirm";
    case Kind::Input: return "input";
    case Kind::TwoField: return "twofield";
    case Kind::Sheet: return "sheet";
    }
    // Reached only for a value outside the enumerators, which gives an empty fragment in a test
    // name.
    return "";
}

bool isModern(const std::string& version)
{
    // The tests expect only this exact string to take the legacy path, so "8.0" and "10.1.1" both
    // count as modern, and a version such as "7.1" would too.
    return version != "7.1.2";
}

// A fresh presenter that presents from a shown window's root, with a log of
// what its handlers received.
class PresenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The application object is needed for widgets and event processing. Setting the root here
        // makes every dialog in a test present over this fixture's window rather than the
        // application delegate's.
        ui_test::application();
        presenter->setOwnViewController(screen.root);
    }
    // Closes whatever a failed assertion left open, so the next test starts with no dialog on
    // screen.
    void TearDown() override { ui_test::closeAllDialogs(screen.root.get()); }

    // Shows the dialog of the kind with handlers that write into `calls`.
    void show(Kind kind)
    {
        // Handlers capture the vector by reference. They stay valid because the fixture outlives
        // every dialog it opens, since TearDown closes them.
        auto& log = calls;
        switch (kind) {
        case Kind::Plain:
            presenter->alertShowWithTitle("Plain", "message", "OK", [&log] { log.push_back("completion"); });
            break;
        case Kind::Confirm:
            presenter->alertShowWithTitle(
                "Confirm", "message", "Cancel", "Okay", [&log] { log.push_back("okay"); },
                [&log] { log.push_back("cancel"); });
            break;
        case Kind::Input:
            // The field text is read when the handler runs, so the log records what was typed
            // before the press, e.g. "inputOkay:typed".
            presenter->alertShowWithTitle(
                "Input", "message", "Cancel", "Okay", KWAlertStylePlainText, "name",
                [&log](kit::ui::TextField& f) { log.push_back("inputOkay:" + f.text()); },
                [&log](kit::ui::TextField& f) { log.push_back("inputCancel:" + f.text()); });
            break;
        case Kind::TwoField:
            // Both fields go to each handler, and the log joins them with '|', so typing "login"
            // and "secret" and pressing Okay logs "sure:login|secret".
            presenter->alertShowWithTitle(
                "Login", "message", "Cancel", "Okay", KWAlertStyleLoginAndPassword, "user", "password",
                [&log](kit::ui::TextField& a, kit::ui::TextField& b) { log.push_back("sure:" + a.text() + "|" + b.text()); },
                [&log](kit::ui::TextField& a, kit::ui::TextField& b) {
                    log.push_back("abolish:" + a.text() + "|" + b.text());
                });
            break;
        case Kind::Sheet:
            // The sheet handler gets the pressed index and its title; with cancel titled "Cancel",
            // the press table expects Cancel at 0 and A, B at 1 and 2 on both paths.
            presenter->actionViewWithTitle("Sheet", "Cancel", {"A", "B"}, [&log](int32_t index, const std::string& title) {
                log.push_back("sheet:" + std::to_string(index) + ":" + title);
            });
            break;
        }
    }

    // The one dialog on screen: a current alert over the root, or a legacy window.
    QWidget* shownDialog(bool modern, Kind kind)
    {
        // On the current path no legacy window may exist; the dialog is the alert presented on the
        // root, or null if there is none.
        if (modern) {
            EXPECT_TRUE(ui_test::legacyDialogs("AlertView").empty());
            EXPECT_TRUE(ui_test::legacyDialogs("ActionSheet").empty());
            auto* alert = ui_test::presentedAlert(*screen.root);
            return alert ? alert->view() : nullptr;
        }
        // On the legacy path the root presents nothing; the single legacy window is looked up by
        // class, with sheets kept apart from alerts.
        EXPECT_EQ(screen.root->presentedViewController(), nullptr);
        return ui_test::onlyLegacyDialog(kind == Kind::Sheet ? "ActionSheet" : "AlertView");
    }

    // Keeps only fields visible within the dialog, in findChildren order, so the count matches the
    // fields a user could type into and index 0 is the first one.
    static std::vector<kit::ui::TextField*> fieldsOf(QWidget* dialog)
    {
        std::vector<kit::ui::TextField*> fields;
        for (auto* field : dialog->findChildren<kit::ui::TextField*>())
            if (field->isVisibleTo(dialog))
                fields.push_back(field);
        return fields;
    }

    ui_test::TestWindow screen;
    // A fresh presenter per test, so a root set in one test's SetUp never carries into another.
    std::shared_ptr<KWAlertController> presenter = std::make_shared<KWAlertController>();
    std::vector<std::string> calls;
};

// One row of the press table: the dialog shape, the system version to run under, the button title
// to press, and the single log entry that press must produce.
struct PressCase {
    Kind kind;
    std::string version;
    std::string press;
    std::string expected;
};

std::vector<PressCase> pressCases()
{
    // Each (kind, button, log) triple runs under all three versions, giving 10 × 3 = 30 cases;
    // "10.1.1" checks that a version not starting with 8 is still treated as modern.
    const std::vector<std::tuple<Kind, std::string, std::string>> presses = {
        {Kind::Plain, "OK", "completion"},
        {Kind::Confirm, "Cancel", "cancel"},
        {Kind::Confirm, "Okay", "okay"},
        {Kind::Input, "Cancel", "inputCancel:typed"},
        {Kind::Input, "Okay", "inputOkay:typed"},
        {Kind::TwoField, "Cancel", "abolish:login|secret"},
        {Kind::TwoField, "Okay", "sure:login|secret"},
        {Kind::Sheet, "Cancel", "sheet:0:Cancel"},
        {Kind::Sheet, "A", "sheet:1:A"},
        {Kind::Sheet, "B", "sheet:2:B"},
    };
    std::vector<PressCase> cases;
    for (const char* version : {"8.0", "7.1.2", "10.1.1"})
        for (const auto& [kind, press, expected] : presses)
            cases.push_back({kind, version, press, expected});
    return cases;
}

class PressTable : public PresenterTest, public testing::WithParamInterface<PressCase> {};

// Every dialog kind on both paths: the user types into the fields, presses a
// real button, and exactly one handler hears of it, with the fields typed in.
TEST_P(PressTable, ReachesItsHandler)
{
    const PressCase& c = GetParam();
    // Must be in place before show(), since the presenter chooses its path at the moment it is
    // called.
    ui_test::ScopedSystemVersion version(c.version);
    show(c.kind);
    QWidget* dialog = shownDialog(isModern(c.version), c.kind);
    ASSERT_NE(dialog, nullptr);
    auto fields = fieldsOf(dialog);
    // Input gets one word, TwoField two, the others none; the size check below fails the case if a
    // path shows more or fewer fields than that.
    const std::vector<std::string> typed = c.kind == Kind::TwoField ? std::vector<std::string> {"login", "secret"}
        : c.kind == Kind::Input                                      ? std::vector<std::string> {"typed"}
                                                                     : std::vector<std::string> {};
    ASSERT_EQ(fields.size(), typed.size());
    for (size_t i = 0; i < typed.size(); ++i)
        QTest::keyClicks(fields[i]->lineEdit(), QString::fromStdString(typed[i]));

    // A false return stops the case here, so a missing button is reported directly rather than as
    // an empty log.
    ASSERT_TRUE(ui_test::pressButton(dialog, c.press));
    // Lets queued events run, so a handler dispatched after the press has fired and the dialog has
    // gone before the checks.
    settle();
    // Comparing against a one-element vector checks both that the right handler ran and that no
    // other one did.
    EXPECT_EQ(calls, std::vector<std::string> {c.expected});
    EXPECT_EQ(shownDialog(isModern(c.version), c.kind), nullptr) << "the dialog closes after the tap";
}

INSTANTIATE_TEST_SUITE_P(DialogsPathsButtons, PressTable, testing::ValuesIn(pressCases()), [](const auto& testInfo) {
    // Names read kind, button and version, e.g. confirm_Okay_7_1_2; dots are replaced because
    // GoogleTest names allow only letters, digits and underscores.
    std::string name = std::string(kindName(testInfo.param.kind)) + "_" + testInfo.param.press + "_" + testInfo.param.version;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

// Both paths number the buttons alike: cancel first, the others after it.
TEST_F(PresenterTest, ButtonOrderOfEachKindOnBothPaths)
{
    // Each row lists the button titles in order for the current and legacy dialog of one kind.
    struct Expected {
        Kind kind;
        std::vector<std::string> modern;
        std::vector<std::string> legacy;
    };
    const Expected table[] = {
        {Kind::Plain, {"OK"}, {"OK"}},
        {Kind::Confirm, {"Cancel", "Okay"}, {"Cancel", "Okay"}},
        {Kind::TwoField, {"Cancel", "Okay"}, {"Cancel", "Okay"}},
        // The current sheet adds the cancel action last; the legacy sheet numbers it 0.
        {Kind::Sheet, {"A", "B", "Cancel"}, {"Cancel", "A", "B"}},
    };
    for (const auto& row : table) {
        for (const char* version : {"8.0", "7.1.2"}) {
            ui_test::ScopedSystemVersion scoped(version);
            show(row.kind);
            QWidget* dialog = shownDialog(isModern(version), row.kind);
            ASSERT_NE(dialog, nullptr) << kindName(row.kind) << " " << version;
            EXPECT_EQ(ui_test::buttonTitles(dialog), isModern(version) ? row.modern : row.legacy)
                << kindName(row.kind) << " " << version;
            // Closed before the next version so shownDialog finds only the dialog just shown.
            ui_test::closeAllDialogs(screen.root.get());
        }
    }
}

// An empty and an absent cancel title both leave the current sheet with only A and B, yet A still
// reports index 1, as if cancel held 0.
TEST_F(PresenterTest, CurrentSheetWithoutCancelTitleStillNumbersFromOne)
{
    ui_test::ScopedSystemVersion version("8.0");
    // Runs once with "" and once with no value; calls is cleared each round so each round expects
    // exactly one entry.
    for (const std::optional<std::string>& cancel : {std::optional<std::string>(""), std::optional<std::string>()}) {
        calls.clear();
        presenter->actionViewWithTitle("Sheet", cancel, {"A", "B"}, [this](int32_t index, const std::string& title) {
            calls.push_back(std::to_string(index) + ":" + title);
        });
        auto* alert = ui_test::presentedAlert(*screen.root);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(ui_test::buttonTitles(alert->view()), (std::vector<std::string> {"A", "B"}));
        ASSERT_TRUE(ui_test::pressButton(alert->view(), "A"));
        EXPECT_EQ(calls, std::vector<std::string> {"1:A"});
    }
}

// On the legacy path an empty title is still a button, so the sheet lists "", A, B and pressing B
// reports index 2.
TEST_F(PresenterTest, LegacySheetKeepsAnEmptyCancelTitleAsButtonZero)
{
    ui_test::ScopedSystemVersion version("7.1.2");
    presenter->actionViewWithTitle("Sheet", "", {"A", "B"}, [this](int32_t index, const std::string& title) {
        calls.push_back(std::to_string(index) + ":" + title);
    });
    QWidget* sheet = ui_test::onlyLegacyDialog("ActionSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(ui_test::buttonTitles(sheet), (std::vector<std::string> {"", "A", "B"}));
    ASSERT_TRUE(ui_test::pressButton(sheet, "B"));
    EXPECT_EQ(calls, std::vector<std::string> {"2:B"});
}

// With an empty list of other titles only the cancel button exists, and on both paths it reports
// index 0 with its title.
TEST_F(PresenterTest, SheetWithoutOthersHasOnlyItsCancelButton)
{
    for (const char* version : {"8.0", "7.1.2"}) {
        ui_test::ScopedSystemVersion scoped(version);
        calls.clear();
        presenter->actionViewWithTitle("Sheet", "Cancel", {}, [this](int32_t index, const std::string& title) {
            calls.push_back(std::to_string(index) + ":" + title);
        });
        QWidget* sheet = shownDialog(isModern(version), Kind::Sheet);
        ASSERT_NE(sheet, nullptr) << version;
        EXPECT_EQ(ui_test::buttonTitles(sheet), std::vector<std::string> {"Cancel"}) << version;
        ASSERT_TRUE(ui_test::pressButton(sheet, "Cancel"));
        EXPECT_EQ(calls, std::vector<std::string> {"0:Cancel"}) << version;
    }
}

// The dialog that answers is found by its title.
QWidget* dialogTitled(kit::ui::ViewController& root, const std::string& title)
{
    // Several alerts can be open at once, so the dialog is picked by title: first along the chain
    // of controllers each presented by the one before, then among legacy alert windows; null when
    // neither has it.
    for (auto* p = root.presentedViewController(); p; p = p->presentedViewController())
        if (auto* alert = dynamic_cast<kit::ui::AlertController*>(p); alert && alert->alertTitle() == title)
            return alert->view();
    for (QWidget* dialog : ui_test::legacyDialogs("AlertView"))
        if (dialog->windowTitle().toStdString() == title)
            return dialog;
    return nullptr;
}

// Runs each test once per path, the parameter being the system version string.
class SharedSlots : public PresenterTest, public testing::WithParamInterface<const char*> {};

// Two confirms in a row: pressing Okay on the first runs the second's okay handler on both paths,
// so confirm handlers live in one shared place that each call overwrites.
TEST_P(SharedSlots, FirstConfirmAlertCallsTheSecondCallsHandlers)
{
    ui_test::ScopedSystemVersion version(GetParam());
    presenter->alertShowWithTitle(
        "first", "", "Cancel", "Okay", [this] { calls.push_back("first okay"); }, [this] { calls.push_back("first cancel"); });
    presenter->alertShowWithTitle(
        "second", "", "Cancel", "Okay", [this] { calls.push_back("second okay"); },
        [this] { calls.push_back("second cancel"); });
    ASSERT_TRUE(ui_test::pressButton(dialogTitled(*screen.root, "first"), "Okay"));
    EXPECT_EQ(calls, std::vector<std::string> {"second okay"});
    ASSERT_TRUE(ui_test::pressButton(dialogTitled(*screen.root, "second"), "Cancel"));
    EXPECT_EQ(calls, (std::vector<std::string> {"second okay", "second cancel"}));
}

TEST_P(SharedSlots, PlainAlertFollowedByOneWithoutCompletion)
{
    const bool modern = isModern(GetParam());
    ui_test::ScopedSystemVersion version(GetParam());
    presenter->alertShowWithTitle("first", "", "OK", [this] { calls.push_back("first"); });
    // The null completion replaces what the first call stored; only the legacy plain alert reads
    // from there when pressed.
    presenter->alertShowWithTitle("second", "", "OK", nullptr);
    ASSERT_TRUE(ui_test::pressButton(dialogTitled(*screen.root, "first"), "OK"));
    // The current plain alert keeps its own completion; the legacy one reads
    // the slot, which the second call emptied.
    EXPECT_EQ(calls, modern ? std::vector<std::string> {"first"} : std::vector<std::string> {});
}

// Test names are "modern" for the parameter starting with '8' and "legacy" otherwise.
INSTANTIATE_TEST_SUITE_P(Paths, SharedSlots, testing::Values("8.0", "7.1.2"),
                         [](const auto& testInfo) { return testInfo.param[0] == '8' ? "modern" : "legacy"; });

// On the legacy path the latest call decides how a press is routed: after a plain alert, Okay at
// index 1 runs nothing, while Cancel at index 0 runs the plain alert's completion.
TEST_F(PresenterTest, LegacyConfirmAnsweredAfterAPlainAlertFollowsThePlainRouting)
{
    ui_test::ScopedSystemVersion version("7.1.2");
    presenter->alertShowWithTitle(
        "confirm", "", "Cancel", "Okay", [this] { calls.push_back("okay"); }, [this] { calls.push_back("cancel"); });
    presenter->alertShowWithTitle("plain", "", "OK", [this] { calls.push_back("completion"); });
    ASSERT_TRUE(ui_test::pressButton(dialogTitled(*screen.root, "confirm"), "Okay"));
    EXPECT_TRUE(calls.empty()) << "index 1 means nothing to a plain alert";
    presenter->alertShowWithTitle(
        "confirm2", "", "Cancel", "Okay", [this] { calls.push_back("okay"); }, [this] { calls.push_back("cancel"); });
    presenter->alertShowWithTitle("plain2", "", "OK", [this] { calls.push_back("completion"); });
    ASSERT_TRUE(ui_test::pressButton(dialogTitled(*screen.root, "confirm2"), "Cancel"));
    EXPECT_EQ(calls, std::vector<std::string> {"completion"});
}

TEST_F(PresenterTest, LegacyPlainAlertWithoutButtonsClosesOnEscape)
{
    ui_test::ScopedSystemVersion version("7.1.2");
    // With no button title the legacy window has no buttons at all; Escape closes it and the
    // completion is not called.
    presenter->alertShowWithTitle("t", "m", std::nullopt, [this] { calls.push_back("completion"); });
    QWidget* dialog = ui_test::onlyLegacyDialog("AlertView");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(ui_test::buttonTitles(dialog).empty()) << "an absent title ends the list of buttons";
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(ui_test::onlyLegacyDialog("AlertView"), nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PresenterTest, LegacyConfirmWithoutCancelTitleHasItsOkayAtZero)
{
    ui_test::ScopedSystemVersion version("7.1.2");
    // With no cancel title, Okay moves to index 0, the cancel position, so pressing it runs the
    // cancel handler.
    presenter->alertShowWithTitle(
        "confirm", "", std::nullopt, "Okay", [this] { calls.push_back("okay"); }, [this] { calls.push_back("cancel"); });
    QWidget* dialog = ui_test::onlyLegacyDialog("AlertView");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ui_test::buttonTitles(dialog), std::vector<std::string> {"Okay"});
    ASSERT_TRUE(ui_test::pressButton(dialog, "Okay"));
    EXPECT_EQ(calls, std::vector<std::string> {"cancel"});
}

// Fields as each path configures them.
TEST_F(PresenterTest, FieldsOfTheInputAndTwoFieldAlerts)
{
    // Each row fixes version, kind and style and lists, field by field, whether entry is secure
    // and which placeholder is shown.
    struct Row {
        const char* version;
        Kind kind;
        KWAlertStyle style;
        std::vector<bool> secure;
        std::vector<std::string> placeholders;
    };
    const Row rows[] = {
        {"8.0", Kind::Input, KWAlertStylePlainText, {false}, {"hint"}},
        {"8.0", Kind::Input, KWAlertStyleSecureText, {true}, {"hint"}},
        {"7.1.2", Kind::Input, KWAlertStylePlainText, {false}, {"hint"}},
        {"7.1.2", Kind::Input, KWAlertStyleSecureText, {true}, {"hint"}},
        {"8.0", Kind::TwoField, KWAlertStylePlainText, {false, true}, {"user", "password"}}, // style not consulted
        {"8.0", Kind::TwoField, KWAlertStyleLoginAndPassword, {false, true}, {"user", "password"}},
        {"7.1.2", Kind::TwoField, KWAlertStyleLoginAndPassword, {false, true}, {"", ""}}, // no placeholders
    };
    for (const Row& row : rows) {
        ui_test::ScopedSystemVersion version(row.version);
        // Null handlers suffice because no button is pressed; only how the fields are set up is
        // inspected.
        if (row.kind == Kind::Input)
            presenter->alertShowWithTitle("t", "m", "Cancel", "Okay", row.style, "hint", nullptr, nullptr);
        else
            presenter->alertShowWithTitle("t", "m", "Cancel", "Okay", row.style, "user", "password", nullptr, nullptr);
        QWidget* dialog = shownDialog(isModern(row.version), row.kind);
        ASSERT_NE(dialog, nullptr) << row.version << " style " << row.style;
        auto fields = fieldsOf(dialog);
        ASSERT_EQ(fields.size(), row.secure.size()) << row.version << " style " << row.style;
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i]->isSecureTextEntry(), row.secure[i]) << row.version << " field " << i;
            EXPECT_EQ(fields[i]->placeholder(), row.placeholders[i]) << row.version << " field " << i;
        }
        // Closed so the next row's shownDialog sees only its own dialog.
        ui_test::closeAllDialogs(screen.root.get());
    }
}

// A call given a style that does not fit its shape, with whether a dialog should still appear and
// whether the wrong-style line should be logged.
struct WrongStyleCase {
    const char* name;
    const char* version;
    Kind kind;
    long style;
    bool shown;
    bool logged;
};

// The input cases use 5 cast to KWAlertStyle. The current TwoField call shows its dialog and logs
// nothing whatever the style, while each legacy case logs and shows nothing.
const WrongStyleCase wrongStyleCases[] = {
    {"input_modern", "8.0", Kind::Input, 5, true, true},
    {"input_legacy", "7.1.2", Kind::Input, 5, false, true},
    {"input_login_style_legacy", "7.1.2", Kind::Input, KWAlertStyleLoginAndPassword, false, true},
    {"twofield_modern", "8.0", Kind::TwoField, KWAlertStylePlainText, true, false},
    {"twofield_legacy", "7.1.2", Kind::TwoField, KWAlertStylePlainText, false, true},
    {"twofield_secure_legacy", "7.1.2", Kind::TwoField, KWAlertStyleSecureText, false, true},
};

class WrongStyles : public PresenterTest, public testing::WithParamInterface<WrongStyleCase> {};

TEST_P(WrongStyles, LogOrPresentAndKeepTheNewHandlers)
{
    const WrongStyleCase& c = GetParam();
    ui_test::ScopedSystemVersion version(c.version);
    // Captures log output from this point, so only lines written by the call below are seen.
    testing_support::LogCapture log;
    const auto style = static_cast<KWAlertStyle>(c.style);
    if (c.kind == Kind::Input)
        presenter->alertShowWithTitle(
            "t", "m", "Cancel", "Okay", style, "hint", [this](kit::ui::TextField&) { calls.push_back("okay"); },
            [this](kit::ui::TextField&) { calls.push_back("cancel"); });
    else
        presenter->alertShowWithTitle(
            "t", "m", "Cancel", "Okay", style, "user", "password",
            [this](kit::ui::TextField&, kit::ui::TextField&) { calls.push_back("sure"); },
            [this](kit::ui::TextField&, kit::ui::TextField&) { calls.push_back("abolish"); });

    EXPECT_EQ(log.contains(wrongStyle), c.logged);
    if (c.logged) {
        // When logged, the wrong-style line must be the only line written.
        EXPECT_EQ(log.lines(), std::vector<std::string> {wrongStyle});
    }
    QWidget* dialog = shownDialog(isModern(c.version), c.kind);
    EXPECT_EQ(dialog != nullptr, c.shown);
    // A current input alert shown despite the style still has one field carrying the placeholder.
    if (dialog && c.kind == Kind::Input) {
        auto fields = fieldsOf(dialog);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0]->placeholder(), "hint");
        EXPECT_FALSE(fields[0]->isSecureTextEntry()) << "secure entry left as the platform made it";
    }
    // The handlerSlots already hold this call's handlers.
    auto& handlerSlots = KWAlertHandlerSlots::shared();
    // The handlers only log, so fresh fields are enough to call them directly.
    kit::ui::TextField a, b;
    if (c.kind == Kind::Input) {
        // Both slots must hold handlers even in cases where no dialog appeared; calling them in
        // order shows they are this call's own.
        ASSERT_TRUE(handlerSlots.inputOkay && handlerSlots.inputCancel);
        handlerSlots.inputOkay(a);
        handlerSlots.inputCancel(a);
        EXPECT_EQ(calls, (std::vector<std::string> {"okay", "cancel"}));
    } else {
        ASSERT_TRUE(handlerSlots.sure && handlerSlots.abolish);
        handlerSlots.sure(a, b);
        handlerSlots.abolish(a, b);
        EXPECT_EQ(calls, (std::vector<std::string> {"sure", "abolish"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, WrongStyles, testing::ValuesIn(wrongStyleCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A key to press on a Confirm dialog and the handler it must reach on the given path.
struct KeyCase {
    const char* name;
    const char* version;
    Qt::Key key;
    const char* expected;
};

const KeyCase keyCases[] = {
    {"enter_modern", "8.0", Qt::Key_Return, "okay"},
    {"escape_modern", "8.0", Qt::Key_Escape, "cancel"},
    {"enter_legacy", "7.1.2", Qt::Key_Return, "okay"},
    {"escape_legacy", "7.1.2", Qt::Key_Escape, "cancel"},
};

class Keyboard : public PresenterTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keyboard, EnterIsTheDefaultActionAndEscapeTheCancel)
{
    const KeyCase& c = GetParam();
    ui_test::ScopedSystemVersion version(c.version);
    show(Kind::Confirm);
    QWidget* dialog = shownDialog(isModern(c.version), Kind::Confirm);
    ASSERT_NE(dialog, nullptr);
    settle(300); // presented, with the keyboard focus placed
    // The key goes to the focused widget when there is one, otherwise to the dialog itself.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, c.key);
    settle();
    EXPECT_EQ(calls, std::vector<std::string> {c.expected});
}

INSTANTIATE_TEST_SUITE_P(Keys, Keyboard, testing::ValuesIn(keyCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(PresenterTest, EnterInATextFieldChoosesTheDefaultAction)
{
    for (const char* path : {"8.0", "7.1.2"}) {
        ui_test::ScopedSystemVersion version(path);
        calls.clear();
        // Return pressed inside the field must act as Okay and hand over the text typed so far.
        show(Kind::Input);
        QWidget* dialog = shownDialog(isModern(path), Kind::Input);
        ASSERT_NE(dialog, nullptr) << path;
        settle(300);
        auto fields = fieldsOf(dialog);
        ASSERT_EQ(fields.size(), 1u) << path;
        QTest::keyClicks(fields[0]->lineEdit(), "word");
        QTest::keyClick(fields[0]->lineEdit(), Qt::Key_Return);
        settle();
        EXPECT_EQ(calls, std::vector<std::string> {"inputOkay:word"}) << path;
    }
}

// Each call with a leading sender must act as its titled counterpart: the logs show the secure
// style, placeholder "u" reaching the cancel handler, and index 1 for X.
TEST_F(PresenterTest, TwinsPassEverythingOnButTheirLeadingObject)
{
    ui_test::ScopedSystemVersion version("8.0");
    std::any sender = std::string("ignored");
    // Presses on the single current alert without settling, so each handler must run within the
    // press itself.
    auto pressOnly = [&](const std::string& title) {
        auto* alert = ui_test::presentedAlert(*screen.root);
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(ui_test::pressButton(alert->view(), title));
    };
    presenter->alertShow(sender, "t", "m", "OK", [this] { calls.push_back("completion"); });
    pressOnly("OK");
    presenter->alertShow(sender, "t", "m", "No", "Yes", [this] { calls.push_back("okay"); }, nullptr);
    pressOnly("Yes");
    presenter->alertShow(
        sender, "t", "m", "No", "Yes", KWAlertStyleSecureText, "p",
        [this](kit::ui::TextField& f) { calls.push_back(std::string("input secure=") + (f.isSecureTextEntry() ? "1" : "0")); },
        nullptr);
    pressOnly("Yes");
    presenter->alertShow(
        sender, "t", "m", "No", "Yes", KWAlertStyleLoginAndPassword, "u", "p", nullptr,
        [this](kit::ui::TextField& a, kit::ui::TextField&) { calls.push_back("abolish " + a.placeholder()); });
    pressOnly("No");
    presenter->actionView(sender, "t", "Cancel", {"X"}, [this](int32_t i, const std::string& title) {
        calls.push_back("sheet " + std::to_string(i) + title);
    });
    pressOnly("X");
    EXPECT_EQ(calls, (std::vector<std::string> {"completion", "okay", "input secure=1", "abolish u", "sheet 1X"}));
}

// The first call under "7.1.2" leaves one legacy alert, and the second under "10.1.1" presents a
// current alert, so the first call does not fix the path.
TEST_F(PresenterTest, EveryCallReadsTheVersionAnew)
{
    {
        ui_test::ScopedSystemVersion version("7.1.2");
        show(Kind::Plain);
    }
    {
        ui_test::ScopedSystemVersion version("10.1.1");
        show(Kind::Plain);
    }
    EXPECT_EQ(ui_test::legacyDialogs("AlertView").size(), 1u);
    EXPECT_NE(ui_test::presentedAlert(*screen.root), nullptr);
}

// ownViewController follows the application delegate's window once, at its
// first read.
class OwnViewController : public testing::Test {
protected:
    // A delegate whose window is whatever was last set, which lets tests control what the
    // presenter reads.
    struct Delegate : kit::ui::ApplicationDelegate {
        bool didFinishLaunchingWithOptions(kit::ui::Application&, const kit::ui::LaunchOptions&) override { return true; }
        std::shared_ptr<kit::ui::Window> window() const override { return shown; }
        void setWindow(std::shared_ptr<kit::ui::Window> w) override { shown = std::move(w); }
        std::shared_ptr<kit::ui::Window> shown;
    };

    void SetUp() override
    {
        ui_test::application();
        // The application's delegate is saved and restored in TearDown so later tests see the
        // original.
        saved = kit::ui::Application::shared().delegate();
        delegate->setWindow(screen.window);
        kit::ui::Application::shared().setDelegate(delegate);
    }
    void TearDown() override { kit::ui::Application::shared().setDelegate(saved); }

    std::shared_ptr<kit::ui::ApplicationDelegate> saved;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    ui_test::TestWindow screen;
};

TEST_F(OwnViewController, IsFixedAtFirstUse)
{
    // With no setter called, the first read takes the delegate window's root and keeps it after
    // the window's root changes; a new presenter reads the root now in place.
    KWAlertController presenter;
    auto first = presenter.ownViewController();
    EXPECT_EQ(first, screen.root);
    auto other = std::make_shared<kit::ui::ViewController>();
    screen.window->setRootViewController(other);
    EXPECT_EQ(presenter.ownViewController(), first);
    EXPECT_EQ(KWAlertController().ownViewController(), other) << "a new presenter reads the window again";
}

TEST_F(OwnViewController, SetterDecidesWhereLaterDialogsAppear)
{
    ui_test::ScopedSystemVersion version("8.0");
    KWAlertController presenter;
    // Reading first fixes the default root; the setter afterwards must still decide where dialogs
    // appear.
    presenter.ownViewController();
    auto elsewhere = std::make_shared<kit::ui::ViewController>();
    // The other controller's view is placed in the shown window so it can present.
    elsewhere->view()->setParent(screen.window.get());
    elsewhere->view()->show();
    presenter.setOwnViewController(elsewhere);
    presenter.alertShowWithTitle("t", "m", "OK", nullptr);
    EXPECT_NE(ui_test::presentedAlert(*elsewhere), nullptr);
    EXPECT_EQ(screen.root->presentedViewController(), nullptr);
    ui_test::closeAllDialogs(elsewhere.get());
}

TEST(KWAlertControllerShared, DefaultAlertIsOneInstance)
{
    // Two calls must return the same non-null pointer.
    EXPECT_EQ(KWAlertController::defaultAlert(), KWAlertController::defaultAlert());
    EXPECT_NE(KWAlertController::defaultAlert(), nullptr);
}

// delegateController is made on first read with methodStyle 0 and then kept. A replacement gets
// methodStyle 3 from a legacy TwoField alert while the first one stays at 0.
TEST_F(PresenterTest, DelegateControllerIsMadeOnceAndCanBeReplaced)
{
    auto made = presenter->delegateController();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->methodStyle(), 0);
    EXPECT_EQ(presenter->delegateController(), made);
    auto mine = std::make_shared<KWDelegateController>();
    presenter->setDelegateController(mine);
    ui_test::ScopedSystemVersion version("7.1.2");
    show(Kind::TwoField);
    EXPECT_EQ(mine->methodStyle(), 3);
    EXPECT_EQ(made->methodStyle(), 0);
    show(Kind::Sheet);
    EXPECT_EQ(mine->methodStyle(), 3) << "the legacy sheet leaves methodStyle as it was";
}

} // namespace
