#include "archive/KWCachedSandbox.h"
#include "archive/RecordList.h"

#include "kit/FileManager.h"
#include "kit/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::LogCapture;
using testing_support::ScopedUserDirectories;

// A writer process saves answers one after another and tells the parent
// through a pipe about each save call that returned true. The parent lists
// the store all the while and kills the writer with SIGKILL at a random
// moment; the writer may die anywhere in a save: while writing the bytes,
// while flushing them, while giving the file its name, or between the save
// and the acknowledgement. Afterwards every acknowledged answer must be
// listed, and no listing, during or after, may ever show a file that is not
// one whole answer.
class StoreCrash : public testing::Test {
protected:
    static constexpr int rounds = 150;
    static constexpr auto longestLife = std::chrono::microseconds(30000);

    // Answers from about 100 bytes to about 50 KB, so that kills land in
    // short and in long writes. The number of lines is part of the answer's
    // identity so that a record can be checked without the text.
    static int lineCount(int index) { return 1 + (index * 379) % 600; }
    static long logId(int round, int index) { return round * 100000L + index; }

    static std::string makeAnswer(int round, int index)
    {
        nlohmann::json lines = nlohmann::json::array();
        for (int i = 0; i < lineCount(index); ++i)
            lines.push_back({{"words", "第" + std::to_string(i) + "行 line " + std::to_string(i)},
                             {"location", {{"left", i}, {"top", 2 * i}, {"width", 300}, {"height", 24}}}});
        return nlohmann::json {{"log_id", logId(round, index)}, {"words_result_num", lineCount(index)},
                               {"words_result", std::move(lines)}}
            .dump();
    }

    const std::string& answer(int round, int index)
    {
        auto [at, made] = m_answers.try_emplace({round, index});
        if (made)
            at->second = makeAnswer(round, index);
        return at->second;
    }

    // Several saves in a row share a stem, as answers within one second do.
    static std::string stem(int round, int index)
    {
        return "2017_03_05_14_" + std::to_string(10 + round) + "_" + std::to_string(10 + index / 3);
    }

    // The writer's whole life; it never returns.
    [[noreturn]] static void runWriter(int round, int acknowledgements)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        kit::setLogSink([](std::string_view) {});
        for (int index = 0; index < 100000; ++index) {
            if (!KWCachedSandbox().writeData(makeAnswer(round, index), stem(round, index)))
                ::_exit(3);
            if (::write(acknowledgements, &index, sizeof index) != sizeof index)
                ::_exit(4);
        }
        ::_exit(5);
    }

    // Checks one listing through both readers: each value is a whole answer
    // that some writer saved. Returns the identities it saw.
    std::set<long> checkListing()
    {
        std::set<long> seen;
        for (const nlohmann::json& value : KWCachedSandbox().getListData()) {
            const long id = value.is_object() ? value.value("log_id", -1L) : -1L;
            const int round = static_cast<int>(id / 100000), index = static_cast<int>(id % 100000);
            if (id < 0 || round >= rounds) {
                ADD_FAILURE() << "listed a value that no writer saved: " << value.dump().substr(0, 200);
                continue;
            }
            EXPECT_EQ(value.dump(), answer(round, index)) << "answer " << id << " is not whole";
            seen.insert(id);
        }
        for (const auto& record : readAllRecords()) {
            const long id = std::stol(record->log_id());
            EXPECT_EQ(record->words_result().size(), static_cast<size_t>(lineCount(static_cast<int>(id % 100000))))
                << "record " << id << " lost lines";
        }
        return seen;
    }

    ScopedUserDirectories m_user;
    LogCapture m_log;
    std::map<std::pair<int, int>, std::string> m_answers;
};

TEST_F(StoreCrash, EveryAcknowledgedWriteIsListedAndEveryListedFileIsWhole)
{
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> life(0, longestLife.count());

    std::set<long> acknowledged;
    int listings = 0, killedInRound = 0;
    for (int round = 0; round < rounds; ++round) {
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        const pid_t writer = ::fork();
        ASSERT_NE(writer, -1);
        if (writer == 0) {
            ::close(pipe[0]);
            runWriter(round, pipe[1]);
        }
        ::close(pipe[1]);

        // The kill comes on time whatever a listing is doing, so that the
        // store grows by one writer's life per round, not by a listing's.
        std::atomic<bool> killed = false;
        std::thread killer([&, life = std::chrono::microseconds(life(random))] {
            std::this_thread::sleep_for(life);
            ::kill(writer, SIGKILL);
            killed = true;
        });
        do {
            checkListing();
            ++listings;
        } while (!killed);
        killer.join();
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended on its own, status " << status << " (3: a save failed)";
        ++killedInRound;

        int index = 0;
        ssize_t got;
        while ((got = ::read(pipe[0], &index, sizeof index)) == sizeof index)
            acknowledged.insert(logId(round, index));
        EXPECT_EQ(got, 0) << "a torn acknowledgement";
        ::close(pipe[0]);

        // With the writer gone, the listing must hold everything it acknowledged.
        std::set<long> listed = checkListing();
        ++listings;
        for (long id : acknowledged)
            EXPECT_TRUE(listed.count(id)) << "acknowledged answer " << id << " is not listed";
        if (HasFailure())
            break;
    }

    // Only whole result files carry the extension; what a killed writer
    // leaves is at most one hidden temporary file, never listed.
    size_t resultFiles = 0, temporaries = 0;
    for (const std::string& name : kit::FileManager::contentsOfDirectoryAtPath(m_user.documents()).value_or(std::vector<std::string> {})) {
        if (name.ends_with(".jw.data"))
            ++resultFiles;
        else if (name.starts_with(".") && name.ends_with(".tmp"))
            ++temporaries;
        else
            ADD_FAILURE() << "unexpected entry " << name;
    }
    EXPECT_EQ(KWCachedSandbox().getListData().size(), resultFiles);
    EXPECT_EQ(readAllRecords().size(), resultFiles);
    EXPECT_LE(temporaries, static_cast<size_t>(killedInRound));
    EXPECT_GE(resultFiles, acknowledged.size());
    EXPECT_FALSE(m_log.contains("left out")) << "a listing met a file that is not a whole answer";

    std::printf("[ figures  ] %d rounds, %d listings, %zu acknowledged writes, %zu result files, %zu temporaries left by kills\n",
                rounds, listings, acknowledged.size(), resultFiles, temporaries);
}

} // namespace
