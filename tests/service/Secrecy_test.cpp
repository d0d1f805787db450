// What the programs give away and accept: the secret access keys stay in the
// settings and keys files, a signed request is good only for its validity
// period, its host and its path, and the service says who can reach it.

#include "kit/FileManager.h"
#include "kit/JSONSerialization.h"
#include "service/ListenScope.h"
#include "service/OcrServer.h"
#include "service/ServiceOptions.h"
#include "tests/service/ChildProcess.h"
#include "tests/service/RenderedText.h"
#include "tests/service/RequestSigning.h"
#include "tests/service/RunningService.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDirectory.h"

#include "kit/Base64.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

using service_testing::ChildProcess;
using service_testing::RunningService;
using service_testing::ocrdProgram;

// The application binary. SecretsAppearOnlyInTheSettingsAndKeysFiles asserts it exists before
// running it.
const std::string appProgram = testing_support::builtProgram("app/wordcapture");

// The current time in the authorization timestamp format, to whole seconds.
std::string nowTimestamp()
{
    return kit::formatDate(kit::Clock::now(), bce::timestampPattern, kit::TimeZone::UTC);
}

// Every file under the folder, but the ones named, with its content.
std::vector<std::pair<std::string, std::string>> filesUnder(const std::string& folder, const std::vector<std::string>& except)
{
    // Walks subfolders too. Folders and other non-regular entries are skipped, and a file that
    // cannot be read counts as empty.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        // Excluded paths must equal the iterator's path strings exactly.
        if (entry.is_regular_file() && std::find(except.begin(), except.end(), path) == except.end())
            files.emplace_back(path, kit::FileManager::contentsAtPath(path).value_or(""));
    }
    return files;
}

// The signing keys a secret gives for every second from `from` to now: what
// a program would have derived from it while the test ran.
std::vector<std::string> signingKeysSince(const std::string& accessKeyId, const std::string& secret, kit::Clock::time_point from)
{
    // One derived key per second is what a program signing with 1800 s of validity could have held
    // in memory. Those keys must not leak any more than the secret itself.
    std::vector<std::string> keys;
    // Starts one second before `from` and ends one second after now, to cover rounding to whole
    // seconds. A 10-second test gives about 13 keys.
    for (auto moment = from - std::chrono::seconds(1); moment <= kit::Clock::now() + std::chrono::seconds(1);
         moment += std::chrono::seconds(1)) {
        const std::string timestamp = kit::formatDate(moment, bce::timestampPattern, kit::TimeZone::UTC);
        keys.push_back(bce::signingKey(secret, bce::authStringPrefix(accessKeyId, timestamp, "1800")));
    }
    return keys;
}

