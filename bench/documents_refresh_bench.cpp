// A refresh of the documents list (listing, parsing, the reading rule and
// the reload of the table, whose visible cells are filled in) over 10,000
// result files of about 2 KB, against merely reading the same files. The
// screen sits in a shown window on Qt's offscreen platform.
//
// Each case runs warm (files in the page cache) and cold-ish (the files'
// pages dropped from the cache before every iteration).

#include "archive/KWDocumentationController.h"
#include "bench/ResultStoreFixture.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace result_store_fixture;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_documents_refresh";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The documents list as the root of a navigation stack in a shown window, as
// the application holds it; its view, and so its first refresh, is loaded.
struct ShownList {
    ShownList()
    {
        Store::shared();
        application();
        screen = std::make_shared<KWDocumentationController>();
        navigation = std::make_shared<kit::ui::NavigationController>(screen);
        window = kit::ui::Window::create();
        window->setRootViewController(navigation);
        window->show();
        QApplication::processEvents();
    }

    std::shared_ptr<KWDocumentationController> screen;
    std::shared_ptr<kit::ui::NavigationController> navigation;
    std::shared_ptr<kit::ui::Window> window;
};

ShownList& shownList()
{
    static ShownList* list = new ShownList;
    return *list;
}

void BM_Refresh(benchmark::State& state, Cache cache)
{
    KWDocumentationController& screen = *shownList().screen;
    for (auto _ : state) {
        prepare(state, cache);
        screen.refreshOCRWords();
        benchmark::DoNotOptimize(screen.allData().data());
    }
    if (screen.allData().size() != Store::shared().paths().size())
        state.SkipWithError("not every answer gave a row");
    else if (screen.tableView()->visibleCells().empty())
        state.SkipWithError("the table shows no rows");
    finish(state);
}

} // namespace

BENCHMARK_CAPTURE(BM_ReadFilesOnly, warm, Cache::Warm)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Refresh, warm, Cache::Warm)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ReadFilesOnly, cold, Cache::Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_Refresh, cold, Cache::Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
