/*
 * Tests view controller containers, the main queue, the notification center and the table view in
 * a running Qt application. Journaled screens append their load, appear and disappear events to
 * the fixture's journal. Tests therefore check both the order of these events and the view height
 * each screen gets inside its container. Several tests animate, so they wait with qWaitFor or
 * settle until the journal holds the expected number of entries before comparing. The Table
 * fixture fills a 320 by 520 table with 100 rows of 52 points from the Rows source, which counts
 * how many cells it creates.
 */
#include "kit/ui/MainQueue.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "tests/ui/UiTestSupport.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A screen that writes its lifecycle into a shared journal.
class Journaled : public kit::ui::ViewController {
public:
    Journaled(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name))
        , m_journal(journal)
    {
    }
    void viewDidLoad() override
    {
        // The height shows which container holds the screen in the 500-point window: 451 inside
        // tabs (49 points of tab bar), 456 under a navigation bar (44 points), and 500 for a
        // full-screen presentation.
        m_journal.push_back(m_name + " load " + std::to_string(int(view()->frame().height)));
        // Setting the title here is what makes the navigation bar show the screen's name and the
        // back button show the previous screen's name.
        setTitle(m_name);
    }
    void viewDidAppear(bool) override { m_journal.push_back(m_name + " appear"); }
    void viewDidDisappear(bool) override { m_journal.push_back(m_name + " disappear"); }

private:
    std::string m_name;
    // A reference into the fixture, so the fixture must outlive every screen that writes to it.
    std::vector<std::string>& m_journal;
};

class Controllers : public testing::Test {
protected:
    void SetUp() override { ui_test::application(); }

    std::shared_ptr<Journaled> screen(const std::string& name) { return std::make_shared<Journaled>(name, journal); }

    std::vector<std::string> journal;
};

TEST_F(Controllers, TabSwitchMakesOneDisappearAndTheOtherAppear)
{
    auto window = kit::ui::Window::create({0, 0, 390, 500});
    auto tabs = std::make_shared<kit::ui::TabBarController>();
    tabs->setViewControllers({screen("A"), screen("B")});
    window->setRootViewController(tabs);
    window->show();
    // Only the selected tab loads at show time.
    EXPECT_EQ(journal, (std::vector<std::string> {"A load 451", "A appear"})) << "B is not loaded before it is chosen";
    journal.clear();
    QTest::mouseClick(tabs->tabBar()->buttonAt(1), Qt::LeftButton);
    // The newly chosen tab loads before the old one is told it disappears.
    EXPECT_EQ(journal, (std::vector<std::string> {"B load 451", "A disappear", "B appear"}));
    journal.clear();
    tabs->setSelectedIndex(0);
    EXPECT_EQ(journal, (std::vector<std::string> {"B disappear", "A appear"}));
    journal.clear();
    // Choosing the tab that is already selected must produce no journal entries.
    tabs->setSelectedIndex(0);
    EXPECT_TRUE(journal.empty()) << "the chosen tab again changes nothing";
    // Hiding the window makes the visible screen disappear.
    window->hide();
    EXPECT_EQ(journal, (std::vector<std::string> {"A disappear"}));
}

