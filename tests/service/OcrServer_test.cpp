/*
 * Runs an OcrServer on a free loopback port over a RecognitionHandler and EnginePool with one
 * scripted engine and the test access keys, then talks to it with httplib clients and with raw
 * socket bytes. The fixture creates the pool, then the handler, then the server, because each one
 * is handed the one before it by reference. It binds first to learn the port and then runs
 * listen() on a thread of its own. TearDown stops the server and joins that thread before the
 * members are destroyed in reverse order, server first. The tests cover signatures, method and
 * path routing, body limits, connection reuse after a refusal and HTTP-layer errors. A separate
 * test checks that a stop that comes before listen() still ends it.
 */
#include "service/OcrServer.h"

#include "kit/Base64.h"
#include "kit/JSONSerialization.h"
#include "tests/service/FakeRecognizers.h"
#include "tests/service/RawHttp.h"
#include "tests/service/RenderedText.h"
#include "tests/service/RequestSigning.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

namespace {

using service_testing::Signer;

// The server's body limit, 65536 bytes; the tests build bodies just over it, exactly at it and,
// for refused requests, exactly at it too, so that size never decides those answers.
constexpr size_t bodyLimit = 64 * 1024;

// A running server on a loopback port with a scripted engine.
class OcrServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        service_testing::ensureGuiApplication();
        std::vector<std::unique_ptr<ocrd::TextRecognizer>> engines;
        engines.push_back(std::make_unique<service_testing::ScriptedRecognizer>(
            std::vector<ocrd::RecognizedLine> {{"served", 1, 2, 3, 4}}));
        // The second argument is the queue size (2), as the handler tests' start() names it; the
        // engine's single line "served" is what the tests expect back.
        pool = std::make_unique<ocrd::EnginePool>(std::move(engines), 2);
        // fromJSON gives a variant, so std::get below throws if the test keys did not parse.
        auto keys = ocrd::AccessKeys::fromJSON(
            service_testing::keysFileText({{service_testing::testAccessKeyId, service_testing::testSecretAccessKey}}));
        handler = std::make_unique<ocrd::RecognitionHandler>(
            ocrd::RequestVerifier(std::make_shared<const ocrd::AccessKeys>(std::get<ocrd::AccessKeys>(keys))),
            ocrd::PictureDecoder(1'000'000), *pool);
        // The handler is passed by reference, so it and the pool must outlive the server; the
        // member order destroys the server first.
        server = std::make_unique<ocrd::OcrServer>(*handler, ocrd::OcrServer::Options {bodyLimit, 8});
        // Port 0 lets the system pick a free port; bind gives it back as the int alternative, and
        // a fatal failure here skips the test body.
        auto bound = server->bind("127.0.0.1", 0);
        ASSERT_TRUE(std::holds_alternative<int>(bound));
        port = std::get<int>(bound);
        // listen() blocks until stopped, so it gets its own thread while the test body sends
        // requests from this one.
        serving = std::thread([this] { server->listen(); });
    }
    void TearDown() override
    {
        // The server may be null if SetUp failed early; stop() must come before join(), or join()
        // would wait forever on listen().
        if (server)
            server->stop();
        if (serving.joinable())
            serving.join();
    }

    // Includes the port, which the signed Host header may or may not carry, depending on
    // hostWithoutPort.
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }

    // The headers of a request as the application sends it, signed now.
    httplib::Headers signedHeaders(const std::string& path = ocrd::OcrServer::path,
                                   std::vector<std::pair<std::string, std::string>> query = {},
                                   bool hostWithoutPort = true) const
    {
        // The signature covers this UTC timestamp, so headers are made just before each request
        // rather than once per test.
        const std::string now = kit::formatDate(kit::Clock::now(), bce::timestampPattern, kit::TimeZone::UTC);
        ocrd::SignedRequest request = service_testing::applicationRequest(host(), now);
        // Path and query are set before sign() so that they become part of the signature; a
        // request sent with another query must then fail.
        request.path = path;
        request.query = std::move(query);
        Signer signer {service_testing::testAccessKeyId, service_testing::testSecretAccessKey, now};
        signer.hostWithoutPort = hostWithoutPort;
        signer.sign(request);
        // Copies the signed headers into httplib's header multimap.
        return httplib::Headers(request.headers.begin(), request.headers.end());
    }

    static std::string pictureBody()
    {
        // The base64 text is URI-encoded because its '+', '/' and '=' would otherwise be read as
        // form syntax; an unencoded '+' is refused by the handler.
        return "image=" + bce::uriEncode(kit::base64Encode(service_testing::blankPicture(40, 30)));
    }

    static nlohmann::json json(const httplib::Result& result)
    {
        // EXPECT rather than ASSERT lets the test go on; on bad JSON an empty object comes back,
        // so later lookups find null instead of throwing.
        auto value = kit::JSONSerialization::JSONObjectWithData(result->body);
        EXPECT_TRUE(value && value->is_object()) << result->body;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
        return value.value_or(nlohmann::json::object());
    }

    // Sends raw bytes on a fresh connection and reads one response.
    std::string exchange(const std::string& bytes) const { return service_testing::exchangeRaw(port, bytes); }

    std::unique_ptr<ocrd::EnginePool> pool;
    std::unique_ptr<ocrd::RecognitionHandler> handler;
    std::unique_ptr<ocrd::OcrServer> server;
    std::thread serving;
    int port = 0;
};

