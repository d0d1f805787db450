/*
 * Runs kit::URLSession against a local CaptureServer, which records each raw request it gets and
 * answers as it is told. Each test builds a kit::URLRequest, starts a data task with resume, and
 * waits on a promise that the completion fills. The completion runs on the session's own thread
 * and must run exactly once. The tests pin down the bytes on the wire, that every HTTP status
 * comes back as a response, how transport failures map to kit::URLError codes, that loopback
 * bypasses http_proxy, and how tasks end when a session is destroyed, released from its own
 * completion, or torn down at exit.
 */
#include "kit/URLSession.h"
#include "kit/URLSessionError.h"
#include "tests/support/CaptureServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing_support::CaptureServer;

// What one completion received, and where it ran.
struct Outcome {
    std::optional<std::string> data;
    std::optional<kit::HTTPURLResponse> response;
    std::optional<kit::Error> error;
    // The thread the completion ran on, compared with the test's thread and between runs.
    std::thread::id thread;
};

class URLSessionTest : public testing::Test {
protected:
    // Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only work in
    // functions that return void.
    kit::URLRequest request(const std::string& path, const std::string& method = "POST")
    {
        auto url = kit::URL::fromString("http://" + server.host() + path);
        EXPECT_TRUE(url);
        kit::URLRequest r(*url);
        r.setHTTPMethod(method);
        return r;
    }

    // Runs the request and waits for its completion; fails rather than hangs.
    Outcome run(kit::URLRequest r, kit::URLSession& on)
    {
        // The promise and the counter are shared_ptrs captured by value, so a completion that
        // fires after run has returned still touches live objects.
        auto promise = std::make_shared<std::promise<Outcome>>();
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto task = on.dataTask(std::move(r), [promise, calls](auto data, auto response, auto error) {
            // Only the first call fills the promise, since a second set_value would throw. Every
            // call is still counted, so the check below can report a duplicate.
            if (calls->fetch_add(1) == 0)
                promise->set_value({std::move(data), std::move(response), std::move(error), std::this_thread::get_id()});
        });
        auto future = promise->get_future();
        task->resume();
        // Bounded wait, so a completion that never comes fails the test instead of hanging it.
        if (future.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "no completion within 30 s";
            return {};
        }
        Outcome outcome = future.get();
        // A short pause after the first completion gives a duplicate call time to be counted
        // before the count is checked.
        std::this_thread::sleep_for(50ms); // room for a second, faulty call
        EXPECT_EQ(calls->load(), 1) << "completion must run exactly once";
        return outcome;
    }
    Outcome run(kit::URLRequest r) { return run(std::move(r), session); }

    // Declared before session, and members are destroyed in reverse order, so the session is torn
    // down while the server is still running.
    CaptureServer server;
    kit::URLSession session;
};

