/*
 * Runs the built wordcapture program as a subprocess against a local capture server, with its data
 * and config folders under a temporary home. Each test checks the program's output, its exit
 * status, the result files it keeps and the requests it sends. Cases cover recognizing a picture
 * and keeping the answer byte for byte, listing and showing kept results, and an error answer kept
 * but reported as failed. They also cover a refused connection that keeps nothing, the picture
 * reduction rule, and usage and settings errors that exit with 2.
 */
#include "kit/Base64.h"
#include "kit/FileManager.h"
#include "kit/image/Image.h"
#include "tests/support/CaptureServer.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace {

using testing_support::CaptureServer;
using testing_support::ProcessResult;

const std::string accessKeyId = "0123456789abcdef0123456789abcdef";
const std::string secretAccessKey = "fedcba9876543210fedcba9876543210";
// Having two lines lets list show both row texts and show give a two-line detail text.
const std::string twoLineAnswer
    = R"({"log_id": 7, "words_result_num": 2, "words_result": [{"words": "Hello"}, {"words": "你好 world"}]})";

// Runs the real wordcapture program against a capture server, with its own
// documents and settings folders.
class CommandLineTest : public testing::Test {
protected:
    // The base environment points the program at the test home and server; extra entries replace
    // base ones of the same name, so a test can blank the host or swap the secret.
    ProcessResult run(const std::vector<std::string>& arguments, std::map<std::string, std::string> extra = {})
    {
        std::map<std::string, std::string> environment = {
            {"XDG_DATA_HOME", home.path() + "/data"},
            {"XDG_CONFIG_HOME", home.path() + "/config"},
            {"WORDCAPTURE_HOST", server.host()},
            {"WORDCAPTURE_ACCESS_KEY_ID", accessKeyId},
            {"WORDCAPTURE_SECRET_ACCESS_KEY", secretAccessKey},
            {"LC_ALL", "C.UTF-8"},
        };
        for (auto& [name, value] : extra)
            environment[name] = value;
        return testing_support::runProgram(testing_support::builtProgram("app/wordcapture"), arguments, environment);
    }

    // Result files sit under XDG_DATA_HOME/wordcapture/Documents, matching the environment that
    // run sets.
    std::string documents() const { return home.path() + "/data/wordcapture/Documents"; }

    // Only names ending in .jw.data count; any other entry in the folder is ignored.
    std::vector<std::string> resultFiles() const
    {
        auto names = kit::FileManager::contentsOfDirectoryAtPath(documents()).value_or(std::vector<std::string> {});
        std::erase_if(names, [](const std::string& n) { return !n.ends_with(".jw.data"); });
        return names;
    }

    // Writes a solid-colour PNG of the given size into the test home and returns what home.write
    // gives, which is passed as the picture argument.
    std::string picture(const std::string& name, int width, int height)
    {
        QImage bitmap(width, height, QImage::Format_RGB32);
        bitmap.fill(QColor(200, 120, 40));
        auto png = kit::Image::fromQImage(bitmap)->pngData();
        return home.write(name, *png);
    }

    // Sets the status and body the capture server answers with.
    void answerWith(std::string body, int status = 200)
    {
        CaptureServer::Reply reply;
        reply.status = status;
        reply.body = std::move(body);
        server.setReply(reply);
    }

    testing_support::TempDirectory home;
    CaptureServer server;
};

TEST_F(CommandLineTest, RecognizePrintsTheLinesAndKeepsTheAnswerByteForByte)
{
    answerWith(twoLineAnswer);
    ProcessResult result = run({"recognize", picture("small.png", 64, 32)});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // Standard output holds the success message followed by each line's words in order.
    EXPECT_EQ(result.out, "获取数据成功！\nHello\n你好 world\n");
    // The picture's Base64 is logged on standard error under base64Str=.
    EXPECT_NE(result.err.find("base64Str="), std::string::npos);

    auto files = resultFiles();
    ASSERT_EQ(files.size(), 1u);
    // The kept file must equal the server's body exactly, not a re-serialized form of it.
    EXPECT_EQ(kit::FileManager::contentsAtPath(documents() + "/" + files[0]), twoLineAnswer);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].body.starts_with("image=%2F9j%2F")) << "a JPEG (FF D8 FF) in percent-encoded Base64";
}

TEST_F(CommandLineTest, ListAndShowReadTheKeptResults)
{
    answerWith(twoLineAnswer);
    ASSERT_EQ(run({"recognize", picture("a.png", 16, 16)}).exitStatus, 0);

    ProcessResult list = run({"list"});
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    // list prints a one-based number, the first row text and the second row text, separated by
    // tabs.
    EXPECT_EQ(list.out, "1\tHello\t你好 world\n");

    ProcessResult show = run({"show", "1"});
    EXPECT_EQ(show.exitStatus, 0) << show.err;
    // show prints the detail text: each line's words followed by a space and a blank line.
    EXPECT_EQ(show.out, "Hello \n\n你好 world \n\n");

    ProcessResult missing = run({"show", "2"});
    // A number with no document behind it exits with 2 and names that number on standard error.
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_NE(missing.err.find("no document 2"), std::string::npos);
}