TEST_F(OcrServerTest, SignedRequestIsRecognised)
{
    httplib::Client client("127.0.0.1", port);
    // Both forms of the signed Host header, with and without the port, must be accepted.
    for (bool hostWithoutPort : {true, false}) {
        // The content type ends in ';' here and the request must still succeed.
        auto result = client.Post(ocrd::OcrServer::path, signedHeaders(ocrd::OcrServer::path, {}, hostWithoutPort),
                                  pictureBody(), "application/x-www-form-urlencoded;");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << result->body;
        EXPECT_EQ(json(result)["words_result"][0]["words"], "served");
    }
}

TEST_F(OcrServerTest, SignedQueryIsPartOfTheSignature)
{
    httplib::Client client("127.0.0.1", port);
    // The key is signed in decoded form with a space and sent percent-encoded, so the server must
    // decode the query before it checks the signature.
    auto headers = signedHeaders(ocrd::OcrServer::path, {{"detect direction", "true"}});
    auto good = client.Post(std::string(ocrd::OcrServer::path) + "?detect%20direction=true", headers, pictureBody(),
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200) << good->body;
    // The same headers with a different query value must no longer match the signature.
    auto changed = client.Post(std::string(ocrd::OcrServer::path) + "?detect%20direction=false", headers, pictureBody(),
                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 401);
}

TEST_F(OcrServerTest, UnsignedRequestIs401AndTheConnectionStaysUsable)
{
    httplib::Client client("127.0.0.1", port);
    // Keep-alive makes the second request travel on the same connection as the refused one.
    client.set_keep_alive(true);
    auto refused = client.Post(ocrd::OcrServer::path, pictureBody(), "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(json(refused)["error_code"], ocrd::ServiceError::authenticationFailed);
    EXPECT_EQ(json(refused)["error_msg"], "authorization missing");
    // The unread body of the refused request must not be taken for the next one.
    auto next = client.Post(ocrd::OcrServer::path, signedHeaders(), pictureBody(), "application/x-www-form-urlencoded");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200) << next->body;
}

// A refused request, then a second request on the same connection: the
// answer to the second is its own, whether the refused body reads as a
// request or is larger than what the HTTP layer reads ahead.
TEST_F(OcrServerTest, TheBodyOfARefusedRequestIsNeverTakenForARequest)
{
    // The first body is itself a full request, so a server that left it unread would answer it as
    // a DELETE. The second is 6 + (65536 − 6) = 65536 bytes, exactly at the limit, so its refusal
    // comes from the missing signature, not from its size.
    const std::string bodies[] = {
        "DELETE /api/v1/ocr/general HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "image=" + std::string(bodyLimit - 6, 'A'),
    };
    for (const std::string& body : bodies) {
        for (const bool chunked : {false, true}) {
            std::string refused = std::string("POST ") + ocrd::OcrServer::path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            if (chunked) {
                std::ostringstream size;
                // A chunk size is written in hex; the body goes as one chunk, followed by the
                // zero-size end chunk.
                size << std::hex << body.size();
                refused += "Transfer-Encoding: chunked\r\n\r\n" + size.str() + "\r\n" + body + "\r\n0\r\n\r\n";
            } else {
                refused += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            }
            const std::string what = (chunked ? "chunked, " : "with a length, ") + std::to_string(body.size()) + " bytes: ";
            service_testing::RawConnection connection(port);
            ASSERT_TRUE(connection.send(refused));
            const std::string first = connection.readResponse();
            // rfind with position 0 tests for a prefix: the response must begin with this status
            // line.
            EXPECT_EQ(first.rfind("HTTP/1.1 401", 0), 0u) << what << first;
            // The expected 404 tells this answer apart from the 405 that a leftover DELETE on the
            // service path would get.
            ASSERT_TRUE(connection.send("GET /elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
            const std::string second = connection.readResponse();
            EXPECT_EQ(second.rfind("HTTP/1.1 404", 0), 0u) << what << second;
        }
    }
}

TEST_F(OcrServerTest, OtherMethodsAre405)
{
    httplib::Client client("127.0.0.1", port);
    std::vector<httplib::Result> results;
    // These requests are unsigned yet answered 405, not 401, so the method is checked before the
    // signature.
    results.push_back(client.Get(ocrd::OcrServer::path));
    results.push_back(client.Put(ocrd::OcrServer::path, "x", "text/plain"));
    results.push_back(client.Delete(ocrd::OcrServer::path));
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 405);
        EXPECT_EQ(result->get_header_value("Allow"), "POST");
        EXPECT_EQ(json(result)["error_code"], ocrd::ServiceError::unsupportedMethod);
    }
}