TEST_F(Controllers, PushAndPopAnimatedSlideAndTellBothScreens)
{
    auto window = kit::ui::Window::create({0, 0, 390, 500});
    auto navigation = std::make_shared<kit::ui::NavigationController>(screen("root"));
    window->setRootViewController(navigation);
    window->show();
    journal.clear();
    auto detail = screen("detail");
    // With animation on, the pushed screen loads at once, but the disappear and appear events wait
    // until the slide ends.
    navigation->pushViewController(detail, true);
    EXPECT_EQ(journal, (std::vector<std::string> {"detail load 456"})) << "the appearance waits for the slide";
    EXPECT_EQ(detail->navigationController(), navigation.get());
    EXPECT_GT(detail->view()->x(), 0) << "it slides in from the right";
    // Three entries means the slide has finished and both screens have been told.
    EXPECT_TRUE(QTest::qWaitFor([&] { return journal.size() == 3; }, 5000));
    EXPECT_EQ(detail->view()->x(), 0);
    EXPECT_EQ(journal, (std::vector<std::string> {"detail load 456", "root disappear", "detail appear"}));
    EXPECT_EQ(navigation->navigationBar()->title(), "detail");
    EXPECT_TRUE(navigation->navigationBar()->isBackButtonVisible());
    EXPECT_EQ(navigation->navigationBar()->backTitle(), "root");

    journal.clear();
    std::weak_ptr<kit::ui::ViewController> gone = detail;
    // The test drops its own reference, so after the pop only the navigation controller could
    // still be holding the screen.
    detail.reset();
    QTest::mouseClick(navigation->navigationBar()->backButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return journal.size() == 2; }, 5000));
    // Lets queued work run before the release of the popped screen is checked.
    ui_test::settle();
    EXPECT_EQ(journal, (std::vector<std::string> {"detail disappear", "root appear"}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->navigationBar()->isBackButtonVisible());
    EXPECT_TRUE(gone.expired()) << "the popped screen goes";
    // Popping when only the root is left returns nothing and keeps the root.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr) << "the root stays";
}

TEST_F(Controllers, PushWhileASlideRunsFinishesTheFirst)
{
    auto window = kit::ui::Window::create({0, 0, 390, 500});
    auto navigation = std::make_shared<kit::ui::NavigationController>(screen("root"));
    window->setRootViewController(navigation);
    window->show();
    journal.clear();
    navigation->pushViewController(screen("one"), true);
    // A second push during the first slide ends the first slide first, so "one appear" comes
    // before "two load".
    navigation->pushViewController(screen("two"), true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return journal.size() == 6; }, 5000));
    EXPECT_EQ(journal, (std::vector<std::string> {"one load 456", "root disappear", "one appear", "two load 456",
                                                  "one disappear", "two appear"}));
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(Controllers, FullScreenPresentationCompletesOnceTheScreenIsGone)
{
    auto window = kit::ui::Window::create({0, 0, 390, 500});
    auto tabs = std::make_shared<kit::ui::TabBarController>();
    auto under = screen("under");
    tabs->setViewControllers({under});
    window->setRootViewController(tabs);
    window->show();
    journal.clear();
    auto modal = screen("modal");
    bool presented = false;
    // The completion runs only after the slide, which is why presented is still false on the next
    // line.
    under->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_FALSE(presented);
    // The tab controller presents the screen because it is the top of the chain above "under", not
    // "under" itself.
    EXPECT_EQ(tabs->presentedViewController(), modal.get()) << "presented from the top of the chain";
    EXPECT_EQ(modal->presentingViewController(), tabs.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return presented; }, 5000));
    EXPECT_EQ(journal, (std::vector<std::string> {"modal load 500", "under disappear", "modal appear"}));

    journal.clear();
    bool dismissed = false;
    bool viewGoneAtCompletion = false;
    modal->dismissViewControllerAnimated(true, [&] {
        dismissed = true;
        // This records, at completion time, whether the view is already hidden, since dismissal
        // only counts as done once the screen is gone.
        viewGoneAtCompletion = !modal->view()->isVisible();
    });
    EXPECT_FALSE(dismissed);
    // The presentation link is cut at once, before the animation and completion run.
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dismissed; }, 5000));
    EXPECT_TRUE(viewGoneAtCompletion);
    EXPECT_EQ(journal, (std::vector<std::string> {"modal disappear", "under appear"}));
}

