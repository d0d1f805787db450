/*
 * Checks the screen that lists stored recognition results, driving it the way a user and the
 * recognition request would. Each test writes answer files into its own documents folder, then
 * show() builds the list controller as the root of a navigation stack in a 390 × 700 window, and
 * rows() reads back what the table's cells display. The list changes only when the update
 * notification is posted, from the main thread or from another one. A tapped row pushes a detail
 * screen that must hold that row's record. Files meant to be listed from the start must be written
 * before show().
 */
#include "archive/KWDocumentationController.h"
#include "archive/KWWordsDetailViewController.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TextView.h"
#include "tests/support/TempDirectory.h"
#include "tests/ui/DocumentsTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using documents_test::Lines;
using kit::ui::IndexPath;
using Row = std::pair<std::string, std::string>; // main text, detail text

// The name the list screen observes. Each post of it makes the screen read the documents folder
// again, and the notification tests check that nothing else does.
constexpr const char* updateName = "kDocumentationRecognitionUpdate";

// The documents list as the root of a navigation stack in a shown window,
// over a documents folder of its own.
class Documents : public testing::Test {
protected:
    // Runs before any controller or window is made, since every test builds widgets and runs their
    // events.
    void SetUp() override { ui_test::application(); }

    // Hides the window only when show() ran, then lets pending events finish while the screen and
    // its folder still exist.
    void TearDown() override
    {
        if (window)
            window->hide();
        ui_test::settle();
    }

    void write(const std::string& stem, const Lines& lines) { writeRaw(stem, documents_test::answer(lines)); }
    // Stores content byte for byte, so malformed or error answers can sit next to the well-formed
    // ones that write() builds.
    void writeRaw(const std::string& stem, const std::string& content)
    {
        documents_test::writeResultFile(folders.documents(), stem, content);
    }

    // Builds a new controller stack on each call. Its ASSERTs end only this helper, so a test
    // whose show() failed keeps running against whatever was built.
    void show()
    {
        screen = std::make_shared<KWDocumentationController>();
        navigation = std::make_shared<kit::ui::NavigationController>(screen);
        window = kit::ui::Window::create({0, 0, 390, 700});
        window->setRootViewController(navigation);
        window->show();
        // The window must be exposed before rows are read, because rows() expects every row to
        // have an on-screen cell.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NE(screen->tableView(), nullptr);
    }

    kit::ui::TableView& table() { return *screen->tableView(); }

    // What each row's cell shows, in row order.
    std::vector<Row> rows()
    {
        // Only section 0 is read. A row without a cell fails the expectation and is left out, so
        // the returned list is then shorter than the row count.
        std::vector<Row> shown;
        for (long row = 0; row < table().numberOfRowsInSection(0); ++row) {
            kit::ui::TableViewCell* cell = table().cellForRowAtIndexPath({0, row});
            EXPECT_NE(cell, nullptr) << "row " << row << " is on screen";
            if (cell)
                shown.emplace_back(cell->textLabel()->text(), cell->detailTextLabel()->text());
        }
        return shown;
    }

    // Orders rows by main text and then by detail, for checks where the list's order is not part
    // of the expectation; {"old", ""} sorts after {"new", "result"}.
    static std::vector<Row> sorted(std::vector<Row> rows)
    {
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Clicks at x 100, at the vertical middle of the row's rect in the viewport. A 52-high row
    // starting at y 52 is clicked at y 78.
    void tapRow(long row)
    {
        kit::ui::Rect rect = table().rectForRowAtIndexPath({0, row});
        QTest::mouseClick(table().scrollArea()->viewport(), Qt::LeftButton, {},
                          QPoint(100, int(rect.y + rect.height / 2)));
    }

    // Null while the top of the stack is anything other than a detail screen, such as the list
    // itself.
    KWWordsDetailViewController* shownDetail()
    {
        return dynamic_cast<KWWordsDetailViewController*>(navigation->topViewController());
    }

    // Uses the bar's back button, then waits up to five seconds for the list to have appeared
    // again before settling.
    void goBack()
    {
        QTest::mouseClick(navigation->navigationBar()->backButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isAppeared(); }, 5000));
        ui_test::settle();
    }

    // Declared first, so it is destroyed last, after the screen, navigation and window that use
    // its documents folder.
    testing_support::ScopedUserDirectories folders;
    std::shared_ptr<kit::ui::Window> window;
    std::shared_ptr<kit::ui::NavigationController> navigation;
    std::shared_ptr<KWDocumentationController> screen;
};

// Even with nothing to list, the table fills the screen's view and is its only subview.
TEST_F(Documents, WithoutResultsTheTableHasNoRowsAndNothingElse)
{
    show();
    EXPECT_EQ(screen->title(), "Latest Documentes");
    EXPECT_EQ(navigation->navigationBar()->title(), "Latest Documentes");
    EXPECT_EQ(table().style(), kit::ui::TableViewStyle::Plain);
    EXPECT_EQ(table().frame(), screen->view()->frame());
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
    EXPECT_TRUE(table().visibleCells().empty());
    EXPECT_TRUE(screen->allData().empty());
    EXPECT_EQ(screen->view()->subviews(), std::vector<kit::ui::View*> {&table()}) << "no placeholder";
}

