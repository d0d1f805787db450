/*
 * Exercises the shared recognition client end to end against a local capture server: each test
 * installs settings that point at that server, runs one upload through a helper that waits for the
 * callback, then checks the exact request, the signed authorization header, the files written to
 * the documents directory and the log. The fixture owns a user-directory scope, a log capture and
 * the server, so each test starts from its own store and log. Parameter tables cover the encoding
 * of the form body and many shapes of answer. Further tests cover transport failures, an upload
 * with no callback, two answers in one second and file names in local time.
 */
#include "kit/DateFormatter.h"
#include "kit/FileManager.h"
#include "kit/Settings.h"
#include "kit/URLSessionError.h"
#include "recognition/BceSigning.h"
#include "recognition/KWOCRGeneralRecognition.h"
#include "tests/support/CaptureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing_support::CaptureServer;

// Fixed 32-character keys, so the test can recompute the signature on its own from the secret.
const std::string accessKeyId = "0123456789abcdef0123456789abcdef";
const std::string secretAccessKey = "fedcba9876543210fedcba9876543210";
// A JSON object with a non-ASCII word and irregular spacing, so storage and logging can be
// compared byte for byte.
const std::string answer = "{\"log_id\": 42,  \"words_result_num\":1,\n \"words_result\":[{\"words\":\"你好\"}]}";

// What one recognition gave its callback, and what the store held then.
struct Outcome {
    // Empty when the callback reported success.
    std::optional<kit::Error> error;
    // The thread the callback ran on; tests compare it with the test's own thread.
    std::thread::id thread;
    // A sorted store listing taken inside the callback, to show whether the file was written
    // before the callback ran.
    std::vector<std::string> filesAtCallback;
    // The number of callback invocations, read after a short pause; it stays 0 when the wait timed
    // out.
    int calls = 0;
};

class RecognitionTest : public testing::Test {
protected:
    // Each test starts pointed at its own server; tests that need another host call useHost again,
    // which installs new settings.
    void SetUp() override { useHost(server.host()); }

    void useHost(const std::string& host) { kit::Settings::install({host, accessKeyId, secretAccessKey}); }