TEST_F(Controllers, ClosingTheWindowDuringAClosingMovementEndsIt)
{
    // For both styles, every outside reference, the window included, is dropped while the
    // dismissal animates. The modal must still be freed and its completion must still run.
    for (auto style : {kit::ui::ModalPresentationStyle::FullScreen, kit::ui::ModalPresentationStyle::OverFullScreen}) {
        auto window = kit::ui::Window::create({0, 0, 390, 500});
        auto under = screen("under");
        window->setRootViewController(under);
        window->show();
        auto modal = screen("modal");
        modal->setModalPresentationStyle(style);
        under->presentViewController(modal, false);
        bool dismissed = false;
        modal->dismissViewControllerAnimated(true, [&] { dismissed = true; });
        std::weak_ptr<kit::ui::ViewController> watch = modal;
        modal.reset();
        under.reset();
        window.reset();
        ui_test::settle(600);
        EXPECT_TRUE(watch.expired());
        EXPECT_TRUE(dismissed) << "the completion never ran";
    }
}

TEST_F(Controllers, OverFullScreenKeepsTheScreenBelowAppeared)
{
    auto window = kit::ui::Window::create({0, 0, 390, 500});
    auto under = screen("under");
    window->setRootViewController(under);
    window->show();
    journal.clear();
    auto overlay = screen("overlay");
    overlay->setModalPresentationStyle(kit::ui::ModalPresentationStyle::OverFullScreen);
    // An over-full-screen presentation never makes the screen below disappear, so "under" gets no
    // events.
    under->presentViewController(overlay, false);
    // The presenter dismisses what it presented.
    under->dismissViewControllerAnimated(false);
    EXPECT_EQ(journal, (std::vector<std::string> {"overlay load 500", "overlay appear", "overlay disappear"}));
}

TEST_F(Controllers, SecondPresentationStacksAboveTheFirst)
{
    auto window = kit::ui::Window::create({0, 0, 390, 500});
    auto under = screen("under");
    window->setRootViewController(under);
    window->show();
    auto first = screen("first");
    auto second = screen("second");
    under->presentViewController(first, false);
    // "under" already presents "first", so this second presentation goes on top of "first".
    under->presentViewController(second, false);
    EXPECT_EQ(first->presentedViewController(), second.get());
    // Dismissing from the bottom removes the whole stack, and the top screen goes too.
    under->dismissViewControllerAnimated(false);
    EXPECT_EQ(under->presentedViewController(), nullptr);
    EXPECT_FALSE(second->view()->isVisible());
}

TEST_F(Controllers, MainQueueRunsWorkFromAnyThreadOnTheMainThread)
{
    std::atomic<bool> ranOnMain {false};
    std::atomic<int> runs {0};
    std::thread worker([&] {
        kit::ui::MainQueue::async([&] {
            ranOnMain = kit::ui::MainQueue::isMainThread();
            ++runs;
        });
    });
    worker.join();
    // The posted work waits for the main event loop, which has not run since the worker finished.
    EXPECT_EQ(runs, 0) << "not before the event loop runs";
    // Running the event loop briefly lets the queued work run once, on the main thread.
    ui_test::settle(20);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ranOnMain);
}

TEST_F(Controllers, MainQueueAfterWaitsItsDelay)
{
    QElapsedTimer clock;
    qint64 ranAfter = -1;
    clock.start();
    std::thread worker([&] { kit::ui::MainQueue::after(0.3, [&] { ranAfter = clock.elapsed(); }); });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranAfter >= 0; }, 5000));
    // The 0.3-second delay is 300 ms; the check allows 10 ms of slack below it.
    EXPECT_GE(ranAfter, 290) << "never before its delay";
}

TEST_F(Controllers, NotificationsArriveAtOnceOnThePostingThread)
{
    auto& center = kit::ui::NotificationCenter::defaultCenter();
    std::vector<std::thread::id> threads;
    std::mutex lock;
    // The returned observer keeps the registration alive; resetting it ends the registration.
    auto observer = center.addObserverForName("test.update", [&](const kit::ui::Notification& n) {
        EXPECT_EQ(n.name, "test.update");
        // Handlers run on whichever thread posts, so the shared vector needs the lock.
        std::lock_guard guard(lock);
        threads.push_back(std::this_thread::get_id());
    });
    // A registration for another name must never be called.
    auto other = center.addObserverForName("test.other", [&](const kit::ui::Notification&) { ADD_FAILURE(); });
    center.postNotificationName("test.update");
    // Delivery is synchronous: the handler has already run when post returns.
    ASSERT_EQ(threads.size(), 1u) << "delivered before post returns";
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        center.postNotificationName("test.update");
    });
    worker.join();
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[1], workerId);
    observer.reset();
    center.postNotificationName("test.update");
    EXPECT_EQ(threads.size(), 2u) << "nothing after the registration ends";
}

