/*
 * Tests KWCachedSandbox, which keeps answers as files named by a stem plus ".jw.data" in the
 * user's documents folder. Each test gets its own folders from ScopedUserDirectories and reads the
 * store's log through LogCapture. Those log lines are part of what is checked: a path line and
 * then a success or failure line for each write, and one line for each file a listing leaves out.
 * The cases cover which names are listed and in what order, numbered names that keep earlier
 * answers, refused names, and failed writes that leave no file. They also cover many threads or
 * processes writing one stem while listings run.
 */
#include "archive/KWCachedSandbox.h"

#include "kit/FileManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <grp.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::LogCapture;
using testing_support::ScopedUserDirectories;
using testing_support::TempDirectory;
namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Entry names of a folder in the order the file system returns them.
std::vector<std::string> entriesOf(const std::string& directory)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// Members are built in declaration order, so the folders and the log capture exist before the
// store is constructed.
class KWCachedSandboxTest : public testing::Test {
protected:
    std::string documents() const { return m_user.documents(); }
    // Writes the content as-is into the documents folder, bypassing the store, and returns the
    // full path.
    std::string put(const std::string& name, const std::string& content) const
    {
        std::string path = documents() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    ScopedUserDirectories m_user;
    LogCapture m_log;
    KWCachedSandbox m_store;
};

TEST_F(KWCachedSandboxTest, EmptyOrMissingFolderListsNothing)
{
    EXPECT_TRUE(m_store.getListData().empty());
    put("x.json", R"({"a": 1})");
    // A .json name does not end in the store's extension.
    EXPECT_TRUE(m_store.getListData().empty());
    // A removed folder also lists nothing rather than failing.
    fs::remove_all(documents());
    EXPECT_TRUE(m_store.getListData().empty());
}

TEST_F(KWCachedSandboxTest, ListsExactlyTheNamesEndingInTheExtension)
{
    // Only names that end exactly in ".jw.data", with matching case, are to be listed, the bare
    // ".jw.data" included. The ".bak", ".dat" and upper-case names are left out.
    put("x.data", R"({"name": "x.data"})");
    put("x.jw.data.bak", R"({"name": "x.jw.data.bak"})");
    put("X.JW.DATA", R"({"name": "X.JW.DATA"})");
    put("x.jw.dat", R"({"name": "x.jw.dat"})");
    put("notes.jw.data", R"({"name": "notes.jw.data"})");
    put(".jw.data", R"({"name": ".jw.data"})");
    // A top-level array is listed like an object.
    put("2017_03_05_14_07_09.jw.data", R"(["an", "array"])");

    // The expected order is the directory's own, so the listing is checked to follow readdir order
    // rather than a sorted one.
    std::vector<std::string> expectedOrder;
    for (const std::string& name : entriesOf(documents()))
        if (name == "notes.jw.data" || name == ".jw.data" || name == "2017_03_05_14_07_09.jw.data")
            expectedOrder.push_back(name);
    std::vector<nlohmann::json> list = m_store.getListData();
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], nlohmann::json::parse(readFile(documents() + "/" + expectedOrder[i]))) << i;
    EXPECT_TRUE(m_log.lines().empty()) << "a listing of good files logs nothing";
}

TEST_F(KWCachedSandboxTest, WrittenAnswerIsListedAndReadBackByteForByte)
{
    // Odd spacing, non-ASCII text and a trailing line feed must all survive.
    const std::string answer = "  {\"log_id\" : 9,\"words_result\":[{\"words\":\"你好\\u4e16\"}]}\n";
    // The extension is appended to the stem, and the answer's bytes are not reformatted.
    m_store.writeData(answer, "2017_03_05_14_07_09");

    const std::string path = documents() + "/2017_03_05_14_07_09.jw.data";
    // Each write logs the chosen path, then the success line.
    EXPECT_EQ(m_log.lines(), (std::vector<std::string> {"filepath=" + path, "写入成功！"}));
    EXPECT_EQ(entriesOf(documents()), std::vector<std::string> {"2017_03_05_14_07_09.jw.data"});
    EXPECT_EQ(m_store.getDataByFileName("2017_03_05_14_07_09.jw.data"), answer);
    EXPECT_EQ(m_store.getDataByFileName("2017_03_05_14_07_09"), std::nullopt) << "no extension is added";

    std::vector<nlohmann::json> list = m_store.getListData();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], nlohmann::json::parse(answer));
}

