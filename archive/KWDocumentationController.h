#pragma once

#include "archive/KWOCRRecognitionModel.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <vector>

// The documents list: one row per kept result that holds at least one line,
// in the store's listing order. Rebuilt when the view loads and on every
// "kDocumentationRecognitionUpdate"; choosing a row pushes a words detail
// screen for its record. Used on the main thread only.
class KWDocumentationController : public kit::ui::ViewController,
                                  public kit::ui::TableViewDelegate,
                                  public kit::ui::TableViewDataSource {
public:
    using Records = std::vector<std::shared_ptr<KWOCRRecognitionModel>>;

    static constexpr const char* notificationName = "kDocumentationRecognitionUpdate";
    static constexpr const char* cellIdentifier = "docs_cell_reused";
    static constexpr double rowHeight = 52;

    ~KWDocumentationController() override;

    void viewDidLoad() override;

    // Reads every result file again, replaces allData and reloads the table.
    void refreshOCRWords();

    kit::ui::TableView* tableView() const { return m_tableView; }
    void setTableView(kit::ui::TableView* tableView) { m_tableView = tableView; }
    const Records& allData() const { return m_allData; }
    void setAllData(Records allData) { m_allData = std::move(allData); }

    long numberOfRowsInSection(kit::ui::TableView& tableView, long section) override;
    double heightForRowAtIndexPath(kit::ui::TableView& tableView, const kit::ui::IndexPath& indexPath) override;
    kit::ui::TableViewCell* cellForRowAtIndexPath(kit::ui::TableView& tableView,
                                                  const kit::ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& tableView, const kit::ui::IndexPath& indexPath) override;

private:
    void recognitionUpdated();

    kit::ui::TableView* m_tableView = nullptr; // owned by the root view
    Records m_allData;
    kit::ui::NotificationObserver m_observer;
};
