/*
 * Calls RecognitionHandler::recognizeForm directly with form bodies, with no HTTP layer, over an
 * EnginePool of one test engine. start() builds the pool and the handler around the engine each
 * test supplies. TearDown destroys the handler before the pool it was given. The tests check the
 * lines and log ids of a JSON answer, the status and error code for each kind of bad body, and the
 * 500 and 503 answers for a failing engine and a full queue.
 */
#include "service/RecognitionHandler.h"

#include "kit/Base64.h"
#include "kit/JSONSerialization.h"
#include "recognition/BceSigning.h"
#include "tests/service/FakeRecognizers.h"
#include "tests/service/RenderedText.h"
#include "tests/service/RequestSigning.h"

#include <gtest/gtest.h>

#include <ostream>

#include <thread>

namespace {

using service_testing::blankPicture;

std::string formBody(const std::string& pictureBytes)
{
    // Base64 and then URI encoding, the form in which the service expects the image member.
    return "image=" + bce::uriEncode(kit::base64Encode(pictureBytes));
}

nlohmann::json parsed(const ocrd::Answer& answer)
{
    // Returns an empty object on bad JSON, so later lookups find null instead of throwing.
    auto json = kit::JSONSerialization::JSONObjectWithData(answer.body);
    EXPECT_TRUE(json && json->is_object()) << answer.body;
    return json.value_or(nlohmann::json::object());
}

std::shared_ptr<const ocrd::AccessKeys> testKeys()
{
    auto keys = ocrd::AccessKeys::fromJSON(
        service_testing::keysFileText({{service_testing::testAccessKeyId, service_testing::testSecretAccessKey}}));
    // std::get throws if the keys file text did not parse.
    return std::make_shared<const ocrd::AccessKeys>(std::get<ocrd::AccessKeys>(keys));
}

// A handler in front of one engine that is built by the test.
class HandlerTest : public testing::Test {
protected:
    // queue is passed to EnginePool as its queue size; FullQueueIs503AtOnce passes 0.
    void start(std::unique_ptr<ocrd::TextRecognizer> engine, size_t queue = 4)
    {
        std::vector<std::unique_ptr<ocrd::TextRecognizer>> engines;
        engines.push_back(std::move(engine));
        pool = std::make_unique<ocrd::EnginePool>(std::move(engines), queue);
        handler = std::make_unique<ocrd::RecognitionHandler>(ocrd::RequestVerifier(testKeys()), ocrd::PictureDecoder(1'000'000), *pool);
    }
    void SetUp() override { service_testing::ensureGuiApplication(); }
    void TearDown() override
    {
        // The handler goes first because it was given the pool by reference.
        handler.reset();
        pool.reset();
    }