    std::vector<std::string> storedFiles() const
    {
        // A missing or unreadable directory counts as empty; sorting makes listings comparable and
        // puts names from the same second next to each other.
        auto names = kit::FileManager::contentsOfDirectoryAtPath(directories.documents()).value_or(std::vector<std::string> {});
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string contentOf(const std::string& name) const
    {
        // The placeholder keeps a failed read from matching any expected body.
        return kit::FileManager::contentsAtPath(directories.documents() + "/" + name).value_or("<unreadable>");
    }

    // Starts one recognition and waits for its callback; fails rather than hangs.
    Outcome recognize(const std::string& base64)
    {
        // Shared pointers keep the promise and the counter alive if the callback fires after this
        // method has already returned on a timeout.
        auto promise = std::make_shared<std::promise<Outcome>>();
        auto calls = std::make_shared<std::atomic<int>>(0);
        KWOCRGeneralRecognition::shared().recognizeByImageBase64Encoding(
            base64, [this, promise, calls](std::optional<kit::Error> error) {
                // Only the first call sets the promise, because a second set_value would throw;
                // later calls are only counted.
                if (calls->fetch_add(1) == 0)
                    promise->set_value({std::move(error), std::this_thread::get_id(), storedFiles(), 0});
            });
        auto future = promise->get_future();
        // On a timeout the default Outcome is returned, with no error and calls at 0, so later
        // checks fail instead of the test hanging.
        if (future.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "no callback within 30 s";
            return {};
        }
        Outcome outcome = future.get();
        std::this_thread::sleep_for(50ms); // room for a second, faulty call
        // Read after the pause, so that a duplicate callback shows up as calls == 2.
        outcome.calls = calls->load();
        return outcome;
    }

    // Installs a reply with only the status and body set; the other Reply fields keep their
    // defaults.
    static void reply(CaptureServer& to, int status, std::string body)
    {
        CaptureServer::Reply r;
        r.status = status;
        r.body = std::move(body);
        to.setReply(std::move(r));
    }

    // Scopes the user directories, so storedFiles reads a documents folder that belongs to this
    // test.
    testing_support::ScopedUserDirectories directories;
    testing_support::LogCapture log;
    CaptureServer server;
};

// Matches the header name exactly and case-sensitively, and the first match wins; the placeholder
// makes a missing header fail any comparison.
std::string headerValue(const CaptureServer::Request& request, const std::string& name)
{
    for (const auto& [key, value] : request.headers)
        if (key == name)
            return value;
    return "<missing>";
}

TEST_F(RecognitionTest, SendsTheSignedRequestExactly)
{
    reply(server, 200, answer);
    // Floored to the second because the header timestamp has whole-second precision; for example,
    // a call at 10:00:00.7 is stamped 10:00:00, which must still be >= before.
    const auto before = std::chrono::floor<std::chrono::seconds>(kit::Clock::now());
    Outcome outcome = recognize("ab+/cd==");
    const auto after = kit::Clock::now();

    // Exactly one request must reach the server, so front() below is the upload itself.
    ASSERT_EQ(server.requests().size(), 1u);
    const CaptureServer::Request sent = server.requests().front();
    EXPECT_EQ(sent.requestLine, "POST /api/v1/ocr/general HTTP/1.1");
    const std::string date = headerValue(sent, "x-bce-date");
    const std::string authorization = headerValue(sent, "authorization");
    // Five headers from the client, in this order, and the length HTTP needs.
    EXPECT_EQ(sent.headerBlock,
              "accept: */*\r\n"
              "host: " + server.host() + "\r\n"
              "x-bce-date: " + date + "\r\n"
              "content-type: application/x-www-form-urlencoded;\r\n"
              "authorization: " + authorization + "\r\n"
              "Content-Length: 22\r\n");
    // The base64 text is percent-encoded after image=, so '+', '/' and '=' become %2B, %2F and
    // %3D: the 8 characters grow to 16, and with the 6 of image= that gives the Content-Length of
    // 22.
    EXPECT_EQ(sent.body, "image=ab%2B%2Fcd%3D%3D");

    // The timestamp is the UTC time of the call, the same in both headers.
    auto moment = kit::parseUTCDate(date, bce::timestampPattern);
    ASSERT_TRUE(moment) << date;
    EXPECT_GE(*moment, before);
    EXPECT_LE(*moment, after);
    auto parsed = bce::parseAuthorization(authorization);
    ASSERT_TRUE(parsed) << authorization;
    EXPECT_EQ(parsed->timestamp, date);
    EXPECT_EQ(parsed->accessKeyId, accessKeyId);
    // 1800 is the fixed expiry the client writes.
    EXPECT_EQ(parsed->expirationSeconds, "1800");
    // Only host is signed, so the canonical request below has a single header line.
    EXPECT_EQ(parsed->signedHeaders, std::vector<std::string> {"host"});

    // The signature checks out with the general signing stages over the host name without its port.
    const std::string canonical = bce::canonicalRequest("POST", "/api/v1/ocr/general", "",
                                                        bce::canonicalHeaders({{"host", "127.0.0.1"}}));
    // Recomputed from the secret and the parsed prefix, so a difference in the key, the prefix or
    // the canonical request changes the result.
    EXPECT_EQ(parsed->signature, bce::signature(bce::signingKey(secretAccessKey, parsed->prefix()), canonical));
    EXPECT_FALSE(outcome.error);
}

// Builds the piece repeated the given number of times; used for the expected 2 MB body, in which
// each '/' becomes %2F.
std::string repeated(const std::string& piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// "yyyy_MM_dd_HH_mm_ss.jw.data"
bool isResultFileName(const std::string& name)
{
    // Each '#' must be one ASCII digit and every other position must match exactly; for example,
    // 2020_02_29_23_59_59.jw.data passes, while a name one character longer already fails the size
    // check.
    const std::string shape = "####_##_##_##_##_##.jw.data";
    if (name.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '#' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i])
            return false;
    return true;
}

struct BodyCase {
    const char* name;
    std::string base64;
    std::string body;
};

// Prints only the case name, so gtest messages never dump the 2 MB parameter.
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class RecognitionBody : public RecognitionTest, public testing::WithParamInterface<BodyCase> {};

TEST_P(RecognitionBody, IsTheFormFieldWithTheEncodedText)
{
    reply(server, 200, answer);
    recognize(GetParam().base64);
    ASSERT_EQ(server.requests().size(), 1u);
    const CaptureServer::Request sent = server.requests().front();
    // EXPECT_TRUE with a 100-byte excerpt, rather than EXPECT_EQ, keeps a failure from printing
    // the whole 2 MB body.
    EXPECT_TRUE(sent.body == GetParam().body) << sent.body.substr(0, 100);
    EXPECT_EQ(headerValue(sent, "Content-Length"), std::to_string(GetParam().body.size()));
    // Six headers in all, the five client headers and Content-Length; any extra header, such as
    // Expect on the large body, fails here.
    EXPECT_EQ(sent.headers.size(), 6u) << "five headers and the length, nothing else:\n" << sent.headerBlock;
}

// In two_megabytes, 2,097,152 slashes give 6 + 3 × 2,097,152 = 6,291,462 body bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, RecognitionBody,
    testing::Values(BodyCase {"padding_and_specials", "ab+/cd==", "image=ab%2B%2Fcd%3D%3D"},
                    BodyCase {"empty", "", "image="},
                    BodyCase {"plain", "QUJD", "image=QUJD"},
                    // Above curl's threshold for adding "Expect: 100-continue".
                    BodyCase {"two_megabytes", std::string(2 * 1024 * 1024, '/'), "image=" + repeated("%2F", 2 * 1024 * 1024)}),
    [](const auto& p) { return std::string(p.param.name); });