// Runs the application against a real service under a private home folder, with keys from the
// settings file and from the environment, and with secrets that are bad in two ways. It then
// searches every output and every file written for each secret and each key derived from it during
// the test.
TEST(Secrecy, SecretsAppearOnlyInTheSettingsAndKeysFiles)
{
    service_testing::ensureGuiApplication();
    ASSERT_TRUE(std::filesystem::exists(appProgram)) << appProgram << " is not built";
    const auto started = kit::Clock::now();
    const std::string settingsId = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
    const std::string settingsSecret = "5ec7e75ec7e75ec7e75ec7e75ec7e75e";
    const std::string environmentId = "1b2c3d4e5f60718293a4b5c6d7e8f90a";
    const std::string environmentSecret = "e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7";
    const std::string unknownSecret = "ab12ab12ab12ab12ab12ab12ab12ab12";
    // An upper-case copy of a valid secret. Its run must end with status 2, unlike the unknown
    // secret's 1.
    std::string malformedSecret = settingsSecret;
    std::transform(malformedSecret.begin(), malformedSecret.end(), malformedSecret.begin(), ::toupper);

    // Everything the programs write lands under this folder. The state and tmp folders are made
    // first so the service log and TMPDIR have somewhere to go.
    testing_support::TempDirectory home;
    std::filesystem::create_directories(home.path() + "/state");
    std::filesystem::create_directories(home.path() + "/tmp");
    // Mode 0600, holding both pairs the successful runs sign with. The unknown secret pairs a
    // known ID with a secret the file lacks.
    const std::string keysFile = home.write(
        "config/wordcapture/ocrd-keys.json",
        service_testing::keysFileText({{settingsId, settingsSecret}, {environmentId, environmentSecret}}), 0600);

    ChildProcess service(ocrdProgram, {"--listen", "127.0.0.1:0", "--keys", keysFile, "--workers", "1"},
                         home.path() + "/state/ocrd.log");
    // The service's first output line is its bound address. It stays empty if none arrives within
    // 60 s.
    const std::string address = service.readLine(std::chrono::seconds(60)).value_or("");
    ASSERT_FALSE(address.empty());
    // Points the application at the running service with the first key pair. This file and the
    // keys file are the only places a secret may appear.
    const std::string settingsFile = home.write("config/wordcapture/settings.json",
                                                "{\"host\": \"" + address + "\", \"access_key_id\": \"" + settingsId
                                                    + "\", \"secret_access_key\": \"" + settingsSecret + "\"}",
                                                0600);
    // Real rendered text in JPG form, so the recognition runs exchange a genuine request and
    // answer.
    const std::string picture
        = home.write("note.jpg", service_testing::renderLines({"Keep this note"}, service_testing::latinFont, 32, "JPG").bytes);

    // Every place a program might write to is under the folder.
    const std::map<std::string, std::string> folders {
        {"HOME", home.path()},
        {"XDG_CONFIG_HOME", home.path() + "/config"},
        {"XDG_DATA_HOME", home.path() + "/data"},
        {"XDG_CACHE_HOME", home.path() + "/cache"},
        {"XDG_STATE_HOME", home.path() + "/state"},
        {"TMPDIR", home.path() + "/tmp"},
        {"WORDCAPTURE_HOST", ""},
        {"WORDCAPTURE_ACCESS_KEY_ID", ""},
        {"WORDCAPTURE_SECRET_ACCESS_KEY", ""},
    };
    // Copies the base environment, which sets the key variables empty, and fills them with the
    // given pair.
    auto withKeys = [&](const std::string& id, const std::string& secret) {
        auto environment = folders;
        environment["WORDCAPTURE_ACCESS_KEY_ID"] = id;
        environment["WORDCAPTURE_SECRET_ACCESS_KEY"] = secret;
        return environment;
    };
    struct Run {
        const char* name;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        int exitStatus;
    };
    // Each run sets its expected exit status: 0 for success, 1 where the service refuses an
    // unknown secret, and 2 for a secret rejected locally. list and show run last, so they read
    // the results the recognitions stored.
    const Run runs[] = {
        {"recognize_with_the_settings_file", {"recognize", picture}, folders, 0},
        {"recognize_with_the_environment", {"recognize", picture}, withKeys(environmentId, environmentSecret), 0},
        {"recognize_with_an_unknown_secret", {"recognize", picture}, withKeys(settingsId, unknownSecret), 1},
        {"recognize_with_a_malformed_secret", {"recognize", picture}, withKeys(settingsId, malformedSecret), 2},
        {"list", {"list"}, folders, 0},
        {"show", {"show", "1"}, folders, 0},
    };
    std::vector<std::pair<std::string, std::string>> written;
    for (const Run& run : runs) {
        auto result = testing_support::runProgram(appProgram, run.arguments, run.environment);
        EXPECT_EQ(result.exitStatus, run.exitStatus) << run.name << "\n" << result.out << result.err;
        // Standard output and error of every run join the files as places to search.
        written.emplace_back(std::string(run.name) + " output", result.out);
        written.emplace_back(std::string(run.name) + " error output", result.err);
    }
    // The service is stopped first so its log is complete before the files are read.
    EXPECT_EQ(service.stop(SIGTERM), 0);

    const auto files = filesUnder(home.path(), {settingsFile, keysFile});
    written.insert(written.end(), files.begin(), files.end());
    // The malformed-secret run adds no result file, since it never reaches the service.
    const size_t resultFiles = std::count_if(files.begin(), files.end(), [](const auto& f) { return f.first.ends_with(".jw.data"); });
    EXPECT_EQ(resultFiles, 3u) << "two recognitions and one refusal are kept";
    const auto log = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.first.ends_with("ocrd.log"); });
    ASSERT_NE(log, files.end());
    // A ' 200 ' in the log shows at least one request was answered, so the search covers a real
    // exchange.
    EXPECT_NE(log->second.find(" 200 "), std::string::npos) << log->second;

    // The upper-case copy is searched for as well. Derived keys are computed only for the three
    // secrets that were used to sign.
    std::vector<std::string> secrets {settingsSecret, environmentSecret, unknownSecret, malformedSecret};
    for (const auto& [id, secret] : {std::pair {settingsId, settingsSecret}, std::pair {environmentId, environmentSecret},
                                     std::pair {settingsId, unknownSecret}})
        for (const std::string& key : signingKeysSince(id, secret, started))
            secrets.push_back(key);
    for (const auto& [where, content] : written)
        for (const std::string& secret : secrets)
            EXPECT_EQ(content.find(secret), std::string::npos) << "a secret or a key made from it in " << where;
}