// The numbering comes from the files on disk: fresh KWCachedSandbox objects still pick -2 and -3,
// and the first copy carries no number rather than -1.
TEST_F(KWCachedSandboxTest, SameStemTwiceKeepsBothAnswers)
{
    m_store.writeData(R"({"n": 1})", "2017_03_05_14_07_09");
    KWCachedSandbox().writeData(R"({"n": 2})", "2017_03_05_14_07_09");
    KWCachedSandbox().writeData(R"({"n": 3})", "2017_03_05_14_07_09");

    const std::string base = documents() + "/2017_03_05_14_07_09";
    EXPECT_EQ(readFile(base + ".jw.data"), R"({"n": 1})");
    EXPECT_EQ(readFile(base + "-2.jw.data"), R"({"n": 2})");
    EXPECT_EQ(readFile(base + "-3.jw.data"), R"({"n": 3})");
    EXPECT_EQ(entriesOf(documents()).size(), 3u);
    EXPECT_EQ(m_log.lines(), (std::vector<std::string> {"filepath=" + base + ".jw.data", "写入成功！",
                                                        "filepath=" + base + "-2.jw.data", "写入成功！",
                                                        "filepath=" + base + "-3.jw.data", "写入成功！"}));
    EXPECT_EQ(m_store.getListData().size(), 3u);
}

TEST_F(KWCachedSandboxTest, AnExistingFileIsNeverReplaced)
{
    // Even a file that is not a result (here: empty) keeps its name and bytes.
    put("stem.jw.data", "");
    // The occupied name is skipped just as if it held a real answer, giving stem-2.
    m_store.writeData(R"({"n": 1})", "stem");
    EXPECT_EQ(readFile(documents() + "/stem.jw.data"), "");
    EXPECT_EQ(readFile(documents() + "/stem-2.jw.data"), R"({"n": 1})");
}

TEST_F(KWCachedSandboxTest, RefusesNamesOutsideTheStore)
{
    // Each refused name would reach a readable file if it were used as a path.
    TempDirectory outside;
    const std::string absolute = outside.write("y", "outside");
    put("..x", R"({"inside": true})");
    // This is the target of "../x". Because it exists, a refusal shows that the name was rejected,
    // not merely missing.
    std::ofstream(m_user.root() + "/data/wordcapture/x") << "outside";
    fs::create_directory(documents() + "/a");
    std::ofstream(documents() + "/a/b") << "nested";

    for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string("."), std::string(".."), absolute})
        EXPECT_EQ(m_store.getDataByFileName(name), std::nullopt) << name;
    // These are eight bytes with a NUL after "..x". A C path would stop at the NUL and open the
    // existing "..x", so the name must be refused as a whole.
    EXPECT_EQ(m_store.getDataByFileName(std::string("..x\0junk", 8)), std::nullopt) << "embedded NUL";
    EXPECT_EQ(m_store.getDataByFileName("..x"), R"({"inside": true})") << "dots inside a name are fine";
    EXPECT_EQ(m_store.getDataByFileName("missing.jw.data"), std::nullopt);
    EXPECT_EQ(m_store.getDataByFileName("a"), std::nullopt) << "a folder is not a file";
}

TEST_F(KWCachedSandboxTest, LeavesOutUnreadableAndNonJSONFilesWithOneLineEach)
{
    put("good.jw.data", R"({"words_result": [{"words": "ok"}]})");
    // Only good.jw.data is to be listed. Each of the other six entries must give exactly one log
    // line ending in "=" and its path.
    put("cut.jw.data", R"({"words_result": [{"words": "o)");
    // A JSON string at top level is refused even though it parses.
    put("scalar.jw.data", R"("just text")");
    put("empty.jw.data", "");
    // A lone 0xE9 byte is not valid UTF-8, so the JSON parser rejects it.
    put("latin1.jw.data", "{\"words\": \"caf\xe9\"}");
    // The folder and the dangling link carry the extension but cannot be read as files.
    fs::create_directory(documents() + "/folder.jw.data");
    fs::create_symlink(documents() + "/nowhere", documents() + "/dangling.jw.data");

    std::vector<nlohmann::json> list = m_store.getListData();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["words_result"][0]["words"], "ok");

    std::vector<std::string> lines = m_log.lines();
    // Six lines for six bad entries; the good file logs nothing.
    EXPECT_EQ(lines.size(), 6u);
    for (const char* bad : {"cut", "scalar", "empty", "latin1", "folder", "dangling"}) {
        std::string path = documents() + "/" + bad + ".jw.data";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.ends_with("=" + path); }),
                  1)
            << bad;
    }
}

TEST_F(KWCachedSandboxTest, MissingFolderIsNotCreatedAndWriteFails)
{
    fs::remove_all(documents());
    m_store.writeData(R"({"n": 1})", "stem");
    EXPECT_EQ(m_log.lines(), (std::vector<std::string> {"filepath=" + documents() + "/stem.jw.data", "写入失败！"}));
    // The store does not create its folder on write.
    EXPECT_FALSE(fs::exists(documents()));
}