TEST_F(URLSessionTest, SendsExactlyTheGivenHeadersInOrderPlusContentLength)
{
    kit::URLRequest r = request("/echo?x=1");
    r.addValue("*/*", "accept");
    r.addValue(server.host(), "host");
    r.addValue("2024-01-02T03:04:05Z", "x-bce-date");
    r.addValue("application/x-www-form-urlencoded;", "content-type");
    r.addValue("secret-value", "authorization");
    r.setHTTPBody("image=abc");
    server.setReply({.status = 201, .reason = "Created", .headers = {{"X-Reply", "one"}, {"Content-Type", "text/plain"}}, .body = "done"});

    Outcome outcome = run(std::move(r));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    ASSERT_EQ(server.requests().size(), 1u);
    const CaptureServer::Request got = server.requests().front();
    EXPECT_EQ(got.requestLine, "POST /echo?x=1 HTTP/1.1");
    // The headers come out exactly in the case and order they were added. The given host header
    // stands in for the session's own Host, and the only header the session adds is
    // Content-Length, which is 9 for "image=abc".
    EXPECT_EQ(got.headerBlock,
              "accept: */*\r\n"
              "host: " + server.host() + "\r\n"
              "x-bce-date: 2024-01-02T03:04:05Z\r\n"
              "content-type: application/x-www-form-urlencoded;\r\n"
              "authorization: secret-value\r\n"
              "Content-Length: 9\r\n");
    EXPECT_EQ(got.body, "image=abc");

    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 201);
    // Response header lookup ignores case: "x-reply" finds "X-Reply", and "CONTENT-TYPE" finds
    // "Content-Type".
    EXPECT_EQ(outcome.response->valueForHTTPHeaderField("x-reply"), "one");
    EXPECT_EQ(outcome.response->valueForHTTPHeaderField("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(outcome.data, "done");
}

TEST_F(URLSessionTest, AddsNothingButHostWhenTheRequestHasNone)
{
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        kit::URLRequest r = request("/plain", method);
        // An empty value is still sent, as "X-Empty:" with nothing after the colon.
        r.addValue("", "X-Empty");
        if (method == std::string("POST"))
            r.setHTTPBody("a=b");

        Outcome outcome = run(std::move(r));

        ASSERT_FALSE(outcome.error) << outcome.error->describe();
        const CaptureServer::Request got = server.requests().back();
        EXPECT_EQ(got.requestLine, method + std::string(" /plain HTTP/1.1"));
        // No Accept, no Content-Type for a form body, no User-Agent.
        EXPECT_EQ(got.headerBlock, "Host: " + server.host() + "\r\nX-Empty:\r\n"
                                       + (method == std::string("POST") ? "Content-Length: 3\r\n" : ""));
    }
}

TEST_F(URLSessionTest, LargeBodyGoesOutWithoutExpectContinue)
{
    // A 3 MiB body in which every 4099th byte becomes a letter taken from its index, so a chunk
    // that is shifted, repeated or dropped shows up as a mismatch.
    std::string body(3 * 1024 * 1024, 'x');
    for (size_t i = 0; i < body.size(); i += 4099)
        body[i] = static_cast<char>('a' + i % 26);
    kit::URLRequest r = request("/big");
    r.addValue("application/octet-stream", "Content-Type");
    r.setHTTPBody(body);

    Outcome outcome = run(std::move(r));

    ASSERT_FALSE(outcome.error) << outcome.error->describe();
    ASSERT_EQ(server.requests().size(), 1u);
    const CaptureServer::Request got = server.requests().front();
    // Even a body this large goes out with no Expect: 100-continue header, so the block ends right
    // after Content-Length.
    EXPECT_EQ(got.headerBlock, "Host: " + server.host() + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                   + std::to_string(body.size()) + "\r\n");
    // Compared with == rather than EXPECT_EQ, so a failure prints only the received size instead
    // of megabytes of data.
    EXPECT_TRUE(got.body == body) << "body differs; " << got.body.size() << " bytes received";
}

TEST_F(URLSessionTest, AnswersOfEveryStatusAreResponsesNotErrors)
{
    for (int status : {204, 302, 404, 500}) {
        SCOPED_TRACE(status);
        // Every answer carries a Location header, including the 302, yet the session hands back
        // the 302 itself.
        server.setReply({.status = status, .reason = "Whatever", .headers = {{"Location", "http://elsewhere.invalid/"}},
                         .body = status == 204 ? "" : "body"});
        Outcome outcome = run(request("/status", "GET"));
        EXPECT_FALSE(outcome.error);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode(), status);
        EXPECT_EQ(outcome.data, status == 204 ? "" : "body") << "redirects are not followed";
    }
    // Four statuses gave exactly four requests, so no redirect was followed.
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(URLSessionTest, CompletionRunsOnTheSessionThread)
{
    Outcome first = run(request("/a"));
    Outcome second = run(request("/b"));
    EXPECT_NE(first.thread, std::this_thread::get_id());
    // Both completions ran on the same thread, and that thread is not the test's.
    EXPECT_EQ(first.thread, second.thread) << "one session, one thread";
}

struct TransportFailure {
    const char* name;
    CaptureServer::Behaviour behaviour;
    // The kit::URLError code the failure must produce.
    long code;
};

class URLSessionTransportErrors : public testing::TestWithParam<TransportFailure> {};

