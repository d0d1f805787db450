// Several clients at once against the real service program, round after
// round, each sending a mix of good requests, wrong and expired signatures,
// oversized and malformed bodies: every answer must be a JSON object with the
// status of its kind, the service's memory must stop growing once warm, and
// it must stop cleanly at the end (under the sanitizers: without a leak).

#include "kit/Base64.h"
#include "kit/FileManager.h"
#include "kit/JSONSerialization.h"
#include "service/OcrServer.h"
#include "service/ServiceError.h"
#include "tests/service/RawHttp.h"
#include "tests/service/RenderedText.h"
#include "tests/service/RequestSigning.h"
#include "tests/service/RunningService.h"
#include "tests/support/ScopedEnvironment.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using ocrd::ServiceError;
using service_testing::RunningService;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

constexpr int clients = 4;
constexpr int rounds = 6;
constexpr int warmUpRounds = 2;
constexpr size_t bodyLimit = 64 * 1024;

enum class Kind { Text, BlankPage, WrongSecret, Expired, Oversized, BrokenPercentEncoding, NoImageMember, NotBase64, NotAPicture };

struct KindExpectation {
    Kind kind;
    const char* name;
    int status;
    long errorCode; // 0: a recognition answer
};

const KindExpectation kinds[] = {
    {Kind::Text, "text", 200, 0},
    {Kind::BlankPage, "blank_page", 200, 0},
    {Kind::WrongSecret, "wrong_secret", 401, ServiceError::authenticationFailed},
    {Kind::Expired, "expired", 401, ServiceError::authenticationFailed},
    {Kind::Oversized, "oversized", 413, ServiceError::imageSizeError},
    {Kind::BrokenPercentEncoding, "broken_percent_encoding", 400, ServiceError::invalidParameter},
    {Kind::NoImageMember, "no_image_member", 400, ServiceError::missingParameter},
    {Kind::NotBase64, "not_base64", 400, ServiceError::invalidParameter},
    {Kind::NotAPicture, "not_a_picture", 400, ServiceError::imageFormatError},
};
constexpr int kindCount = static_cast<int>(std::size(kinds));

// Each client's picture has a line of its own, so that an answer that
// reached the wrong client shows.
const QStringList clientLines {"Apples and pears", "Bread and butter", "Salt and pepper", "Fish and chips"};

struct Pictures {
    std::vector<std::string> textForm; // one form body per client
    std::string blankPageForm;
    std::string notAPictureForm;
};

std::string formOf(const std::string& picture)
{
    return "image=" + bce::uriEncode(kit::base64Encode(picture));
}

// Drawn once, on the test's thread, before the clients start.
Pictures drawPictures()
{
    Pictures pictures;
    for (const QString& line : clientLines)
        pictures.textForm.push_back(formOf(service_testing::renderLines({line}, service_testing::latinFont, 32, "JPG").bytes));
    pictures.blankPageForm = formOf(service_testing::blankPicture(1600, 1200, "JPG"));
    pictures.notAPictureForm = formOf("GIF89a this is not a picture the service reads");
    return pictures;
}

struct Outgoing {
    httplib::Headers headers;
    std::string body;
};

std::string timestampAt(kit::Clock::time_point moment)
{
    return kit::formatDate(moment, bce::timestampPattern, kit::TimeZone::UTC);
}

Outgoing requestFor(Kind kind, int client, const Pictures& pictures, const std::string& address)
{
    auto moment = kit::Clock::now();
    std::string secret = service_testing::testSecretAccessKey;
    if (kind == Kind::Expired)
        moment -= std::chrono::hours(1); // signed for 1800 s
    if (kind == Kind::WrongSecret)
        secret = "00112233445566778899aabbccddeeff";
    const std::string timestamp = timestampAt(moment);
    ocrd::SignedRequest request = service_testing::applicationRequest(address, timestamp);
    service_testing::Signer {service_testing::testAccessKeyId, secret, timestamp}.sign(request);

    Outgoing outgoing {httplib::Headers(request.headers.begin(), request.headers.end()), {}};
    switch (kind) {
    case Kind::Text:
    case Kind::WrongSecret:
    case Kind::Expired:
        outgoing.body = pictures.textForm[static_cast<size_t>(client)];
        break;
    case Kind::BlankPage:
        outgoing.body = pictures.blankPageForm;
        break;
    case Kind::Oversized:
        outgoing.body = "image=" + std::string(bodyLimit + 1024, 'A');
        break;
    case Kind::BrokenPercentEncoding:
        outgoing.body = "image=%zz" + pictures.textForm[0].substr(6);
        break;
    case Kind::NoImageMember:
        outgoing.body = "picture=" + pictures.textForm[0].substr(6);
        break;
    case Kind::NotBase64:
        outgoing.body = "image=" + bce::uriEncode("not*base64!");
        break;
    case Kind::NotAPicture:
        outgoing.body = pictures.notAPictureForm;
        break;
    }
    return outgoing;
}