// One stored answer: the lines written, and the main and detail text its single row must show.
struct CellCase {
    const char* name;
    Lines lines;
    Row shown;
};

// A nullopt line has no words member and shows as empty text, like an empty string. Only the first
// two lines reach the cell, and a single line leaves the detail empty.
const CellCase cellCases[] = {
    {"TwoLines", {"Invoice No. 42", "合计 128.00"}, {"Invoice No. 42", "合计 128.00"}},
    {"ThreeLinesShowTheFirstTwo", {"A", "B", "C"}, {"A", "B"}},
    {"OneLine", {"only"}, {"only", ""}},
    {"FirstLineWithoutText", {std::nullopt, "second"}, {"", "second"}},
    {"FirstLineEmpty", {"", "second"}, {"", "second"}},
};

class DocumentsCell : public Documents, public testing::WithParamInterface<CellCase> {};

TEST_P(DocumentsCell, ShowsTheFirstTwoLinesWithTheDetailButton)
{
    write("2017_03_05_10_00_00", GetParam().lines);
    show();
    ASSERT_EQ(rows(), std::vector<Row> {GetParam().shown});
    kit::ui::TableViewCell* cell = table().cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(cell->style(), kit::ui::TableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->reuseIdentifier(), "docs_cell_reused");
    EXPECT_EQ(cell->accessoryType(), kit::ui::TableViewCellAccessoryType::DetailButton);
    EXPECT_EQ(table().rectForRowAtIndexPath({0, 0}).height, 52);
}

INSTANTIATE_TEST_SUITE_P(Records, DocumentsCell, testing::ValuesIn(cellCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The cell first shows two lines. After the record is swapped for a one-line one, the same cell
// object must show an empty detail rather than keep "second".
TEST_F(Documents, AOneLineRecordInACellThatShowedTwoLinesHasNoDetail)
{
    write("2017_03_05_10_00_00", {"first", "second"});
    show();
    kit::ui::TableViewCell* before = table().cellForRowAtIndexPath({0, 0});
    ASSERT_EQ(rows(), (std::vector<Row> {{"first", "second"}}));

    // Removing the old file leaves only the new one, so the refreshed list has exactly one row.
    std::filesystem::remove(folders.documents() + "/2017_03_05_10_00_00.jw.data");
    write("2017_03_05_10_00_01", {"alone"});
    kit::ui::NotificationCenter::defaultCenter().postNotificationName(updateName);

    EXPECT_EQ(rows(), (std::vector<Row> {{"alone", ""}}));
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 0}), before) << "the cell was reused";
}

TEST_F(Documents, AnswersWithoutLinesAreNeverListed)
{
    write("2017_03_05_10_00_00", {"kept"});
    // None of these gives a line to show: an empty words_result, an error answer, an answer with a
    // count but no words_result, and a JSON array.
    write("2017_03_05_10_00_01", {});
    writeRaw("2017_03_05_10_00_02", R"({"error_code":110,"error_msg":"Access token invalid or no longer valid"})");
    writeRaw("2017_03_05_10_00_03", R"({"log_id":7,"words_result_num":3})");
    writeRaw("2017_03_05_10_00_04", R"([1,2,3])");
    show();
    EXPECT_EQ(rows(), (std::vector<Row> {{"kept", ""}}));

    // An empty answer that arrives later is skipped by the refresh as well.
    write("2017_03_05_10_00_05", {});
    kit::ui::NotificationCenter::defaultCenter().postNotificationName(updateName);
    EXPECT_EQ(rows(), (std::vector<Row> {{"kept", ""}}));
}

enum class Poster { MainThread, OtherThread };

class DocumentsNotification : public Documents, public testing::WithParamInterface<Poster> {
protected:
    // Posts `count` notifications in a row from the case's thread. From
    // another thread the post returns before the list changes.
    void post(int count = 1)
    {
        // From the main thread the refresh is done by the time the post returns, so no settle
        // follows.
        if (GetParam() == Poster::MainThread) {
            for (int i = 0; i < count; ++i)
                kit::ui::NotificationCenter::defaultCenter().postNotificationName(updateName);
            return;
        }
        // A snapshot taken before the other thread posts. The join makes every post return first,
        // so an unchanged list shows the refresh was queued rather than run on that thread;
        // settle() then runs it.
        auto before = screen->allData();
        std::thread([count] {
            for (int i = 0; i < count; ++i)
                kit::ui::NotificationCenter::defaultCenter().postNotificationName(updateName);
        }).join();
        EXPECT_EQ(screen->allData(), before) << "the refresh waits for the main thread";
        ui_test::settle();
    }
};

