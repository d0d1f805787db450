/*
 * Checks the text that `KWWordsDetailViewController` shows for an OCR record. Each line of the
 * record is followed by " \n\n", and a line without text contributes just " \n\n". The text is
 * built once, when the view loads after the record is set. A record set later, or edits typed into
 * the view, do not change the other side. The text view fills the screen's view at the system font
 * of size 15 and keeps its frame when the window is resized.
 */
#include "archive/KWWordsDetailViewController.h"
#include "kit/ui/Font.h"
#include "kit/ui/TextView.h"
#include "tests/ui/DocumentsTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using documents_test::Lines;

// One table row: a test name, whether a record is given at all, the record's lines, and the text
// expected in the view.
struct DetailCase {
    const char* name;
    bool hasRecord;
    Lines lines;
    std::string text;
};

// For {"A", nothing, "C"} the text is "A \n\n" + " \n\n" + "C \n\n". A record with no lines and no
// record at all both give an empty text.
const DetailCase detailCases[] = {
    {"LinesAAndB", true, {"A", "B"}, "A \n\nB \n\n"},
    {"OneLine", true, {"Invoice 发票"}, "Invoice 发票 \n\n"},
    {"LineWithoutText", true, {"A", std::nullopt, "C"}, "A \n\n \n\nC \n\n"},
    {"RecordWithoutLines", true, {}, ""},
    {"NoRecord", false, {}, ""},
};

class WordsDetailText : public testing::TestWithParam<DetailCase> {
protected:
    void SetUp() override { ui_test::application(); }
};

TEST_P(WordsDetailText, IsBuiltFromTheRecordOnLoad)
{
    const DetailCase& c = GetParam();
    // Each window is made at 390 by 600 with no fixture window shared between tests.
    auto window = kit::ui::Window::create({0, 0, 390, 600});
    auto screen = std::make_shared<KWWordsDetailViewController>();
    if (c.hasRecord) {
        // A record without lines is not what the reading rule gives, so it is
        // made by hand.
        auto record = c.lines.empty() ? std::make_shared<KWOCRRecognitionModel>() : documents_test::record(c.lines);
        ASSERT_NE(record, nullptr);
        // The record must be set before the window shows the screen, because the text is taken
        // from it only on load.
        screen->setOcrModel(record);
    }
    window->setRootViewController(screen);
    // Showing the window loads the screen's view, which builds the text.
    window->show();

    kit::ui::TextView* textView = screen->textView();
    ASSERT_NE(textView, nullptr);
    EXPECT_EQ(textView->text(), c.text);
    EXPECT_EQ(textView->superview(), screen->view());
    // The text view covers the whole of the screen's view.
    EXPECT_EQ(textView->frame(), screen->view()->frame());
    EXPECT_EQ(textView->font(), kit::ui::Font::systemFontOfSize(15));
    EXPECT_TRUE(textView->isEditable());
    EXPECT_EQ(screen->title(), "") << "the screen sets no title of its own";
}

// The row's name becomes the test name, so each case reports under its own label.
INSTANTIATE_TEST_SUITE_P(Records, WordsDetailText, testing::ValuesIn(detailCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(WordsDetail, ARecordSetAfterLoadingDoesNotReachTheText)
{
    ui_test::application();
    auto window = kit::ui::Window::create({0, 0, 390, 600});
    auto screen = std::make_shared<KWWordsDetailViewController>();
    auto first = documents_test::record({"first"});
    screen->setOcrModel(first);
    window->setRootViewController(screen);
    window->show();
    // This record arrives after the view has loaded, so the text stays the first record's.
    screen->setOcrModel(documents_test::record({"second"}));
    EXPECT_EQ(screen->textView()->text(), "first \n\n");
}

TEST(WordsDetail, EditsStayInTheTextViewAndTheTextFollowsTheWindowSize)
{
    ui_test::application();
    auto window = kit::ui::Window::create({0, 0, 390, 600});
    auto screen = std::make_shared<KWWordsDetailViewController>();
    auto record = documents_test::record({"A", "B"});
    screen->setOcrModel(record);
    window->setRootViewController(screen);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Keys are typed into the underlying plain text editor at the end of the existing text.
    QPlainTextEdit* edit = screen->textView()->textEdit();
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "typed");
    EXPECT_EQ(screen->textView()->text(), "A \n\nB \n\ntyped");
    // The record still has its two original lines after the edit.
    EXPECT_EQ(record->words_result().size(), 2u);
    EXPECT_EQ(record->words_result()[1]->words(), "B") << "edits do not reach the record";

    window->resize(600, 700);
    ui_test::settle();
    // After the resize the text view's width and height match the screen's view again.
    EXPECT_EQ(screen->textView()->frame().width, screen->view()->frame().width);
    EXPECT_EQ(screen->textView()->frame().height, screen->view()->frame().height);
}

} // namespace
