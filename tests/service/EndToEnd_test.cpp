// The real programs: wordcapture-ocrd on a loopback port, asked directly and
// through `wordcapture recognize`, then `wordcapture list` and `show`.

#include "kit/FileManager.h"
#include "kit/JSONSerialization.h"
#include "service/OcrServer.h"
#include "tests/service/ChildProcess.h"
#include "tests/service/RenderedText.h"
#include "tests/service/RequestSigning.h"
#include "tests/service/RunningService.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDirectory.h"

#include "kit/Base64.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using service_testing::ChildProcess;
using service_testing::RunningService;
using service_testing::ocrdProgram;
using testing_support::runProgram;

// Path of the built client program; ApplicationEndToEnd::SetUp checks that it exists before any
// test runs it.
const std::string appProgram = testing_support::builtProgram("app/wordcapture");

// The key id and secret the test service accepts (requests signed with them get 200 below); they
// are shared by postPicture and the client's environment.
const std::string keyId = service_testing::testAccessKeyId;
const std::string secret = service_testing::testSecretAccessKey;

// Signs an application request with keyId and the given secret, then posts the picture as a form
// field "image" holding URI-encoded base64. The Result is empty when no answer arrived, so callers
// check it before dereferencing.
httplib::Result postPicture(const RunningService& service, const std::string& picture, const std::string& signingSecret)
{
    // The same timestamp goes into the request and into the signer, so the signature covers the
    // time the request states.
    const std::string now = kit::formatDate(kit::Clock::now(), bce::timestampPattern, kit::TimeZone::UTC);
    ocrd::SignedRequest request = service_testing::applicationRequest(service.address(), now);
    service_testing::Signer {keyId, signingSecret, now}.sign(request);
    httplib::Client client("127.0.0.1", service.port());
    // Allows up to 60 s for an answer, since recognition runs inside the request.
    client.set_read_timeout(60, 0);
    return client.Post(ocrd::OcrServer::path, httplib::Headers(request.headers.begin(), request.headers.end()),
                       "image=" + bce::uriEncode(kit::base64Encode(picture)), "application/x-www-form-urlencoded;");
}

// Gives the "words" of each words_result entry in order. An unparsable body or one without
// words_result yields an empty list, which would match an expected blank result, so callers also
// check the status.
std::vector<std::string> wordsOf(const std::string& body)
{
    std::vector<std::string> words;
    auto json = kit::JSONSerialization::JSONObjectWithData(body);
    if (json && json->contains("words_result"))
        for (const auto& line : (*json)["words_result"])
            words.push_back(line.value("words", ""));
    return words;
}

// One ocrd service process serves every test of this fixture and of ApplicationEndToEnd; it is
// started in SetUpTestSuite and stopped by deleting it in TearDownTestSuite.
class EndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite() { service = new RunningService(); }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    // Before each test, asserts that the shared process started and printed its address, and shows
    // the service log if it did not.
    void SetUp() override
    {
        service_testing::ensureGuiApplication();
        ASSERT_TRUE(service->process().started()) << ocrdProgram;
        ASSERT_FALSE(service->address().empty()) << "no address printed; log:\n" << service->log();
    }

    // Static, so all tests share one process and its log accumulates across them.
    static RunningService* service;
};

RunningService* EndToEnd::service = nullptr;

TEST_F(EndToEnd, PrintsTheLoopbackAddressItChose)
{
    EXPECT_EQ(service->address().rfind("127.0.0.1:", 0), 0u) << service->address();
    EXPECT_GT(service->port(), 0);
}

