#pragma once

// A documents folder of 10,000 result files of about 2 KB, each a realistic
// answer of about 15 lines of mixed English and Chinese, made once per
// benchmark program and removed at exit; and the floor that the store's
// readers are measured against: merely reading those files.

#include "kit/FileManager.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace result_store_fixture {

constexpr int fileCount = 10000;

// One answer as the service sends it (members in the service's order): 15
// lines of 6 to 11 words, about 2 KB in all.
inline std::string makeAnswer(std::mt19937& random, long logId)
{
    static const char* const englishWords[] = {"Invoice", "Total", "amount", "due", "Shanghai", "Road",
                                               "No.", "Tel", "Date", "Payment", "received", "with",
                                               "thanks", "Order", "item", "Qty"};
    static const char* const chineseWords[] = {"发票", "合计", "金额", "上海市", "浦东新区", "世纪大道",
                                               "电话", "日期", "付款", "收到", "谢谢", "订单",
                                               "商品", "数量", "单价", "备注"};
    constexpr int lines = 15;
    nlohmann::ordered_json value;
    value["log_id"] = 2471272194000000000L + logId;
    value["words_result_num"] = lines;
    nlohmann::ordered_json result = nlohmann::ordered_json::array();
    for (int i = 0; i < lines; ++i) {
        std::string words;
        int count = 6 + static_cast<int>(random() % 6);
        for (int w = 0; w < count; ++w) {
            if (random() % 2) {
                words += englishWords[random() % std::size(englishWords)];
                words += ' ';
            } else {
                words += chineseWords[random() % std::size(chineseWords)];
            }
        }
        nlohmann::ordered_json location;
        location["width"] = 200 + random() % 800;
        location["top"] = 40 * i + random() % 10;
        location["left"] = random() % 100;
        location["height"] = 24 + random() % 16;
        result.push_back({{"location", location}, {"words", words}});
    }
    value["words_result"] = result;
    return value.dump();
}

// The store with its result files. XDG_DATA_HOME points into a temporary
// folder from the first use on, so every store made afterwards reads these.
class Store {
public:
    static Store& shared()
    {
        static Store store;
        return store;
    }

    const std::string& directory() const { return m_directory; }
    // The result files' paths in the order the folder lists them.
    const std::vector<std::string>& paths() const { return m_paths; }
    size_t totalBytes() const { return m_totalBytes; }

    // Drops the files' pages from the page cache.
    void evict() const
    {
        for (const std::string& path : m_paths) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
    }

    ~Store() { std::filesystem::remove_all(m_root); }

private:
    Store()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wordcapture-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        ::setenv("XDG_DATA_HOME", m_root.c_str(), 1);
        m_directory = kit::FileManager::documentsDirectory();
        kit::FileManager::createDirectories(m_directory);

        std::mt19937 random(20170305);
        for (int i = 0; i < fileCount; ++i) {
            // One answer per second, as the recognition request names them.
            char stem[32];
            int seconds = i;
            std::snprintf(stem, sizeof stem, "2017_03_%02d_%02d_%02d_%02d", 5 + seconds / 86400,
                          seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
            std::string answer = makeAnswer(random, i);
            std::ofstream(m_directory + "/" + stem + ".jw.data", std::ios::binary) << answer;
            m_totalBytes += answer.size();
        }
        std::vector<std::string> names =
            kit::FileManager::contentsOfDirectoryAtPath(m_directory).value_or(std::vector<std::string> {});
        for (const std::string& name : names)
            m_paths.push_back(m_directory + "/" + name);
        ::sync();
    }

    std::string m_root;
    std::string m_directory;
    std::vector<std::string> m_paths;
    size_t m_totalBytes = 0;
};

enum class Cache { Warm, Cold };

// Before each timed iteration: a cold case drops the files' pages (folder
// entries and inodes stay cached).
inline void prepare(benchmark::State& state, Cache cache)
{
    if (cache == Cache::Cold) {
        state.PauseTiming();
        Store::shared().evict();
        state.ResumeTiming();
    }
}

inline void finish(benchmark::State& state)
{
    const Store& store = Store::shared();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(store.paths().size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(store.totalBytes()));
}

// Reads the whole of one open file into the buffer; answers the bytes read.
inline size_t readWhole(int fd, std::vector<char>& buffer)
{
    size_t total = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        total += static_cast<size_t>(n);
    }
    return total;
}

// The floor: open, read and close every result file, in listing order, into
// one reused buffer.
inline void BM_ReadFilesOnly(benchmark::State& state, Cache cache)
{
    const Store& store = Store::shared();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        prepare(state, cache);
        size_t total = 0;
        for (const std::string& path : store.paths()) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                state.SkipWithError("cannot open a result file");
            total += readWhole(fd, buffer);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    finish(state);
}

// The least of the repetitions: on a shared machine the fastest run is the
// one least disturbed by other work.
inline double fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

} // namespace result_store_fixture
