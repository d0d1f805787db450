/*
 * Runs ocrd::TesseractRecognizer on pictures drawn by the test helpers. Each test checks the text
 * of every line, in order, and that each line's box lies within a few pixels of where the text was
 * drawn. The suite builds one engine with default options before the first test and deletes it
 * after the last. Every test reaches the engine through recognize, which first decodes the
 * rendered bytes with PictureDecoder. A separate test checks that an unknown language makes create
 * return a kit::Error.
 */
#include "service/TesseractRecognizer.h"

#include "service/PictureDecoder.h"
#include "tests/service/RenderedText.h"

#include <gtest/gtest.h>

namespace {

using ocrd::RecognizedLine;
using service_testing::RenderedPicture;

// One engine with the service's default languages, loaded once for the suite.
class TesseractRecognizerTest : public testing::Test {
protected:
    // create returns either the engine or a kit::Error. The engine is released into a raw static
    // pointer so that it outlives each single test. A failed ASSERT here only ends this function,
    // so SetUp checks the pointer again and each test then fails cleanly instead of using null.
    static void SetUpTestSuite()
    {
        auto created = ocrd::TesseractRecognizer::create({});
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ocrd::TesseractRecognizer>>(created))
            << std::get<kit::Error>(created).description;
        // Index 0 is the unique_ptr alternative, which the assertion above has just confirmed.
        engine = std::move(std::get<0>(created)).release();
    }
    static void TearDownTestSuite()
    {
        delete engine;
        engine = nullptr;
    }
    void SetUp() override
    {
        service_testing::ensureGuiApplication();
        ASSERT_NE(engine, nullptr);
    }

    static std::vector<RecognizedLine> recognize(const RenderedPicture& rendered)
    {
        // A failed decode or a failed recognition records a non-fatal failure and yields no lines.
        // The caller's comparison then fails with a readable difference instead of crashing.
        auto picture = ocrd::PictureDecoder(100'000'000).decode(rendered.bytes);
        EXPECT_TRUE(std::holds_alternative<ocrd::Picture>(picture));
        if (!std::holds_alternative<ocrd::Picture>(picture))
            return {};
        auto result = engine->recognize(std::get<ocrd::Picture>(picture));
        EXPECT_TRUE(std::holds_alternative<std::vector<RecognizedLine>>(result));
        if (auto* lines = std::get_if<std::vector<RecognizedLine>>(&result))
            return *lines;
        return {};
    }

    // Flattens the result to one string per line so that a whole page can be compared in a single
    // EXPECT_EQ.
    static std::vector<std::string> wordsOf(const std::vector<RecognizedLine>& lines)
    {
        std::vector<std::string> words;
        for (const RecognizedLine& line : lines)
            words.push_back(line.words);
        return words;
    }

