// The capture screen with the real recognition service: a picture with known
// text chosen through the library picker's file chooser and crop step, read
// by wordcapture-ocrd, kept as a result file.

#ifdef WC_WITH_SERVICE

#include "archive/RecordList.h"
#include "kit/FileManager.h"
#include "kit/ui/ImagePickerCropView.h"
#include "kit/ui/ImagePickerFileDialog.h"
#include "tests/service/RenderedText.h"
#include "tests/service/RunningService.h"
#include "tests/ui/CaptureScreenFixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

namespace {

using capture_test::presentedAlerts;
using kit::ui::ImagePickerController;

// Lines drawn on a square page, so that the crop step's first square holds them all.
void writeSquarePage(const QString& path, const QStringList& lines, const char* family)
{
    auto rendered = service_testing::renderLines(lines, family, 40, "PNG");
    QImage text = QImage::fromData(QByteArray::fromStdString(rendered.bytes));
    const int side = std::max(text.width(), text.height());
    QImage page(side, side, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage((side - text.width()) / 2, (side - text.height()) / 2, text);
    ASSERT_TRUE(page.save(path));
}

class CaptureEndToEnd : public capture_test::CaptureScreenFixture {
protected:
    static void SetUpTestSuite() { service = new service_testing::RunningService(1); }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(service->address().empty()) << service->log();
        showScreen(service->address(), service_testing::testAccessKeyId, service_testing::testSecretAccessKey);
    }

    // Chooses a file by typing its name into the chooser and pressing its
    // open button, then takes the crop step's square as it stands.
    void chooseAndCrop(const QStringList& lines, const char* family)
    {
        screen->choicePhoto();
        ASSERT_NE(picker(), nullptr);
        kit::ui::ImagePickerFileDialog* chooser = picker()->fileDialog();
        ASSERT_NE(chooser, nullptr);
        const QString name = "note.png";
        writeSquarePage(QDir(chooser->directory()).filePath(name), lines, family);
        auto* nameEdit = chooser->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = chooser->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(nameEdit && buttons);
        QTest::keyClicks(nameEdit, name);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        ASSERT_EQ(picker()->step(), ImagePickerController::Step::Cropping) << picker()->errorMessage();
        ui_test::settle(50);
        QTest::mouseClick(picker()->view()->findChild<QPushButton*>("cropChoose"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker() == nullptr; }, 3000));
    }

    kit::Expected<kit::Image> squarePage(const QStringList& lines, const char* family)
    {
        const QString path = QString::fromStdString(directories.root()) + "/page.png";
        writeSquarePage(path, lines, family);
        return kit::Image::load(path.toStdString());
    }

    static std::vector<std::string> keptLines()
    {
        std::vector<std::string> lines;
        for (const auto& record : readAllRecords())
            for (const auto& line : record->words_result())
                lines.push_back(line->words());
        return lines;
    }

    static service_testing::RunningService* service;
};

service_testing::RunningService* CaptureEndToEnd::service = nullptr;

struct NoteCase {
    const char* name;
    QStringList lines;
    const char* family;
    friend void PrintTo(const NoteCase& note, std::ostream* out) { *out << note.name; }
};

class CaptureEndToEndNotes : public CaptureEndToEnd, public testing::WithParamInterface<NoteCase> { };

TEST_P(CaptureEndToEndNotes, ChosenPictureIsReadAndKept)
{
    chooseAndCrop(GetParam().lines, GetParam().family);
    // The indicator stays at least 0.3 s after the answer, long enough to be seen here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return busy(); }, 5000));
    ASSERT_TRUE(waitForAlerts(1, 60000)) << service->log();
    EXPECT_EQ(topAlert()->message(), std::optional<std::string>("获取数据成功！")) << service->log();
    EXPECT_EQ(notifications, 1);
    std::vector<std::string> expected;
    for (const QString& line : GetParam().lines)
        expected.push_back(line.toStdString());
    EXPECT_EQ(keptLines(), expected);
    ASSERT_TRUE(ui_test::pressButton(topAlert()->view(), "是的"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presentedAlerts(*screen).empty(); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptureEndToEndNotes,
                         testing::Values(NoteCase {"English", {"Capture words", "Hello again"}, service_testing::latinFont},
                                         NoteCase {"Chinese", {"识别图片中的文字", "欢迎使用文字识别"},
                                                   service_testing::chineseFont}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CaptureEndToEnd, AnswerRefusingTheKeyIsKeptButNeverListed)
{
    kit::Settings wrongSecret = *kit::Settings::current();
    wrongSecret.secretAccessKey = std::string(32, '0');
    kit::Settings::install(wrongSecret);
    chooseAndCrop({"Refused"}, service_testing::latinFont);
    ASSERT_TRUE(waitForAlerts(1, 60000));
    // The service's refusal is an answer like any other: kept, never listed.
    EXPECT_EQ(topAlert()->message(), std::optional<std::string>("获取数据成功！"));
    EXPECT_TRUE(keptLines().empty());
    const std::string folder = kit::FileManager::documentsDirectory();
    ASSERT_FALSE(folder.empty());
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_NE(kit::FileManager::contentsAtPath(entry.path().string()).value_or("").find("\"error_code\""),
                  std::string::npos);
    }
    EXPECT_EQ(files, 1);
}

// The service dies with the request in its hands: the failure alert comes,
// nothing is kept, and once the service runs again "再试一次" is read and kept.
TEST_F(CaptureEndToEnd, ServiceKilledDuringARequestThenTryAgainSucceeds)
{
    auto page = squarePage({"Second chance"}, service_testing::latinFont);
    ASSERT_TRUE(page);
    service->suspend();
    screen->getDataFromBaiDuBCE(*page);
    ASSERT_TRUE(busy());
    ui_test::settle(300); // the request is on its way into the stopped service
    service->kill();
    ASSERT_TRUE(waitForAlerts(1, 30000));
    EXPECT_EQ(topAlert()->message(), std::optional<std::string>("获取数据失败！"));
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(keptLines().empty());

    service->restart();
    ASSERT_FALSE(service->address().empty()) << service->log();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mask()->isHidden(); }, 5000));
    ASSERT_TRUE(ui_test::pressButton(topAlert()->view(), "再试一次"));
    EXPECT_TRUE(busy());
    ASSERT_TRUE(waitForAlertSaying("获取数据成功！", 60000)) << service->log();
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(keptLines(), std::vector<std::string> {"Second chance"});
}

} // namespace

#endif