// Requests signed for something other than what they are sent as, through
// the running service.
class SignedRequests : public testing::Test {
protected:
    // One service with one worker is shared by every test of this fixture and of
    // SignedForElsewhere. It is created before the first test and deleted after the last.
    static void SetUpTestSuite() { service = new RunningService(1); }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    void SetUp() override
    {
        // An empty address means the service reported none at start; its log shows why.
        ASSERT_FALSE(service->address().empty()) << service->log();
        // A blank 64x64 JPG, base64-encoded and then URI-encoded, as the form field the service
        // reads.
        body = "image=" + bce::uriEncode(kit::base64Encode(service_testing::blankPicture(64, 64, "JPG")));
    }

    // The request as the application makes it, signed at the timestamp.
    static ocrd::SignedRequest signedRequest(const std::string& timestamp, const std::string& validity = "1800")
    {
        ocrd::SignedRequest request = service_testing::applicationRequest(service->address(), timestamp);
        service_testing::Signer signer {service_testing::testAccessKeyId, service_testing::testSecretAccessKey, timestamp};
        signer.expirationSeconds = validity;
        signer.sign(request);
        return request;
    }
    httplib::Result send(const ocrd::SignedRequest& request, const std::string& path = ocrd::OcrServer::path)
    {
        // Connects to the service's port on loopback, whatever host the headers name.
        httplib::Client client("127.0.0.1", service->port());
        client.set_read_timeout(60, 0);
        // Posts to `path`, which may differ from request.path. The signature covers request.path,
        // while the service sees the path actually posted.
        return client.Post(path, httplib::Headers(request.headers.begin(), request.headers.end()), body,
                           "application/x-www-form-urlencoded;");
    }
    static std::string errorMessage(const httplib::Result& result)
    {
        // Empty when the body is not a JSON object or has no error_msg. The result must already be
        // known to hold a response.
        auto json = kit::JSONSerialization::JSONObjectWithData(result->body);
        return json && json->is_object() ? json->value("error_msg", "") : "";
    }

    static RunningService* service;
    std::string body;
};

RunningService* SignedRequests::service = nullptr;

TEST_F(SignedRequests, AReplayAfterTheValidityPeriodIsRefused)
{
    // Three seconds keeps the wait short while leaving the first send well inside the period.
    constexpr int validity = 3;
    const auto signedAt = kit::Clock::now();
    const std::string timestamp = kit::formatDate(signedAt, bce::timestampPattern, kit::TimeZone::UTC);
    const ocrd::SignedRequest request = signedRequest(timestamp, std::to_string(validity));
    auto first = send(request);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200) << first->body;

    // The timestamp has whole seconds: wait until the period is over for certain.
    while (kit::Clock::now() < signedAt + std::chrono::seconds(validity + 1))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The same headers and signature, sent again once the period is certainly over.
    auto replay = send(request);
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 401) << replay->body;
    EXPECT_EQ(errorMessage(replay), "request expired");
}

// A request signed for the host it is sent to, where that host is another
// name for the machine: a service on loopback answers only loopback names.
TEST_F(SignedRequests, OnlyLoopbackNamesReachAServiceOnLoopback)
{
    // Every host is signed correctly, so a 401 can only come from the service rejecting the name,
    // not from the signature.
    const std::string port = std::to_string(service->port());
    const std::pair<std::string, int> hosts[] = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"ocr.example.com:" + port, 401},
        {"192.0.2.7:" + port, 401},
    };
    for (const auto& [host, status] : hosts) {
        // A fresh timestamp per host, so no request expires during the loop.
        const std::string timestamp = nowTimestamp();
        ocrd::SignedRequest request = service_testing::applicationRequest(host, timestamp);
        service_testing::Signer {service_testing::testAccessKeyId, service_testing::testSecretAccessKey, timestamp}.sign(request);
        auto result = send(request);
        ASSERT_TRUE(result) << host;
        EXPECT_EQ(result->status, status) << host << ": " << result->body;
        if (status == 401) {
            EXPECT_EQ(errorMessage(result), "the request is addressed to another host") << host;
        }
    }
}

struct Redirection {
    const char* name;
    std::string signedHost; // empty: the service's address
    std::string signedPath;
    // True keeps the port in the signed host value.
    bool signedWithPort = false;
};

void PrintTo(const Redirection& r, std::ostream* os)
{
    *os << r.name;
}

// Reuses the shared service and the send and errorMessage helpers.
class SignedForElsewhere : public SignedRequests, public testing::WithParamInterface<Redirection> {};