    std::unique_ptr<ocrd::EnginePool> pool;
    std::unique_ptr<ocrd::RecognitionHandler> handler;
};

TEST_F(HandlerTest, AnswersTheEnginesLinesWithAUniqueLogId)
{
    auto engine = std::make_unique<service_testing::ScriptedRecognizer>(std::vector<ocrd::RecognizedLine> {
        {"第一行", 10, 20, 300, 40}, {"second line", 12, 70, 280, 38}});
    // The raw pointer is kept before the engine is moved into the pool, so that the test can read
    // what the engine saw afterwards.
    auto* scripted = engine.get();
    start(std::move(engine));

    ocrd::Answer first = handler->recognizeForm(formBody(blankPicture(321, 123)));
    ASSERT_EQ(first.status, 200) << first.body;
    // The engine receives the decoded picture at its own 321×123 size.
    EXPECT_EQ(scripted->lastWidth, 321);
    EXPECT_EQ(scripted->lastHeight, 123);
    nlohmann::json json = parsed(first);
    EXPECT_TRUE(json["log_id"].is_number_unsigned());
    EXPECT_EQ(json["words_result_num"], 2);
    ASSERT_EQ(json["words_result"].size(), 2u);
    EXPECT_EQ(json["words_result"][0]["words"], "第一行");
    EXPECT_EQ(json["words_result"][0]["location"],
              nlohmann::json({{"left", 10}, {"top", 20}, {"width", 300}, {"height", 40}}));
    EXPECT_EQ(json["words_result"][1]["words"], "second line");
    EXPECT_EQ(json["words_result"][1]["location"]["top"], 70);

    std::set<std::uint64_t> ids {json["log_id"].get<std::uint64_t>()};
    for (int i = 0; i < 20; ++i)
        ids.insert(parsed(handler->recognizeForm(formBody(blankPicture(8, 8, "JPG"))))["log_id"].get<std::uint64_t>());
    // One id from the first answer plus 20 more makes 21; any repeated id would shrink the set.
    EXPECT_EQ(ids.size(), 21u);
}

TEST_F(HandlerTest, PictureWithoutTextGivesAnEmptyList)
{
    start(std::make_unique<service_testing::ScriptedRecognizer>(std::vector<ocrd::RecognizedLine> {}));
    ocrd::Answer answer = handler->recognizeForm(formBody(blankPicture(50, 50)));
    ASSERT_EQ(answer.status, 200);
    nlohmann::json json = parsed(answer);
    EXPECT_EQ(json["words_result_num"], 0);
    EXPECT_EQ(json["words_result"], nlohmann::json::array());
}

struct BadBodyCase {
    const char* name;
    std::function<std::string()> body;
    int status;
    long code;
};

void PrintTo(const BadBodyCase& c, std::ostream* os)
{
    *os << c.name;
}


// Each case gives the status and error code it expects: a missing member, broken percent or base64
// encoding, an empty or non-picture image, and a picture over the pixel limit.
const BadBodyCase badBodies[] = {
    {"empty_body", [] { return std::string(); }, 400, ocrd::ServiceError::missingParameter},
    {"no_image_member", [] { return std::string("language=eng&images=abc"); }, 400, ocrd::ServiceError::missingParameter},
    {"broken_percent_encoding", [] { return std::string("image=iVBOR%2"); }, 400, ocrd::ServiceError::invalidParameter},
    {"percent_with_non_hex", [] { return std::string("image=%ZZiVBOR"); }, 400, ocrd::ServiceError::invalidParameter},
    {"base64_bad_length", [] { return std::string("image=abc"); }, 400, ocrd::ServiceError::invalidParameter},
    {"base64_bad_character", [] { return std::string("image=ab*d"); }, 400, ocrd::ServiceError::invalidParameter},
    {"base64_with_line_break", [] { return "image=" + bce::uriEncode(kit::base64Encode(blankPicture(60, 60), kit::Base64Lines::Every64WithCRLF)); },
     400, ocrd::ServiceError::invalidParameter},
    {"base64_plus_not_encoded", [] { return std::string("image=ab+d"); }, 400, ocrd::ServiceError::invalidParameter},
    {"empty_image", [] { return std::string("image="); }, 400, ocrd::ServiceError::imageFormatError},
    {"not_a_picture", [] { return "image=" + bce::uriEncode(kit::base64Encode("plain text, not a picture")); }, 400,
     ocrd::ServiceError::imageFormatError},
    {"broken_picture", [] { return formBody(blankPicture(300, 300).substr(0, 60)); }, 400, ocrd::ServiceError::imageFormatError},
    {"over_the_pixel_limit", [] { return formBody(blankPicture(1001, 1000, "JPG")); }, 413, ocrd::ServiceError::imageSizeError},
};

class BadBody : public HandlerTest, public testing::WithParamInterface<BadBodyCase> {};

TEST_P(BadBody, IsAnsweredWithAJsonError)
{
    start(std::make_unique<service_testing::ScriptedRecognizer>(std::vector<ocrd::RecognizedLine> {{"x", 0, 0, 1, 1}}));
    ocrd::Answer answer = handler->recognizeForm(GetParam().body());
    EXPECT_EQ(answer.status, GetParam().status) << answer.body;
    nlohmann::json json = parsed(answer);
    EXPECT_EQ(json["error_code"], GetParam().code) << answer.body;
    EXPECT_TRUE(json["error_msg"].is_string());
    // An error answer carries no words_result at all.
    EXPECT_FALSE(json.contains("words_result"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBody, testing::ValuesIn(badBodies), [](const auto& p) { return std::string(p.param.name); });

TEST_F(HandlerTest, EngineFailureIs500)
{
    start(std::make_unique<service_testing::FailingRecognizer>());
    ocrd::Answer answer = handler->recognizeForm(formBody(blankPicture(20, 20)));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(parsed(answer)["error_code"], ocrd::ServiceError::internalError);
    // The engine's failure message is passed through as error_msg.
    EXPECT_EQ(parsed(answer)["error_msg"], "the engine broke");
}

TEST_F(HandlerTest, FullQueueIs503AtOnce)
{
    service_testing::Gate gate;
    // A queue of 0 leaves room only for the request the engine is working on.
    start(std::make_unique<service_testing::GatedRecognizer>(gate), 0);
    ocrd::Answer held;
    std::thread first([&] { held = handler->recognizeForm(formBody(blankPicture(20, 20))); });
    // Waits until the first request is blocked inside the engine, so the engine is busy before the
    // second request arrives.
    ASSERT_TRUE(gate.waitForWaiting(1));

    ocrd::Answer refused = handler->recognizeForm(formBody(blankPicture(20, 20)));
    // Refused at once instead of waiting, since no request can be queued.
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(parsed(refused)["error_code"], ocrd::ServiceError::requestLimitReached);

    gate.open();
    // join() before held is read, because the thread writes it.
    first.join();
    EXPECT_EQ(held.status, 200);
    EXPECT_EQ(parsed(held)["words_result"][0]["words"], "gated");
}

} // namespace
