// Listing the result store and applying the reading rule to every answer,
// against merely reading the same files: 10,000 result files of about 2 KB,
// each a realistic answer of about 15 lines of mixed English and Chinese.
//
// Each case runs warm (files in the page cache) and cold-ish (the files'
// pages dropped from the cache before every iteration with
// posix_fadvise(DONTNEED); folder entries and inodes stay cached).

#include "archive/KWCachedSandbox.h"
#include "archive/KWOCRRecognitionModel.h"
#include "archive/KWOCRRecognitionReader.h"
#include "bench/ResultStoreFixture.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace result_store_fixture;

// The same with each file opened relative to the open folder, as the store
// does, for a floor without the per-file path lookup.
void BM_ReadFilesOnlyRelative(benchmark::State& state, Cache cache)
{
    const Store& store = Store::shared();
    std::vector<std::string> names;
    for (const std::string& path : store.paths())
        names.push_back(path.substr(store.directory().size() + 1));
    int directory = ::open(store.directory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        prepare(state, cache);
        size_t total = 0;
        for (const std::string& name : names) {
            int fd = ::openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                state.SkipWithError("cannot open a result file");
            total += readWhole(fd, buffer);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    ::close(directory);
    finish(state);
}

// What the documents list does on a refresh, short of the table: list the
// store, parse every file, and apply the reading rule to every value.
void BM_ListAndReadingRule(benchmark::State& state, Cache cache)
{
    const Store& store = Store::shared();
    size_t records = 0;
    for (auto _ : state) {
        prepare(state, cache);
        std::vector<std::shared_ptr<KWOCRRecognitionModel>> all;
        for (const nlohmann::json& value : KWCachedSandbox().getListData())
            if (auto record = KWOCRRecognitionModel::fromAnswer(value))
                all.push_back(std::move(record));
        records = all.size();
        benchmark::DoNotOptimize(all.data());
    }
    if (records != store.paths().size())
        state.SkipWithError("not every answer gave a record");
    finish(state);
}

// The same records read straight from the files' bytes, as the documents list
// does it.
void BM_RecordsFromBytes(benchmark::State& state, Cache cache)
{
    const Store& store = Store::shared();
    size_t records = 0;
    for (auto _ : state) {
        prepare(state, cache);
        KWOCRRecognitionReader::Records all = KWOCRRecognitionReader().recordsInStore();
        records = all.size();
        benchmark::DoNotOptimize(all.data());
    }
    if (records != store.paths().size())
        state.SkipWithError("not every answer gave a record");
    finish(state);
}

// The listing alone, to see what parsing costs apart from the reading rule.
void BM_ListOnly(benchmark::State& state, Cache cache)
{
    for (auto _ : state) {
        prepare(state, cache);
        std::vector<nlohmann::json> list = KWCachedSandbox().getListData();
        benchmark::DoNotOptimize(list.data());
    }
    finish(state);
}

} // namespace

BENCHMARK_CAPTURE(BM_ReadFilesOnly, warm, Cache::Warm)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ReadFilesOnlyRelative, warm, Cache::Warm)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ListOnly, warm, Cache::Warm)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ListAndReadingRule, warm, Cache::Warm)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_RecordsFromBytes, warm, Cache::Warm)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ReadFilesOnly, cold, Cache::Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ReadFilesOnlyRelative, cold, Cache::Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_ListAndReadingRule, cold, Cache::Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_RecordsFromBytes, cold, Cache::Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