TEST_F(CommandLineTest, AnErrorAnswerIsKeptButReportedAsFailed)
{
    const std::string answer = R"({"error_code": 401, "error_msg": "signature does not match"})";
    answerWith(answer, 401);
    ProcessResult result = run({"recognize", picture("a.png", 16, 16)});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "获取数据成功！\n");
    EXPECT_NE(result.err.find("signature does not match"), std::string::npos);
    ASSERT_EQ(resultFiles().size(), 1u);
    // The error answer is kept as a file, but it has no lines, so the reading rule gives no record
    // and list prints nothing.
    EXPECT_EQ(run({"list"}).out, "") << "an answer without lines is never listed";
}

TEST_F(CommandLineTest, ATransportFailureKeepsNothing)
{
    // RefusingPort gives a port that refuses connections, and the host is overridden for this one
    // run.
    CaptureServer::RefusingPort refusing;
    ProcessResult result
        = run({"recognize", picture("a.png", 16, 16)}, {{"WORDCAPTURE_HOST", "127.0.0.1:" + std::to_string(refusing.port)}});
    EXPECT_EQ(result.exitStatus, 1);
    // A transport failure prints the failure message and keeps no result file.
    EXPECT_EQ(result.out, "获取数据失败！\n");
    EXPECT_TRUE(resultFiles().empty());
}

struct ReductionCase {
    const char* name;
    int width, height;
    int sentWidth, sentHeight;
};

// Only a picture larger than 2048 on both sides is reduced: 2100 by 3000 is sent as 2048 by 2048,
// while 4000 by 2047 and exactly 2048 square are sent unchanged.
const ReductionCase reductionCases[] = {
    {"exactly_2048_square", 2048, 2048, 2048, 2048},
    {"larger_both_ways", 2100, 3000, 2048, 2048},
    {"large_one_way_only", 4000, 2047, 4000, 2047},
    {"small", 300, 200, 300, 200},
};

class PictureReduction : public CommandLineTest, public testing::WithParamInterface<ReductionCase> {};

TEST_P(PictureReduction, SendsTheSizeOfTheCaptureRule)
{
    const ReductionCase& c = GetParam();
    answerWith(twoLineAnswer);
    ASSERT_EQ(run({"recognize", picture("p.png", c.width, c.height)}).exitStatus, 0);
    ASSERT_EQ(server.requests().size(), 1u);
    std::string body = server.requests()[0].body;
    ASSERT_TRUE(body.starts_with("image="));
    // Undo the percent-encoding of "+", "/" and "=", then the Base64.
    std::string base64;
    // Starts after the six characters of "image="; each %XX is read as a hexadecimal byte and its
    // two digits are skipped.
    for (size_t i = 6; i < body.size(); ++i) {
        if (body[i] == '%') {
            base64 += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            base64 += body[i];
        }
    }
    // A body that does not decode fails here rather than at the size check.
    auto jpeg = kit::base64DecodeStrict(base64);
    ASSERT_TRUE(jpeg);
    auto sent = kit::Image::fromData(*jpeg);
    ASSERT_TRUE(sent);
    // The sent JPEG's pixel size must equal the size the case expects to be sent.
    EXPECT_EQ(sent->pixelWidth(), c.sentWidth);
    EXPECT_EQ(sent->pixelHeight(), c.sentHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureReduction, testing::ValuesIn(reductionCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    int status;
    const char* errorFragment;
};

TEST_F(CommandLineTest, BadUsagePicturesAndSettingsExitWithTwo)
{
    const std::string notAPicture = home.write("notes.png", "this is text, not a picture");
    const std::string good = picture("good.png", 8, 8);
    const std::string badSecret = "NOT-HEX-SECRET-VALUE-0123456789A";
    // Each case's errorFragment must appear on standard error; an empty fragment is always found,
    // so those cases check only the exit status.
    const UsageCase cases[] = {
        {"unknown_command", {"frobnicate"}, {}, 2, ""},
        {"missing_picture_file", {"recognize", home.path() + "/absent.jpg"}, {}, 2, "absent.jpg"},
        {"not_a_picture", {"recognize", notAPicture}, {}, 2, "notes.png"},
        {"show_without_number", {"show"}, {}, 2, ""},
        {"host_missing", {"recognize", good}, {{"WORDCAPTURE_HOST", ""}}, 2, "\"host\""},
        {"secret_malformed", {"recognize", good}, {{"WORDCAPTURE_SECRET_ACCESS_KEY", badSecret}}, 2, "\"secret_access_key\""},
        {"version", {"--version"}, {}, 0, ""},
    };
    for (const UsageCase& c : cases) {
        ProcessResult result = run(c.arguments, c.environment);
        EXPECT_EQ(result.exitStatus, c.status) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.errorFragment), std::string::npos) << c.name << ": " << result.err;
        // The malformed secret must never be echoed on either stream, in any case.
        EXPECT_EQ(result.err.find(badSecret), std::string::npos) << c.name;
        EXPECT_EQ(result.out.find(badSecret), std::string::npos) << c.name;
    }
    // None of these runs may reach the server, including the good picture paired with a bad
    // setting.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