TEST_P(URLSessionTransportErrors, EndWithAnErrorAndNoBody)
{
    CaptureServer server;
    CaptureServer::Reply reply;
    reply.behaviour = GetParam().behaviour;
    server.setReply(reply);
    kit::URLSessionConfiguration configuration;
    // A one-second request timeout makes the silent server end quickly as TimedOut instead of
    // running into the 30-second wait.
    configuration.timeoutIntervalForRequest = 1s;
    kit::URLSession session(configuration);
    kit::URLRequest r(*kit::URL::fromString("http://" + server.host() + "/"));
    r.setHTTPMethod("POST");

    std::promise<Outcome> promise;
    // The completion captures the promise by reference; the test waits on its future before the
    // promise goes out of scope.
    session.dataTask(std::move(r), [&](auto data, auto response, auto error) {
        promise.set_value({std::move(data), std::move(response), std::move(error), std::this_thread::get_id()});
    })->resume();
    auto future = promise.get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready) << "hung without a completion";
    Outcome outcome = future.get();

    ASSERT_TRUE(outcome.error);
    const kit::Error error = *outcome.error;
    EXPECT_EQ(error.domain, kit::URLError::domain);
    EXPECT_EQ(error.code, GetParam().code) << error.describe();
    // After a transport failure the completion gets neither data nor a response, only the error.
    EXPECT_FALSE(outcome.data);
    EXPECT_FALSE(outcome.response);
    EXPECT_NE(outcome.thread, std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(
    Server, URLSessionTransportErrors,
    testing::Values(TransportFailure {"silent_server_times_out", CaptureServer::Behaviour::NeverAnswer, kit::URLError::TimedOut},
                    TransportFailure {"closed_without_answer", CaptureServer::Behaviour::CloseWithoutAnswer,
                                      kit::URLError::NetworkConnectionLost}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(URLSessionConnect, RefusedConnectionIsAnError)
{
    // A port with nothing listening on it, so the connect is refused.
    CaptureServer::RefusingPort closed;
    kit::URLSession session;
    kit::URLRequest r(*kit::URL::fromString("http://127.0.0.1:" + std::to_string(closed.port) + "/"));
    std::promise<std::optional<kit::Error>> promise;
    session.dataTask(std::move(r), [&](auto data, auto, auto error) {
        EXPECT_FALSE(data);
        promise.set_value(error);
    })->resume();
    auto future = promise.get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    auto received = future.get();
    ASSERT_TRUE(received);
    const kit::Error error = *received;
    EXPECT_EQ(error.code, kit::URLError::CannotConnectToHost) << error.describe();
    // The error's describe text must also say "Could not connect", not just carry the code.
    EXPECT_NE(error.describe().find("Could not connect"), std::string::npos) << error.describe();
}

TEST(URLSessionProxy, LoopbackNeverGoesThroughTheEnvironmentsProxy)
{
    CaptureServer server;
    CaptureServer::RefusingPort deadProxy;
    const std::string proxy = "http://127.0.0.1:" + std::to_string(deadProxy.port);
    // The old value is saved so it can be put back, because setenv changes the environment for the
    // rest of the test run.
    const char* saved = std::getenv("http_proxy");
    const std::string savedValue = saved ? saved : "";
    ::setenv("http_proxy", proxy.c_str(), 1);
    std::optional<kit::Error> received;
    {
        kit::URLSession session;
        std::promise<void> done;
        session.dataTask(kit::URLRequest(*kit::URL::fromString("http://" + server.host() + "/")), [&](auto, auto, auto error) {
            received = error;
            done.set_value();
        })->resume();
        EXPECT_EQ(done.get_future().wait_for(30s), std::future_status::ready);
    }
    if (saved)
        ::setenv("http_proxy", savedValue.c_str(), 1);
    else
        ::unsetenv("http_proxy");
    EXPECT_FALSE(received) << received->describe();
    // The server itself got the request, so it went there directly.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(URLSessionShutdown, InFlightTasksCompleteCancelledWhenTheSessionGoes)
{
    CaptureServer server;
    CaptureServer::Reply silent;
    silent.behaviour = CaptureServer::Behaviour::NeverAnswer;
    server.setReply(silent);
    std::atomic<int> calls = 0;
    std::optional<kit::Error> received;
    std::shared_ptr<kit::URLSessionDataTask> late;
    {
        kit::URLSession session;
        kit::URLRequest r(*kit::URL::fromString("http://" + server.host() + "/"));
        // The server never answers, so this task is still in flight when the session is destroyed.
        session.dataTask(r, [&](auto, auto, auto error) {
            received = error;
            ++calls;
        })->resume();
        // Waits until the request has reached the server, so the task is truly in flight before
        // the session goes.
        ASSERT_TRUE(server.waitForRequests(1));
        // This task is created but not resumed, and destroying the session does not run its
        // completion, as the count of 1 below shows.
        late = session.dataTask(r, [&](auto, auto, auto error) {
            EXPECT_EQ(error.value_or(kit::Error {}).code, kit::URLError::Cancelled);
            ++calls;
        });
    } // joins the session's thread
    // During destruction only the in-flight task's completion ran, and its error code was
    // Cancelled.
    ASSERT_EQ(calls.load(), 1);
    EXPECT_EQ(received.value_or(kit::Error {}).code, kit::URLError::Cancelled);

    late->resume(); // its session is gone: cancelled at once, never lost
    EXPECT_EQ(calls.load(), 2);
}

TEST(URLSessionShutdown, SessionReleasedFromItsOwnCompletionDoesNotDeadlock)
{
    CaptureServer server;
    auto session = std::make_shared<kit::URLSession>();
    std::promise<void> done;
    kit::URLRequest r(*kit::URL::fromString("http://" + server.host() + "/"));
    // The completion holds a shared_ptr to the session's shared_ptr, so resetting it inside the
    // completion drops a real owner.
    auto holder = std::make_shared<std::shared_ptr<kit::URLSession>>(session);
    session->dataTask(r, [holder, &done](auto, auto, auto) {
        holder->reset(); // the last reference goes on the session's own thread
        done.set_value();
    })->resume();
    // Once the test drops its own reference, the completion's reset releases the last owner on the
    // session's own thread. The test passes when done is still set after that, without a deadlock.
    session.reset();
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
}

// At exit the shared session is destroyed with everything else; a request
// still in flight then ends with its completion, and exit does not hang.
void exitWithRequestInFlight()
{
    // Allocated on the heap and never deleted, so the server is not destroyed before the shared
    // session at exit.
    auto* server = new CaptureServer; // outlives the shared session on purpose
    CaptureServer::Reply silent;
    silent.behaviour = CaptureServer::Behaviour::NeverAnswer;
    server->setReply(silent);
    kit::URLSession::shared()
        .dataTask(kit::URLRequest(*kit::URL::fromString("http://" + server->host() + "/")),
                  [](auto, auto, auto error) {
                      std::fprintf(stderr, "completion: %s\n", error ? error->describe().c_str() : "none");
                  })
        ->resume();
    // Waits until the request reaches the server, so it is in flight when exit starts.
    server->waitForRequests(1);
    // std::exit runs the static destructors, including the shared session's, while the request is
    // still pending.
    std::exit(0);
}

TEST(URLSessionSharedDeathTest, ExitCancelsWhatIsInFlightAndJoins)
{
    // The threadsafe style re-runs the test binary in the child instead of forking a process that
    // has threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with code 0 and print the completion's line, whose error text the
    // pattern expects to show Code=-999.
    EXPECT_EXIT(exitWithRequestInFlight(), testing::ExitedWithCode(0), "completion: .*Code=-999");
}

TEST(URLSessionShared, IsOneSession)
{
    // shared returns the same object on every call, and that session uses a 60-second request
    // timeout.
    EXPECT_EQ(&kit::URLSession::shared(), &kit::URLSession::shared());
    EXPECT_EQ(kit::URLSession::shared().configuration().timeoutIntervalForRequest, 60s);
}

} // namespace