struct AnswerCase {
    const char* name;
    int status;
    std::string body;
    // True in the table only where the body is a complete JSON object or array, whatever the
    // status.
    bool stored;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class RecognitionAnswer : public RecognitionTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(RecognitionAnswer, JsonIsStoredByteForByteAndNeverAnError)
{
    const AnswerCase& c = GetParam();
    reply(server, c.status, c.body);
    Outcome outcome = recognize("QUJD");

    EXPECT_EQ(outcome.calls, 1);
    // No HTTP status becomes an error, not even 404, 500 or 502; describe() is evaluated only when
    // the check fails, that is, only when an error is present.
    EXPECT_FALSE(outcome.error) << outcome.error->describe();
    // The callback must run on another thread, not on the caller's.
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
    const std::vector<std::string> files = storedFiles();
    EXPECT_EQ(outcome.filesAtCallback, files) << "the callback runs after the store has written";
    if (c.stored) {
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(isResultFileName(files[0])) << files[0];
        EXPECT_EQ(contentOf(files[0]), c.body);
    } else {
        EXPECT_TRUE(files.empty());
    }
    // No error line is logged for any answer, even one with an error status or an unparsable body.
    EXPECT_FALSE(log.contains("error="));
    EXPECT_TRUE(log.contains("Result = ")) << "the answer is logged either way";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecognitionAnswer,
    testing::Values(AnswerCase {"json_object", 200, answer, true},
                    AnswerCase {"json_with_error_status", 500, R"({"error_code":282000, "error_msg":"internal error"})", true},
                    AnswerCase {"json_array_with_not_found_status", 404, " [1, 2,3] ", true},
                    AnswerCase {"empty_body", 200, "", false},
                    AnswerCase {"html_page", 502, "<html><body>Bad Gateway</body></html>", false},
                    AnswerCase {"json_cut_short", 200, answer.substr(0, answer.size() / 2), false},
                    AnswerCase {"top_level_number", 200, "42", false},
                    AnswerCase {"top_level_string", 200, "\"words\"", false},
                    AnswerCase {"top_level_null", 200, "null", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RecognitionTest, LogsTheParsedValueAndTheBodyText)
{
    reply(server, 200, R"({"b":1,"a":[true]})");
    recognize("QUJD");
    // The logged parsed value has its keys sorted, a before b, while the raw body keeps the
    // server's order, which shows that both are logged.
    EXPECT_TRUE(log.contains(R"(Result = {"a":[true],"b":1} {"b":1,"a":[true]})"));

    reply(server, 200, "not json");
    recognize("QUJD");
    // A body that is not JSON logs (null) for the parsed value, followed by the raw text.
    EXPECT_TRUE(log.contains("Result = (null) not json"));
}

TEST_F(RecognitionTest, ClosedConnectionIsATransportError)
{
    CaptureServer::Reply r;
    // The server accepts the connection and closes it without sending any answer bytes.
    r.behaviour = CaptureServer::Behaviour::CloseWithoutAnswer;
    server.setReply(r);
    Outcome outcome = recognize("QUJD");

    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, kit::URLError::NetworkConnectionLost);
    EXPECT_TRUE(storedFiles().empty());
    EXPECT_TRUE(log.contains("error=" + outcome.error->describe()));
    // With no response at all, both the parsed value and the body log as (null).
    EXPECT_TRUE(log.contains("Result = (null) (null)"));
}

TEST_F(RecognitionTest, RefusedConnectionIsATransportError)
{
    // Installed as the host with an explicit port, so the client connects to a port that refuses.
    CaptureServer::RefusingPort closed;
    useHost("127.0.0.1:" + std::to_string(closed.port));
    Outcome outcome = recognize("QUJD");

    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, kit::URLError::CannotConnectToHost);
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
    EXPECT_TRUE(storedFiles().empty());
    // The logged description carries the error domain and the numeric code that goes with
    // CannotConnectToHost.
    EXPECT_TRUE(log.contains("error=Error Domain=NSURLErrorDomain Code=-1004"));
}

TEST_F(RecognitionTest, HostThatMakesNoURLEndsInAnErrorOnTheSessionThread)
{
    // An empty host and a host containing a space both fail before any request is sent, yet the
    // callback still comes from a background thread.
    for (const char* host : {"", "bad host"}) {
        SCOPED_TRACE(host);
        useHost(host);
        Outcome outcome = recognize("QUJD");
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.error);
        EXPECT_NE(outcome.thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(storedFiles().empty());
}

TEST_F(RecognitionTest, WithoutCallbackTheAnswerIsStoredAllTheSame)
{
    reply(server, 200, answer);
    // With a null callback the store must still be written, so polling the directory takes the
    // place of waiting for the callback.
    KWOCRGeneralRecognition::shared().recognizeByImageBase64Encoding("QUJD", nullptr);
    ASSERT_TRUE(server.waitForRequests(1));
    const auto deadline = kit::Clock::now() + 20s;
    // Polls every 10 ms for up to 20 s, because there is no callback to wait on.
    while (storedFiles().empty() && kit::Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(storedFiles().size(), 1u);
    // The file may be in the listing before it is complete only if the store is faulty.
    EXPECT_EQ(contentOf(storedFiles()[0]), answer);
}

TEST_F(RecognitionTest, AnswersInTheSameSecondAreAllStored)
{
    const std::string second = R"({"log_id": 2})";
    std::vector<std::string> files;
    // Two quick answers almost always share a second; try again if a second boundary fell between them.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Clears the files from earlier attempts, so only this attempt's two remain.
        for (const std::string& name : storedFiles())
            std::remove((directories.documents() + "/" + name).c_str());
        reply(server, 200, answer);
        ASSERT_FALSE(recognize("QUJD").error);
        reply(server, 200, second);
        ASSERT_FALSE(recognize("QUJD").error);
        files = storedFiles();
        // The first 19 characters are the yyyy_MM_dd_HH_mm_ss part; equal prefixes mean both
        // answers were handled in the same second, which is the case under test.
        if (files.size() == 2 && files[0].substr(0, 19) == files[1].substr(0, 19))
            break;
    }
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].substr(0, 19), files[1].substr(0, 19)) << "never handled within one second";
    std::vector<std::string> contents = {contentOf(files[0]), contentOf(files[1])};
    // Sorted, because the listing order of two names from the same second says nothing about which
    // answer came first.
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {answer, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
}

// Sets TZ to UTC+8 for the test so that local and UTC names differ.
class RecognitionInOtherZone : public RecognitionTest {
private:
    // Held for the fixture's whole lifetime, so the zone covers the entire test.
    testing_support::ScopedTimeZone m_zone {"CST-8"};
};

TEST_F(RecognitionInOtherZone, FileIsNamedInLocalTimeWhenTheAnswerIsHandled)
{
    CaptureServer::Reply r;
    r.body = answer;
    r.delay = 1200ms; // the answer comes in a later second than the request
    server.setReply(r);
    const auto asked = kit::Clock::now();
    Outcome outcome = recognize("QUJD");
    const auto handled = kit::Clock::now();

    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(server.requests().size(), 1u);
    // The time the server sent its answer; the file's second must lie between this and the return
    // of the callback.
    const auto answered = server.requests().front().answered;
    ASSERT_EQ(storedFiles().size(), 1u);
    const std::string name = storedFiles()[0];

    auto localName = [](kit::Clock::time_point t) {
        return kit::formatDate(t, "yyyy_MM_dd_HH_mm_ss", kit::TimeZone::Local) + ".jw.data";
    };
    bool matched = false;
    // Tries every whole second from the floored answer time up to the callback; for example,
    // answered at 12:00:01.4 and handled at 12:00:02.1 tries 12:00:01 and 12:00:02.
    for (auto t = std::chrono::floor<std::chrono::seconds>(answered); t <= handled; t += 1s)
        matched = matched || localName(t) == name;
    EXPECT_TRUE(matched) << name << " is not a local time between the answer and the callback";
    // With the 1.2 s delay, the answer falls in a later second than asked, so a name taken from
    // the request time must not match.
    EXPECT_NE(name, localName(asked)) << "named after the request, not the answer";
}

} // namespace