    // The engine's box holds the ink of the line, give or take a few pixels.
    static void expectBoxAround(const RecognizedLine& line, const QRect& ink)
    {
        // Six pixels of tolerance on each edge. QRect's right() and bottom() are inclusive, so 1
        // is added to compare them with the exclusive edge left + width. An ink rectangle at left
        // 10 with width 100 has right() 109, which is matched against 110.
        const int slack = 6;
        EXPECT_NEAR(line.left, ink.left(), slack) << line.words;
        EXPECT_NEAR(line.top, ink.top(), slack) << line.words;
        EXPECT_NEAR(line.left + line.width, ink.right() + 1, slack) << line.words;
        EXPECT_NEAR(line.top + line.height, ink.bottom() + 1, slack) << line.words;
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static ocrd::TesseractRecognizer* engine;
};

ocrd::TesseractRecognizer* TesseractRecognizerTest::engine = nullptr;

TEST_F(TesseractRecognizerTest, ReadsEnglishLinesInOrderWithTheirBoxes)
{
    const QStringList text {"The quick brown fox jumps over the lazy dog.", "Pack my box with five dozen liquor jugs.",
                            "Sphinx of black quartz, judge my vow: 1234567890"};
    // The same three lines are read from a lossless PNG and from a lossy JPG. Each failure is
    // tagged with the format.
    for (const char* format : {"PNG", "JPG"}) {
        RenderedPicture picture = service_testing::renderLines(text, service_testing::latinFont, 32, format);
        auto lines = recognize(picture);
        EXPECT_EQ(wordsOf(lines), (std::vector<std::string> {text[0].toStdString(), text[1].toStdString(),
                                                             text[2].toStdString()}))
            << format;
        // Only as many boxes are checked as both sides have, so a short result cannot index past
        // its end; the count mismatch is already reported by the comparison above.
        for (size_t i = 0; i < std::min<size_t>(lines.size(), 3); ++i)
            expectBoxAround(lines[i], picture.lineBoxes[i]);
    }
}

TEST_F(TesseractRecognizerTest, ReadsChineseWithoutSpacesBetweenCharacters)
{
    // The comparison is exact, so any space the engine put between Chinese characters would fail
    // it.
    const QStringList text {"识别图片中的文字并保存结果", "今天天气很好，我们一起去公园散步。"};
    RenderedPicture picture = service_testing::renderLines(text, service_testing::chineseFont, 40);
    auto lines = recognize(picture);
    EXPECT_EQ(wordsOf(lines), (std::vector<std::string> {text[0].toStdString(), text[1].toStdString()}));
    for (size_t i = 0; i < std::min<size_t>(lines.size(), 2); ++i)
        expectBoxAround(lines[i], picture.lineBoxes[i]);
}

TEST_F(TesseractRecognizerTest, ReadsMixedChineseAndEnglish)
{
    // Spaces must appear exactly where the source text has them, both between the scripts and
    // inside the English.
    const QStringList text {"价格 Price: 128元，数量 3 件。", "WordCapture 识别中文和 English 混合文本。"};
    auto lines = recognize(service_testing::renderLines(text, service_testing::chineseFont, 40));
    EXPECT_EQ(wordsOf(lines), (std::vector<std::string> {text[0].toStdString(), text[1].toStdString()}));
}

TEST_F(TesseractRecognizerTest, BoxesAreInPixelsOfThePictureAsReceived)
{
    // The same line drawn with a wide margin: the box moves with it.
    const QStringList text {"Located far from the corner"};
    // lines[0].left staying above 290 shows that the box is measured in the whole picture, not
    // relative to the area holding the text.
    RenderedPicture picture = service_testing::renderLines(text, service_testing::latinFont, 28, "PNG", 300);
    auto lines = recognize(picture);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].words, text[0].toStdString());
    expectBoxAround(lines[0], picture.lineBoxes[0]);
    EXPECT_GT(lines[0].left, 290);
}

TEST_F(TesseractRecognizerTest, PictureWithoutTextHasNoLines)
{
    // Only bytes is filled; recognize reads nothing else from a RenderedPicture.
    RenderedPicture blank;
    blank.bytes = service_testing::blankPicture(640, 480);
    EXPECT_TRUE(recognize(blank).empty());
    blank.bytes = service_testing::blankPicture(300, 200, "JPG", QColor(90, 160, 220));
    EXPECT_TRUE(recognize(blank).empty());
    // Too small for the engine to scale: still an answer, without lines.
    for (int side : {1, 2, 5}) {
        blank.bytes = service_testing::blankPicture(side, side, "PNG", Qt::black);
        EXPECT_TRUE(recognize(blank).empty()) << side;
    }
}

TEST(TesseractRecognizerCreation, UnknownLanguageIsAnErrorNotACrash)
{
    // The error's description must name the unknown language string, so that a user can see what
    // was asked for.
    auto created = ocrd::TesseractRecognizer::create({"xx_none", "", 3});
    ASSERT_TRUE(std::holds_alternative<kit::Error>(created));
    EXPECT_NE(std::get<kit::Error>(created).description.find("xx_none"), std::string::npos);
}

} // namespace
