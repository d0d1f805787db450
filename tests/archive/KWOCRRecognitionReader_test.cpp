/*
 * Compares the reader's direct path from store files to records with the two-step path of the
 * sandbox listing followed by the answer rule, inside a temporary user directory. The first test
 * fills the store with good answers and with files that should be dropped, then requires equal
 * rows in equal order and equal captured log lines. It reads a second time to show a reader keeps
 * nothing between calls. The second test shows that a missing documents folder gives no records
 * and logs nothing.
 */
#include "archive/KWCachedSandbox.h"
#include "archive/KWOCRRecognitionReader.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::LogCapture;
using testing_support::ScopedUserDirectories;

// A row reduces a record to its log id, first line text and line count, enough to compare content
// and order; the defaulted equality compares all three.
struct Row {
    std::string log_id, first;
    size_t lines;
    bool operator==(const Row&) const = default;
};

// Uses at(0), so it throws on a record with no lines; every record reaching here is expected to
// have at least one.
std::vector<Row> rowsOf(const std::vector<std::shared_ptr<KWOCRRecognitionModel>>& records)
{
    std::vector<Row> rows;
    for (const auto& record : records)
        rows.push_back({record->log_id(), record->words_result().at(0)->words(), record->words_result().size()});
    return rows;
}

// Reading records straight from the files gives what the listing followed by
// the reading rule gives: the same records in the same order, and the same
// files left out with the same log lines.
TEST(KWOCRRecognitionReader, ReadsTheStoreAsListingAndRuleDo)
{
    ScopedUserDirectories user;
    auto put = [&](const std::string& name, const std::string& content) {
        std::ofstream(user.documents() + "/" + name, std::ios::binary) << content;
    };
    // Seconds 10 to 29 give twenty distinct stems, each answer having two lines with a numbered
    // first line.
    for (int i = 0; i < 20; ++i)
        put("2017_03_05_14_07_" + std::to_string(10 + i) + ".jw.data",
            R"({"log_id": )" + std::to_string(1000 + i) + R"(, "words_result": [{"words": "line )" + std::to_string(i)
                + R"("}, {"words": "第二行"}]})");
    // The files that follow are dropped by the rule or by the listing: no lines, an error answer,
    // a top-level array, truncated JSON, a bare number, a name without the .jw.data ending and a
    // directory with it; only the one with a byte order mark is kept.
    put("no-lines.jw.data", R"({"log_id": 1, "words_result": []})");
    put("error.jw.data", R"({"error_code": 17, "error_msg": "Open api daily request limit reached"})");
    put("array.jw.data", R"([{"words_result": [{"words": "in an array"}]}])");
    put("bom.jw.data", "\xEF\xBB\xBF{\"log_id\": 7, \"words_result\": [{\"words\": \"bom\"}]}");
    put("cut.jw.data", R"({"log_id": 8, "words_result": [{"words": "cu)");
    put("scalar.jw.data", "42");
    put("other.json", R"({"words_result": [{"words": "not a result file"}]})");
    std::filesystem::create_directory(user.documents() + "/folder.jw.data");

    std::vector<Row> expected;
    std::vector<std::string> expectedLog;
    {
        // The capture is scoped so the expected log lines come only from the two-step path.
        LogCapture log;
        for (const nlohmann::json& value : KWCachedSandbox().getListData())
            if (auto record = KWOCRRecognitionModel::fromAnswer(value))
                expected.push_back({record->log_id(), record->words_result().at(0)->words(), record->words_result().size()});
        expectedLog = log.lines();
    }
    ASSERT_EQ(expected.size(), 21u); // twenty answers and the one with a byte order mark
    // Three of the dropped files produce a log line, and the reader must produce the same three
    // lines.
    ASSERT_EQ(expectedLog.size(), 3u);

    LogCapture log;
    KWOCRRecognitionReader reader;
    EXPECT_EQ(rowsOf(reader.recordsInStore()), expected);
    EXPECT_EQ(log.lines(), expectedLog);
    EXPECT_EQ(rowsOf(reader.recordsInStore()), expected) << "a reader can be used again";
}

TEST(KWOCRRecognitionReader, MissingStoreGivesNoRecords)
{
    ScopedUserDirectories user;
    // Removing the documents folder itself, not only its files, gives the missing-store case.
    std::filesystem::remove_all(user.documents());
    LogCapture log;
    EXPECT_TRUE(KWOCRRecognitionReader().recordsInStore().empty());
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