TEST_F(OcrServerTest, OtherPathsAre404)
{
    httplib::Client client("127.0.0.1", port);
    std::vector<httplib::Result> results;
    results.push_back(client.Get("/"));
    // Signed for its own path, so the 404 can only come from the path itself.
    results.push_back(client.Post("/api/v1/ocr/accurate", signedHeaders("/api/v1/ocr/accurate"), pictureBody(),
                                  "application/x-www-form-urlencoded"));
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
        EXPECT_EQ(json(result)["error_code"], ocrd::ServiceError::unsupportedMethod);
    }
}

TEST_F(OcrServerTest, BodyOverTheLimitIs413)
{
    httplib::Client client("127.0.0.1", port);
    // 6 + 65536 = 65542 bytes, six over the limit.
    const std::string body = "image=" + std::string(bodyLimit, 'A');
    auto withLength = client.Post(ocrd::OcrServer::path, signedHeaders(), body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(withLength);
    EXPECT_EQ(withLength->status, 413);
    EXPECT_EQ(json(withLength)["error_code"], ocrd::ServiceError::imageSizeError);

    // Without a length (chunked) the limit holds while reading.
    auto chunked = client.Post(
        ocrd::OcrServer::path, signedHeaders(),
        [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            // min() shortens the last piece to what is left; once offset reaches the size, done()
            // ends the body.
            return sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
        },
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 413);
}

TEST_F(OcrServerTest, BodyAtTheLimitIsRead)
{
    httplib::Client client("127.0.0.1", port);
    // Pads with 'x' through an extra form member up to exactly 65536 bytes; this relies on the
    // picture body being shorter than the limit, since resize would otherwise cut it.
    std::string body = pictureBody() + "&padding=";
    body.resize(bodyLimit, 'x');
    auto result = client.Post(ocrd::OcrServer::path, signedHeaders(), body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << result->body;
}

TEST_F(OcrServerTest, ErrorsOfTheHttpLayerAreJsonToo)
{
    // A line that is not a request at all must still get a 400 whose body carries a JSON
    // error_code.
    const std::string response = exchange("NOT-HTTP\r\n\r\n");
    EXPECT_NE(response.find("HTTP/1.1 400"), std::string::npos) << response;
    EXPECT_NE(response.find("\"error_code\""), std::string::npos) << response;
}

} // namespace

namespace {

TEST(OcrServerLifecycle, StopBeforeListenIsNotLost)
{
    // A signal may stop the service right after it printed its address,
    // before the accept loop runs.
    std::vector<std::unique_ptr<ocrd::TextRecognizer>> engines;
    // No engines and a queue of 0: this test only binds, stops and listens, so it never recognizes
    // anything.
    ocrd::EnginePool pool(std::move(engines), 0);
    auto keys = ocrd::AccessKeys::fromJSON(
        service_testing::keysFileText({{service_testing::testAccessKeyId, service_testing::testSecretAccessKey}}));
    ocrd::RecognitionHandler handler(
        ocrd::RequestVerifier(std::make_shared<const ocrd::AccessKeys>(std::get<ocrd::AccessKeys>(keys))),
        ocrd::PictureDecoder(1000), pool);
    // Default options are enough here, since no request is ever sent.
    ocrd::OcrServer server(handler, {});
    ASSERT_TRUE(std::holds_alternative<int>(server.bind("127.0.0.1", 0)));
    // The stop is given before listen() starts, the case a signal can hit.
    server.stop();
    // Running listen() through std::async lets the wait be bounded; the future's destructor blocks
    // until listen() returns, which is why stop() is called again before FAIL.
    auto served = std::async(std::launch::async, [&] { return server.listen(); });
    if (served.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        server.stop(); // now that it runs, so that the test can end
        FAIL() << "listen() ignored the stop";
    }
    // listen() reports success when it ends because of a stop.
    EXPECT_TRUE(served.get());
}

} // namespace