// A name the file system cannot take fails only after the temporary file
// exists; it must be removed again.
TEST_F(KWCachedSandboxTest, FailedPlacementLeavesNothingBehind)
{
    // The first stem's 300 characters exceed the usual 255-byte limit for one entry name, and the
    // slash in the second leads into a folder that does not exist.
    for (const std::string& stem : {std::string(300, 'n'), std::string("no-such-folder/stem")}) {
        m_store.writeData(R"({"n": 1})", stem);
        EXPECT_TRUE(m_log.contains("写入失败！")) << stem;
        EXPECT_FALSE(m_log.contains("写入成功！")) << stem;
        // The folder must stay empty, so the temporary file made before placement has to be
        // removed.
        EXPECT_EQ(entriesOf(documents()), std::vector<std::string> {}) << stem;
    }
}

// A store that cannot take the answer: the write is made in a child process
// that meets the fault, must fail with its log lines, and must leave nothing
// behind.
struct UnwritableCase {
    // Used as the suffix of the test name, and in gtest's failure output through PrintTo.
    const char* name;
    // Run in the parent before the child starts.
    void (*prepare)(const ScopedUserDirectories& user);
    // Run in the child before the write; false when the fault cannot be set up.
    bool (*enter)();
    friend void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }
};

// As an ordinary user the folder's mode forbids writing; root ignores modes,
// so there the child first gives up root for the "nobody" account.
void makeFolderReadOnly(const ScopedUserDirectories& user)
{
    // Opens each folder from documents up to the root for others. The child, even after giving up
    // root, can then reach documents and meet the read-only mode there rather than at an ancestor.
    for (std::string dir = user.documents(); dir.size() > user.root().size(); dir = fs::path(dir).parent_path())
        ::chmod(dir.c_str(), 0755);
    ::chmod(user.root().c_str(), 0755);
    // Read and search only: entries can be listed but not created.
    ASSERT_EQ(::chmod(user.documents().c_str(), 0555), 0);
}

bool dropRoot()
{
    const gid_t nogroup = 65534;
    // setgroups and setgid must come before setuid, because once root is given up the process can
    // no longer change its groups. A non-root user needs no change.
    return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(nogroup) == 0 && ::setuid(65534) == 0);
}

