/*
 * Shows the kept recognition records as a table and keeps it current. Loading builds the table
 * over the root view, subscribes to the update notification and reads the records. Each
 * notification rereads every record on the main thread, and the cells and the detail screen are
 * fed from the same records vector.
 */
#include "archive/KWDocumentationController.h"

#include "archive/FollowSuperviewSize.h"
#include "archive/KWWordsDetailViewController.h"
#include "archive/RecordList.h"
#include "archive/WordsText.h"
#include "kit/ui/MainQueue.h"
#include "kit/ui/NavigationController.h"

using namespace kit::ui;

KWDocumentationController::~KWDocumentationController()
{
    // Ends the registration before the members go: once reset, no delivery
    // to this screen is running on any thread.
    m_observer.reset();
    // Its delegate and data source are cleared so that the table keeps no pointers to this
    // destroyed screen.
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
    }
}

void KWDocumentationController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle("Latest Documentes");

    m_tableView = new TableView(view()->frame(), TableViewStyle::Plain);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    view()->addSubview(m_tableView);
    // Loaded at the root view's frame; on a desktop the window can be resized
    // afterwards, and the table follows it.
    FollowSuperviewSize::install(m_tableView, view());

    // The token is kept in m_observer, and the registration lasts until the destructor resets it.
    m_observer = NotificationCenter::defaultCenter().addObserverForName(
        notificationName, [this](const Notification&) { recognitionUpdated(); });

    refreshOCRWords();
}

void KWDocumentationController::recognitionUpdated()
{
    if (MainQueue::isMainThread()) {
        refreshOCRWords();
        return;
    }
    // The screen may be gone by the time the main queue runs the refresh.
    std::weak_ptr<ViewController> weak = weak_from_this();
    MainQueue::async([weak] {
        if (auto screen = std::static_pointer_cast<KWDocumentationController>(weak.lock()))
            screen->refreshOCRWords();
    });
}

void KWDocumentationController::refreshOCRWords()
{
    m_allData = readAllRecords();
    // The table is null until viewDidLoad, so an early refresh only fills the records.
    if (m_tableView)
        m_tableView->reloadData();
}

long KWDocumentationController::numberOfRowsInSection(TableView&, long)
{
    return long(m_allData.size());
}

double KWDocumentationController::heightForRowAtIndexPath(TableView&, const IndexPath&)
{
    return rowHeight;
}

TableViewCell* KWDocumentationController::cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    TableViewCell* cell = tableView.dequeueReusableCellWithIdentifier(cellIdentifier);
    // Cells are reused by identifier; a new subtitle cell is made only when none is free.
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Subtitle, cellIdentifier);

    // at throws on a row past the records instead of reading beyond them.
    const KWOCRRecognitionModel& record = *m_allData.at(size_t(indexPath.row));
    cell->textLabel()->setText(words_text::firstLine(record));
    cell->detailTextLabel()->setText(words_text::secondLine(record));
    cell->setAccessoryType(TableViewCellAccessoryType::DetailButton);
    return cell;
}

void KWDocumentationController::didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);

    auto detail = std::make_shared<KWWordsDetailViewController>();
    // The detail screen shares the same record object through its shared_ptr rather than a copy.
    detail->setOcrModel(m_allData.at(size_t(indexPath.row)));
    // Without a navigation controller, the detail screen is built and then dropped.
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(detail, true);
}