TEST_P(SignedForElsewhere, IsRefused)
{
    const Redirection& r = GetParam();
    const std::string timestamp = nowTimestamp();
    // Signs for the case's host and path, then rewrites the host header to the service's real
    // address. The posted path is always the service's own. The service therefore checks the
    // signature against a host and path the client never signed.
    ocrd::SignedRequest request = service_testing::applicationRequest(r.signedHost.empty() ? service->address() : r.signedHost, timestamp);
    request.path = r.signedPath;
    service_testing::Signer signer {service_testing::testAccessKeyId, service_testing::testSecretAccessKey, timestamp};
    signer.hostWithoutPort = !r.signedWithPort;
    signer.sign(request);
    for (auto& [name, value] : request.headers)
        if (name == "host")
            value = service->address();
    auto result = send(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401) << result->body;
    EXPECT_EQ(errorMessage(result), "signature does not match");
}

// Includes a second loopback address and a path that differs only by a trailing slash. Each must
// fail on the signature, not on any earlier check.
const Redirection redirections[] = {
    {"other_host_name", "ocr.example.com", ocrd::OcrServer::path},
    {"other_loopback_address", "127.0.0.2", ocrd::OcrServer::path},
    {"other_port_signed_with_the_port", "127.0.0.1:1", ocrd::OcrServer::path, true},
    {"other_path", "", "/api/v1/ocr/accurate"},
    {"path_with_a_trailing_slash", "", std::string(ocrd::OcrServer::path) + "/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SignedForElsewhere, testing::ValuesIn(redirections),
                         [](const auto& p) { return std::string(p.param.name); });

// The start-up log line of a service on the address, read after it stopped.
std::string startLogLine(const std::string& listen)
{
    // Each call gets its own folder, keys file and log, so successive calls share nothing.
    testing_support::TempDirectory folder;
    const std::string keys = folder.write(
        "keys.json", service_testing::keysFileText({{service_testing::testAccessKeyId, service_testing::testSecretAccessKey}}));
    ChildProcess process(ocrdProgram, {"--listen", listen, "--keys", keys, "--workers", "1"}, folder.path() + "/log");
    const auto address = process.readLine(std::chrono::seconds(60));
    EXPECT_TRUE(address) << listen;
    EXPECT_EQ(process.stop(SIGTERM), 0);
    const std::string log = kit::FileManager::contentsAtPath(folder.path() + "/log").value_or("");
    // The announcement line is found by the address the service printed. If it is absent, the
    // whole log is returned so the failing expectation shows it.
    const size_t start = log.find("listening on " + address.value_or("?"));
    // Keeps only that one line.
    return start == std::string::npos ? log : log.substr(start, log.find('\n', start) - start);
}

TEST(ServiceStart, SaysWhoCanReachIt)
{
    // The surrounding spaces make each phrase match only as a whole part of the line.
    EXPECT_NE(startLogLine("127.0.0.1:0").find(" (loopback only: not reachable from other machines) "), std::string::npos);
    EXPECT_NE(startLogLine("0.0.0.0:0").find(" (all network interfaces: reachable from other machines) "), std::string::npos);
}

TEST(ServiceStart, ListensOnLoopbackUnlessToldOtherwise)
{
    char name[] = "wordcapture-ocrd";
    char* argv[] = {name, nullptr};
    // Only the program name is passed, so the host is whatever ServiceOptions chooses by default.
    auto parsed = ocrd::ServiceOptions::parse(1, argv);
    ASSERT_TRUE(std::holds_alternative<ocrd::ServiceOptions>(parsed));
    EXPECT_EQ(ocrd::listenScopeOf(std::get<ocrd::ServiceOptions>(parsed).host), ocrd::ListenScope::LoopbackOnly);
}

TEST(ServiceStart, WarnsOfAKeysFileOthersCanRead)
{
    testing_support::TempDirectory folder;
    // Mode 0644 makes the file readable by others. The service must still start but warn about it.
    const std::string keys = folder.write("keys.json",
                                          service_testing::keysFileText({{service_testing::testAccessKeyId, service_testing::testSecretAccessKey}}),
                                          0644);
    ChildProcess process(ocrdProgram, {"--listen", "127.0.0.1:0", "--keys", keys, "--workers", "1"}, folder.path() + "/log");
    ASSERT_TRUE(process.readLine(std::chrono::seconds(60)));
    EXPECT_EQ(process.stop(SIGTERM), 0);
    const std::string log = kit::FileManager::contentsAtPath(folder.path() + "/log").value_or("");
    // The warning names the keys file by the path it was given.
    EXPECT_NE(log.find("warning: the keys file " + keys + " can be read by other users"), std::string::npos) << log;
}

} // namespace