TEST_F(Controllers, EndingARegistrationWaitsForARunningDelivery)
{
    auto& center = kit::ui::NotificationCenter::defaultCenter();
    std::atomic<bool> inside {false}, finished {false};
    auto observer = std::make_unique<kit::ui::NotificationObserver>(
        center.addObserverForName("test.slow", [&](const kit::ui::Notification&) {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished = true;
        }));
    std::thread poster([&] { center.postNotificationName("test.slow"); });
    // Busy-waits until the handler is running on the poster thread.
    while (!inside)
        std::this_thread::yield();
    // Ending the registration must block until the running handler returns, which is why finished
    // is already true right after.
    observer.reset(); // the observer's owner goes while the handler runs elsewhere
    EXPECT_TRUE(finished);
    poster.join();
}

TEST_F(Controllers, RegistrationsFromManyThreadsAtOnce)
{
    auto& center = kit::ui::NotificationCenter::defaultCenter();
    std::atomic<int> received {0};
    std::vector<std::thread> threads;
    // The vector is sized before the threads start, so each thread writes only its own element and
    // nothing is reallocated.
    std::vector<kit::ui::NotificationObserver> observers(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            observers[size_t(i)] = center.addObserverForName("test.many", [&](const kit::ui::Notification&) { ++received; });
            // The unrelated posts run alongside the registrations in other threads.
            center.postNotificationName("test.unrelated");
        });
    for (auto& t : threads)
        t.join();
    // Posted after every registration is in place, so all 8 handlers receive it.
    center.postNotificationName("test.many");
    EXPECT_EQ(received, 8);
}

// A table of numbered rows whose cells count how they were made.
class Rows : public kit::ui::TableViewDataSource, public kit::ui::TableViewDelegate {
public:
    long numberOfRowsInSection(kit::ui::TableView&, long) override { return long(texts.size()); }
    kit::ui::TableViewCell* cellForRowAtIndexPath(kit::ui::TableView& table, const kit::ui::IndexPath& path) override
    {
        // Cells are reused by the identifier "row". A new cell, counted in made, is built only
        // when none is free.
        auto* cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = new kit::ui::TableViewCell(kit::ui::TableViewCellStyle::Subtitle, "row");
            ++made;
        }
        // Every shown part is set on each use, so a reused cell carries nothing from its earlier
        // row.
        cell->textLabel()->setText(texts[size_t(path.row)].first);
        cell->detailTextLabel()->setText(texts[size_t(path.row)].second);
        cell->setAccessoryType(kit::ui::TableViewCellAccessoryType::DetailButton);
        return cell;
    }
    double heightForRowAtIndexPath(kit::ui::TableView&, const kit::ui::IndexPath&) override { return 52; }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, const kit::ui::IndexPath& path) override
    {
        chosen.push_back(path.row);
        // Records whether the row was still selected when the delegate heard of it, before
        // deselecting it with animation.
        selectedWhenChosen = table.indexPathForSelectedRow().has_value();
        table.deselectRowAtIndexPath(path, true);
    }
    void accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView&, const kit::ui::IndexPath& path) override
    {
        accessories.push_back(path.row);
    }

    std::vector<std::pair<std::string, std::string>> texts;
    int made = 0;
    std::vector<long> chosen;
    std::vector<long> accessories;
    bool selectedWhenChosen = false;
};