// The whole request as bytes, for kinds sent in one write.
std::string rawRequest(const Outgoing& outgoing)
{
    std::string text = std::string("POST ") + ocrd::OcrServer::path + " HTTP/1.1\r\n";
    for (const auto& [name, value] : outgoing.headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + std::to_string(outgoing.body.size()) + "\r\nConnection: close\r\n\r\n";
    return text + outgoing.body;
}

// What is wrong with an answer; empty when it is what the kind expects.
std::string problemWith(const KindExpectation& expected, int client, int status, const std::string& contentType,
                        const std::string& body)
{
    const std::string where = std::string(expected.name) + " (client " + std::to_string(client) + "): ";
    if (status != expected.status)
        return where + "status " + std::to_string(status) + ", body " + body;
    if (contentType != "application/json")
        return where + "content type \"" + contentType + "\"";
    auto json = kit::JSONSerialization::JSONObjectWithData(body);
    if (!json || !json->is_object())
        return where + "not a JSON object: " + body;
    if (expected.errorCode != 0) {
        if (json->value("error_code", 0L) != expected.errorCode || !(*json)["error_msg"].is_string()
            || json->contains("words_result"))
            return where + "not the expected error object: " + body;
        return {};
    }
    const auto lines = json->find("words_result");
    if (!(*json)["log_id"].is_number_unsigned() || lines == json->end() || !lines->is_array()
        || json->value("words_result_num", -1L) != static_cast<long>(lines->size()))
        return where + "not a recognition answer: " + body;
    std::vector<std::string> words;
    for (const auto& line : *lines)
        words.push_back(line.value("words", ""));
    const std::vector<std::string> expectedWords = expected.kind == Kind::Text
        ? std::vector<std::string> {clientLines[client].toStdString()}
        : std::vector<std::string> {};
    if (words != expectedWords)
        return where + "other words: " + body;
    return {};
}

// One client's share of a round: every kind once, starting at a different
// kind for each client and round so that different kinds meet.
std::vector<std::string> runClient(int client, int round, const Pictures& pictures, const RunningService& service)
{
    std::vector<std::string> problems;
    httplib::Client http("127.0.0.1", service.port());
    http.set_read_timeout(120, 0);
    http.set_write_timeout(60, 0);
    for (int i = 0; i < kindCount; ++i) {
        const KindExpectation& expected = kinds[(i + client + round) % kindCount];
        const Outgoing outgoing = requestFor(expected.kind, client, pictures, service.address());
        std::string problem;
        if (expected.kind == Kind::Oversized) {
            // In one write: the service answers before reading the body, and a
            // client still writing would lose the answer to the closed connection.
            const auto response = service_testing::parseRawResponse(service_testing::exchangeRaw(service.port(), rawRequest(outgoing)));
            problem = problemWith(expected, client, response.status, response.contentType, response.body);
        } else {
            auto result = http.Post(ocrd::OcrServer::path, outgoing.headers, outgoing.body, "application/x-www-form-urlencoded;");
            if (!result)
                problem = std::string(expected.name) + ": no answer (" + httplib::to_string(result.error()) + ")";
            else
                problem = problemWith(expected, client, result->status, result->get_header_value("Content-Type"), result->body);
        }
        if (!problem.empty())
            problems.push_back("round " + std::to_string(round) + ", " + problem);
    }
    return problems;
}

long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Under AddressSanitizer freed memory waits in a quarantine of up to 256 MB
// before it is reused, which would look like growth; the service gets a
// small one.
std::optional<std::string> serviceSanitizerOptions()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    if (!underAddressSanitizer)
        return options ? std::optional<std::string>(options) : std::nullopt;
    return std::string(options ? options : "") + ":quarantine_size_mb=16";
}

TEST(Load, MixedClientsGetTheirAnswersAndTheServiceStaysBounded)
{
    // A connection the service closed must be a failed request here, not the end of the test program.
    std::signal(SIGPIPE, SIG_IGN);
    const Pictures pictures = drawPictures();
    const testing_support::ScopedEnvironment sanitizerOptions("ASAN_OPTIONS", serviceSanitizerOptions());
    RunningService service(2, {"--max-body-bytes", std::to_string(bodyLimit)});
    ASSERT_FALSE(service.address().empty()) << service.log();

    std::vector<std::string> problems;
    std::vector<long> resident;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::vector<std::string>> found(clients);
        std::vector<std::thread> threads;
        for (int client = 0; client < clients; ++client)
            threads.emplace_back([&, client] { found[static_cast<size_t>(client)] = runClient(client, round, pictures, service); });
        for (std::thread& thread : threads)
            thread.join();
        for (const auto& clientProblems : found)
            problems.insert(problems.end(), clientProblems.begin(), clientProblems.end());
        resident.push_back(residentKilobytes(service.process().pid()));
        ASSERT_GT(resident.back(), 0) << "the service is gone after round " << round << "; log:\n" << service.log();
    }

    std::string listed;
    for (size_t i = 0; i < std::min<size_t>(problems.size(), 10); ++i)
        listed += problems[i] + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " wrong answers, the first ones:\n" << listed;

    // Once warm, the resident size stays within a margin of what it was.
    std::string sizes;
    for (long kilobytes : resident)
        sizes += (sizes.empty() ? "" : ", ") + std::to_string(kilobytes / 1024) + " MB";
    RecordProperty("resident_after_each_round", sizes);
    const long warm = resident[warmUpRounds - 1];
    const long bound = warm + warm / 4 + 16 * 1024;
    EXPECT_LE(*std::max_element(resident.begin() + warmUpRounds, resident.end()), bound) << "resident after each round: " << sizes;

    EXPECT_EQ(service.process().stop(SIGTERM), 0) << service.log();
    const std::string log = service.log();
    EXPECT_EQ(occurrences(log, std::string("POST ") + ocrd::OcrServer::path + " "), size_t {clients * rounds * kindCount})
        << "each request is logged once";
    // Nothing else was taken for a request: the body of a refused request
    // is not read as the next one.
    EXPECT_EQ(occurrences(log, "\n"), size_t {clients * rounds * kindCount} + 3) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

} // namespace