// A disk that fills up during the write: the file size limit stops it after
// 4 KB with the same failure (the signal that would end the process is ignored).
bool limitFileSize()
{
    // Without this, going over the limit delivers SIGXFSZ and kills the child. With the signal
    // ignored, the write fails with an error that the store must report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit {4096, 4096};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

class UnwritableStore : public KWCachedSandboxTest, public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableStore, WriteFailsWithItsLogLinesAndLeavesNothing)
{
    GetParam().prepare(m_user);
    // An answer well over the 4 KB limit.
    std::string answer = R"({"words_result": [)";
    // 500 entries of about 20 bytes each, some 10 KB in all.
    for (int i = 0; i < 500; ++i)
        answer += std::string(i ? "," : "") + R"({"words": "line )" + std::to_string(i) + R"("})";
    answer += "]}";

    // The fault is set up in a child, so the size limit, the lowered account and the ignored
    // signal never touch the test process.
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (!GetParam().enter())
            ::_exit(3);
        // A fresh capture in the child records only the child's own lines.
        LogCapture log;
        const bool kept = KWCachedSandbox().writeData(answer, "stem");
        // Passes only if writeData reports false and logs exactly the path line and the failure
        // line.
        bool failed = !kept && log.lines() == std::vector<std::string> {"filepath=" + documents() + "/stem.jw.data", "写入失败！"};
        ::_exit(failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // This is false when a signal, such as an unignored SIGXFSZ, ended the child.
    ASSERT_TRUE(WIFEXITED(status)) << "the write ended the process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported kept or wrong log lines, 3: the fault could not be set up";
    // Checked in the parent: neither the result file nor a temporary file remains.
    EXPECT_EQ(entriesOf(documents()), std::vector<std::string> {});
}

// The lambda makes each test's name end in its case's name.
INSTANTIATE_TEST_SUITE_P(Faults, UnwritableStore,
                         testing::Values(UnwritableCase {"ReadOnlyFolder", makeFolderReadOnly, dropRoot},
                                         UnwritableCase {"DiskFull", [](const ScopedUserDirectories&) {}, limitFileSize}),
                         [](const auto& p) { return std::string(p.param.name); });

// Many writers save different answers under one stem while listings run.
// Every answer must end up in a file of its own, whole; no temporary file may
// remain; and no listing may ever meet a half-written or foreign file.
class ConcurrentWriters : public KWCachedSandboxTest {
protected:
    // All writers share this stem, so every write after the first must take a new number.
    static constexpr const char* stem = "2017_03_05_14_07_09";

    // Answers of about 64 KB so that a write takes long enough to overlap.
    static std::string answer(int writer, int index)
    {
        // The writer and the index make every answer distinct, so a lost or doubled write shows in
        // the contents.
        nlohmann::json value = {{"writer", writer}, {"index", index},
                                {"words_result", nlohmann::json::array()}};
        for (int i = 0; i < 600; ++i)
            value["words_result"].push_back({{"words", "line " + std::to_string(i) + " 第" + std::to_string(i) + "行"},
                                             {"location", {{"left", i}, {"top", i}, {"width", 100}, {"height", 20}}}});
        return value.dump();
    }

    std::set<std::string> allAnswers(int writers, int perWriter) const
    {
        std::set<std::string> answers;
        for (int w = 0; w < writers; ++w)
            for (int i = 0; i < perWriter; ++i)
                answers.insert(answer(w, i));
        return answers;
    }

    // Lists until `done`, checking each listed value; returns the number of listings.
    int listUntil(const std::function<bool()>& done, const std::set<nlohmann::json>& known)
    {
        int listings = 0;
        // The do-while lists at least once, even if the writers have already finished.
        do {
            // Each listed value must equal some written answer, compared as parsed JSON.
            for (const nlohmann::json& value : m_store.getListData())
                EXPECT_TRUE(known.count(value)) << "a listing saw an answer that was never written";
            ++listings;
        } while (!done());
        return listings;
    }

    // Reports by file name and count only: the answers are too long to print.
    void expectEveryAnswerKeptWhole(const std::set<std::string>& answers)
    {
        std::set<std::string> expectedNames;
        for (size_t i = 0; i < answers.size(); ++i)
            expectedNames.insert(std::string(stem) + (i ? "-" + std::to_string(i + 1) : "") + ".jw.data");
        std::vector<std::string> names = entriesOf(documents());
        std::set<std::string> unexpectedNames;
        for (const std::string& name : names)
            if (!expectedNames.count(name))
                unexpectedNames.insert(name);
        EXPECT_EQ(unexpectedNames, std::set<std::string> {}) << "only result files remain, no temporary ones";
        EXPECT_EQ(names.size(), answers.size());

        std::set<std::string> kept;
        for (const std::string& name : names) {
            std::string content = readFile(documents() + "/" + name);
            EXPECT_TRUE(answers.count(content)) << name << " does not hold one whole answer";
            // A repeated content would mean one answer was placed twice.
            EXPECT_TRUE(kept.insert(content).second) << name << " repeats an answer kept elsewhere";
        }
        EXPECT_EQ(kept.size(), answers.size()) << "answers were lost";
        // A listing logs "left out" when it skips a file. This check catches a listing that met a
        // partial file, even if the folder ends up whole.
        EXPECT_FALSE(m_log.contains("left out")) << "a listing met a half-written file";
    }
};

TEST_F(ConcurrentWriters, ThreadsUsingOneStem)
{
    // 16 writers of 6 answers each give 96 files.
    constexpr int writers = 16, perWriter = 6;
    std::set<std::string> answers = allAnswers(writers, perWriter);
    std::set<nlohmann::json> known;
    for (const std::string& a : answers)
        known.insert(nlohmann::json::parse(a));

    std::atomic<int> finished = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([w, &finished] {
            for (int i = 0; i < perWriter; ++i)
                KWCachedSandbox().writeData(answer(w, i), stem);
            ++finished;
        });
    // The main thread keeps listing while the writers run, until all of them have counted
    // themselves finished.
    listUntil([&] { return finished == writers; }, known);
    for (std::thread& t : threads)
        t.join();

    expectEveryAnswerKeptWhole(answers);
    std::vector<std::string> lines = m_log.lines();
    // One success line for each write, 96 in all.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "写入成功！"), writers * perWriter);
    EXPECT_EQ(m_store.getListData().size(), answers.size());
}

TEST_F(ConcurrentWriters, ProcessesUsingOneStem)
{
    constexpr int writers = 8, perWriter = 6;
    std::set<std::string> answers = allAnswers(writers, perWriter);
    std::set<nlohmann::json> known;
    for (const std::string& a : answers)
        known.insert(nlohmann::json::parse(a));

    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        // The processes share nothing but the folder, so the store's coordination must hold across
        // processes, not only across threads.
        pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            for (int i = 0; i < perWriter; ++i)
                KWCachedSandbox().writeData(answer(w, i), stem);
            ::_exit(0);
        }
        children.push_back(child);
    }
    auto allExited = [&] {
        for (pid_t& child : children) {
            int status = 0;
            // Polled with WNOHANG so that listing goes on between checks. A reaped child is set to
            // 0 so that it is not waited for twice.
            if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                child = 0;
            }
        }
        return std::all_of(children.begin(), children.end(), [](pid_t c) { return c == 0; });
    };
    // Keeps listing until every child has been reaped.
    listUntil(allExited, known);

    expectEveryAnswerKeptWhole(answers);
}

} // namespace