TEST_F(EndToEnd, SignedRequestsAreRecognised)
{
    // Each picture holds two rendered lines, and the answer must give exactly those two lines in
    // order.
    const QStringList english {"Every answer is kept as a result file.", "Meeting moved to Room 402 at 3:30 pm."};
    const QStringList chinese {"识别图片中的文字并保存结果", "请保管好您的随身物品。"};
    auto englishResult = postPicture(*service, service_testing::renderLines(english, service_testing::latinFont, 30, "JPG").bytes, secret);
    auto chineseResult = postPicture(*service, service_testing::renderLines(chinese, service_testing::chineseFont, 36, "JPG").bytes, secret);
    // Both results must exist before their status and body are read.
    ASSERT_TRUE(englishResult && chineseResult);
    EXPECT_EQ(englishResult->status, 200) << englishResult->body;
    EXPECT_EQ(wordsOf(englishResult->body), (std::vector<std::string> {english[0].toStdString(), english[1].toStdString()}));
    EXPECT_EQ(chineseResult->status, 200) << chineseResult->body;
    EXPECT_EQ(wordsOf(chineseResult->body), (std::vector<std::string> {chinese[0].toStdString(), chinese[1].toStdString()}));
}

TEST_F(EndToEnd, WrongSecretIs401AndNoSecretOrSignatureIsLogged)
{
    // A 32-character secret of '5's is not the accepted secret, so the signature fails.
    auto refused = postPicture(*service, service_testing::blankPicture(64, 64), std::string(32, '5'));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    // The same blank picture with the right secret gives 200 and an empty words_result, so the 401
    // above came from the signature and not from the picture.
    auto accepted = postPicture(*service, service_testing::blankPicture(64, 64), secret);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    EXPECT_EQ(wordsOf(accepted->body), std::vector<std::string> {});

    // Read after both requests: the refusal must be logged, but not either secret or any value
    // starting with "bce-auth-v1".
    const std::string log = service->log();
    EXPECT_NE(log.find("401"), std::string::npos) << log;
    EXPECT_EQ(log.find(secret), std::string::npos);
    EXPECT_EQ(log.find(std::string(32, '5')), std::string::npos);
    EXPECT_EQ(log.find("bce-auth-v1"), std::string::npos) << "an authorization value reached the log";
}

// `wordcapture recognize` against the service, then the documents list.
class ApplicationEndToEnd : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        ASSERT_TRUE(std::filesystem::exists(appProgram)) << appProgram << " is not built";
    }
    // Runs the client with XDG config and data directories under this test's own temporary home,
    // so settings and saved documents never leak between tests. The client is pointed at the
    // shared service with the given signing secret.
    testing_support::ProcessResult app(const std::vector<std::string>& arguments, const std::string& signingSecret = secret)
    {
        return runProgram(appProgram, arguments,
                          {{"XDG_CONFIG_HOME", home.path() + "/config"},
                           {"XDG_DATA_HOME", home.path() + "/data"},
                           {"WORDCAPTURE_HOST", service->address()},
                           {"WORDCAPTURE_ACCESS_KEY_ID", keyId},
                           {"WORDCAPTURE_SECRET_ACCESS_KEY", signingSecret}});
    }
    std::string picture(const QStringList& lines, const char* font, int size, const std::string& name)
    {
        // Writes the rendered JPG into the temporary home and returns the path of the written
        // file, which is passed to the client as its argument.
        return home.write(name, service_testing::renderLines(lines, font, size, "JPG").bytes);
    }

    // A new directory for each test, since gtest builds a fresh fixture object per test.
    testing_support::TempDirectory home;
};