TEST_P(DocumentsNotification, ANewResultIsListedOnceTheNotificationIsHandled)
{
    write("2017_03_05_10_00_00", {"old"});
    show();
    ASSERT_EQ(rows(), (std::vector<Row> {{"old", ""}}));

    write("2017_03_05_10_00_01", {"new", "result"});
    // Settling first shows that the new file on its own, without a post, changes nothing.
    ui_test::settle();
    EXPECT_EQ(rows(), (std::vector<Row> {{"old", ""}})) << "nothing but the notification refreshes";
    post();
    EXPECT_EQ(sorted(rows()), (std::vector<Row> {{"new", "result"}, {"old", ""}}));
}

TEST_P(DocumentsNotification, SeveralNotificationsGiveTheSameListAsOne)
{
    write("2017_03_05_10_00_00", {"one"});
    show();
    write("2017_03_05_10_00_01", {"two", "2"});
    write("2017_03_05_10_00_02", {"three"});
    // After one refresh all three files are listed. Five more posts must neither add duplicates
    // nor change the rows.
    post();
    std::vector<Row> afterOne = rows();
    ASSERT_EQ(afterOne.size(), 3u);
    post(5);
    EXPECT_EQ(rows(), afterOne);
    EXPECT_EQ(screen->allData().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Posters, DocumentsNotification, testing::Values(Poster::MainThread, Poster::OtherThread),
                         [](const auto& testInfo) {
                             return testInfo.param == Poster::MainThread ? "MainThread" : "OtherThread";
                         });

TEST_F(Documents, ARefreshScheduledFromAnotherThreadIsDroppedWhenTheScreenIsGone)
{
    write("2017_03_05_10_00_00", {"kept"});
    // A screen with no window or navigation stack. Once its view is asked for, it has read the one
    // file.
    auto alone = std::make_shared<KWDocumentationController>();
    ASSERT_NE(alone->view(), nullptr);
    ASSERT_EQ(alone->allData().size(), 1u);
    // The post from another thread only schedules a refresh, which is still pending when the last
    // reference is released below.
    std::thread([] { kit::ui::NotificationCenter::defaultCenter().postNotificationName(updateName); }).join();
    std::weak_ptr<KWDocumentationController> gone = alone;
    alone.reset();
    // Expired shows that the screen had no other owner, so the scheduled refresh has no screen to
    // update.
    ASSERT_TRUE(gone.expired());
    ui_test::settle(); // runs the scheduled refresh, which finds no screen
    // The registration ended with the screen: this post reaches nothing.
    kit::ui::NotificationCenter::defaultCenter().postNotificationName(updateName);
}

TEST_F(Documents, ChoosingARowOpensExactlyItsRecordAndBackShowsTheListUnchanged)
{
    write("2017_03_05_10_00_00", {"alpha", "a2"});
    write("2017_03_05_10_00_01", {"beta"});
    write("2017_03_05_10_00_02", {"gamma", "g2", "g3"});
    show();
    const std::vector<Row> list = rows();
    // Kept so the test can check that each detail screen holds the record the list held, and that
    // coming back does not rebuild the records.
    const KWDocumentationController::Records records = screen->allData();
    ASSERT_EQ(records.size(), 3u);

    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        tapRow(row);
        // Choosing a row leaves no row selected once the detail screen is pushed.
        EXPECT_FALSE(table().indexPathForSelectedRow()) << "deselected";
        KWWordsDetailViewController* detail = shownDetail();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->ocrModel(), records[size_t(row)]);
        // The detail text must start with the row's main text. For the third row, "gamma" is
        // compared with the first five characters.
        EXPECT_EQ(detail->textView()->text().substr(0, list[size_t(row)].first.size()), list[size_t(row)].first);
        // The detail screen must finish appearing before back is pressed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return detail->isAppeared(); }, 5000));

        goBack();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_EQ(rows(), list);
        EXPECT_EQ(screen->allData(), records) << "showing the list again does not refresh it";
    }
}

TEST_F(Documents, EditsAreGoneAfterGoingBackAndChoosingTheRowAgain)
{
    write("2017_03_05_10_00_00", {"A", "B"});
    show();
    // The exact bytes that write() stored, to compare the file with after the edit.
    const std::string fileBefore = documents_test::answer({"A", "B"});

    tapRow(0);
    ASSERT_NE(shownDetail(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDetail()->isAppeared(); }, 5000));
    // Replaces the whole text by selecting all and typing, as a user would.
    QPlainTextEdit* edit = shownDetail()->textView()->textEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "changed");
    ASSERT_EQ(shownDetail()->textView()->text(), "changed");
    goBack();

    tapRow(0);
    ASSERT_NE(shownDetail(), nullptr);
    // A fresh detail screen shows the record again, each line followed by a space and a blank
    // line, so A and B give "A \n\nB \n\n".
    EXPECT_EQ(shownDetail()->textView()->text(), "A \n\nB \n\n");
    std::ifstream file(folders.documents() + "/2017_03_05_10_00_00.jw.data", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), fileBefore) << "the result file is unchanged";
}

} // namespace