class Table : public Controllers {
protected:
    void SetUp() override
    {
        Controllers::SetUp();
        table = new kit::ui::TableView({0, 0, 320, 520});
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        screenWindow.root->view()->addSubview(table);
        for (int i = 0; i < 100; ++i)
            rows.texts.emplace_back("第" + std::to_string(i) + "行", i % 2 ? "detail " + std::to_string(i) : "");
        table->reloadData();
        ui_test::settle();
    }
    // rows is destroyed before screenWindow, which holds the table, so the table must stop
    // pointing at rows first.
    void TearDown() override
    {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }

    ui_test::TestWindow screenWindow;
    Rows rows;
    kit::ui::TableView* table = nullptr;
};

TEST_F(Table, OnlyRowsOnScreenHaveCellsAndCellsAreReused)
{
    EXPECT_EQ(table->numberOfRowsInSection(0), 100);
    // Row 3 starts at 3 × 52 = 156.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}).y, 156);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}).height, 52);
    // 520 / 52 = 10 rows fit, so exactly 10 cells exist.
    EXPECT_EQ(table->visibleCells().size(), 10u) << "520 points of 52-point rows";
    EXPECT_EQ(rows.made, 10);
    table->scrollToRowAtIndexPath({0, 99});
    ui_test::settle();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    ASSERT_NE(table->cellForRowAtIndexPath({0, 99}), nullptr);
    // Scrolling to the end may create at most two extra cells; the rest are reused.
    EXPECT_LE(rows.made, 12) << "cells scrolled away come back for the new rows";
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 99})->textLabel()->text(), "第99行");
}

TEST_F(Table, ReusedCellShowsOnlyItsNewRow)
{
    // Row 1 is odd, so the cell about to be reused shows a detail text.
    ASSERT_EQ(table->cellForRowAtIndexPath({0, 1})->detailTextLabel()->text(), "detail 1");
    rows.texts = {{"only", ""}};
    table->reloadData();
    ASSERT_EQ(table->visibleCells().size(), 1u);
    auto* cell = table->cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(cell->textLabel()->text(), "only");
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
    EXPECT_EQ(cell->style(), kit::ui::TableViewCellStyle::Subtitle);
}

TEST_F(Table, TapSelectsTheRowAndTheDeselectionFades)
{
    auto* cell = table->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(cell, nullptr);
    // y = 2 × 52 + 20 = 124 falls inside row 2, which spans 104 to 156.
    QTest::mouseClick(table->scrollArea()->viewport(), Qt::LeftButton, {}, QPoint(100, 2 * 52 + 20));
    EXPECT_EQ(rows.chosen, std::vector<long> {2});
    EXPECT_TRUE(rows.selectedWhenChosen);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(cell->isSelected());
    // Just after the deselection, the corner of the cell is still darker than white because the
    // highlight is fading.
    QColor during = cell->grab().toImage().pixelColor(5, 5);
    EXPECT_LT(during.lightness(), 250) << "the grey is still fading";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell->grab().toImage().pixelColor(5, 5) == QColor(Qt::white); }, 5000));
}

TEST_F(Table, DetailButtonTellsTheDelegateWithoutChoosingTheRow)
{
    auto* cell = table->cellForRowAtIndexPath({0, 4});
    ASSERT_NE(cell, nullptr);
    // The accessory button is visible on every cell because cellForRowAtIndexPath sets the detail
    // button for each row.
    ASSERT_TRUE(cell->accessoryButton()->isVisible());
    QTest::mouseClick(cell->accessoryButton(), Qt::LeftButton);
    EXPECT_EQ(rows.accessories, std::vector<long> {4});
    EXPECT_TRUE(rows.chosen.empty());
}

TEST_F(Table, KeyboardMovesAndChooses)
{
    table->scrollArea()->setFocus();
    // Two Down presses and Return choose row 1, so the first Down lands on row 0.
    QTest::keyClick(table->scrollArea(), Qt::Key_Down);
    QTest::keyClick(table->scrollArea(), Qt::Key_Down);
    QTest::keyClick(table->scrollArea(), Qt::Key_Return);
    EXPECT_EQ(rows.chosen, std::vector<long> {1});
}

} // namespace