TEST_F(ApplicationEndToEnd, RecognizeThenListShowsTheText)
{
    const QStringList english {"Fresh bread, milk, eggs and two apples.", "Wash hands before handling food."};
    const QStringList chinese {"今天天气很好，我们一起去公园散步。", "感谢您对我们工作的支持。"};

    auto first = app({"recognize", picture(english, service_testing::latinFont, 32, "english.jpg")});
    EXPECT_EQ(first.exitStatus, 0) << first.out << first.err;
    // Success of recognize shows in the fixed message on stdout and in the recognized text it
    // prints.
    EXPECT_NE(first.out.find("获取数据成功！"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(english[1].toStdString()), std::string::npos) << first.out;

    auto second = app({"recognize", picture(chinese, service_testing::chineseFont, 40, "chinese.jpg")});
    EXPECT_EQ(second.exitStatus, 0) << second.out << second.err;
    EXPECT_NE(second.out.find(chinese[0].toStdString()), std::string::npos) << second.out;

    auto list = app({"list"});
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    // list prints each saved document's lines joined by a tab, so both lines of each picture must
    // appear together.
    EXPECT_NE(list.out.find(english[0].toStdString() + "\t" + english[1].toStdString()), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(chinese[0].toStdString() + "\t" + chinese[1].toStdString()), std::string::npos) << list.out;
}

TEST_F(ApplicationEndToEnd, RefusedSignatureIsKeptButNeverListed)
{
    // Signed with a secret of '7's, which the service refuses.
    auto refused = app({"recognize", picture({"Never listed"}, service_testing::latinFont, 32, "refused.jpg")},
                       std::string(32, '7'));
    // A refused signature makes the client exit with status 1 and report "error 14" on stderr.
    EXPECT_EQ(refused.exitStatus, 1) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("error 14"), std::string::npos) << refused.err;
    auto list = app({"list"});
    EXPECT_EQ(list.exitStatus, 0);
    EXPECT_EQ(list.out, "");
    // The refusal still left exactly one file under the data home's wordcapture/Documents, even
    // though list printed nothing.
    auto kept = kit::FileManager::contentsOfDirectoryAtPath(home.path() + "/data/wordcapture/Documents");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 1u) << "the JSON answer of the refusal is kept as a result file";
}

// Starting and stopping the program itself.
TEST(ServiceProgram, StopsCleanlyOnSigtermAndSigint)
{
    for (int signal : {SIGTERM, SIGINT}) {
        // A fresh service for each signal; stop must return exit status 0 and the log must say
        // "stopped".
        RunningService service(1);
        ASSERT_FALSE(service.address().empty()) << service.log();
        EXPECT_EQ(service.process().stop(signal), 0) << service.log();
        EXPECT_NE(service.log().find("stopped"), std::string::npos) << service.log();
    }
}

TEST(ServiceProgram, RefusesToStartWithoutAUsableKeysFile)
{
    testing_support::TempDirectory folder;
    const std::string log = folder.path() + "/log";
    // A keys file whose only entry has a short id and no secret; mode 0600 so the file's
    // permissions are not what makes it fail.
    const std::string broken = folder.write("keys.json", "{\"keys\": [{\"access_key_id\": \"short\"}]}", 0600);
    // A missing file and a broken file are both refused: nothing is printed within 30 s, the exit
    // status is 2, and the log names the keys path.
    for (const std::string& keys : {folder.path() + "/missing.json", broken}) {
        ChildProcess process(ocrdProgram, {"--listen", "127.0.0.1:0", "--keys", keys}, log);
        EXPECT_EQ(process.readLine(std::chrono::seconds(30)), std::nullopt) << "no address may be printed";
        EXPECT_EQ(process.wait(), 2);
        EXPECT_NE(kit::FileManager::contentsAtPath(log).value_or("").find(keys), std::string::npos);
    }
}

TEST(ServiceProgram, HelpAndBadUsage)
{
    auto help = runProgram(ocrdProgram, {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    // The help text must mention each option the program takes.
    for (const char* flag : {"--listen", "--keys", "--languages", "--workers", "--queue", "--max-body-bytes", "--max-pixels"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    // A host without a port, a port above 65535 and an unknown option each end with exit status 2.
    for (const std::vector<std::string>& bad : {std::vector<std::string> {"--listen", "localhost"},
                                                std::vector<std::string> {"--listen", "127.0.0.1:70000"},
                                                std::vector<std::string> {"--bogus"}})
        EXPECT_EQ(runProgram(ocrdProgram, bad).exitStatus, 2) << bad[0];
}

} // namespace
