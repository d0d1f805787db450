/*
 * Tests the capture screen against a loopback CaptureServer: its layout, the halves' slide
 * animation, the camera authorization and virtual camera chosen through environment variables, the
 * taps that open pickers, which picture is sent and at what size, the order of alert, indicator
 * and notification, and the retry and failure paths. CaptureScreenTest gives the server a success
 * reply before showing the screen; failTransport or a custom reply replaces it within a test.
 * sentPictureSize waits for a request and decodes the JPEG carried in its form body.
 */
#include "alert/KWAlertController.h"
#include "app/KWGainWordViewController.h"
#include "kit/FileManager.h"
#include "kit/Settings.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/CameraViewfinder.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ImagePickerCropView.h"
#include "kit/ui/ImagePickerFileDialog.h"
#include "kit/ui/MainQueue.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/View.h"
#include "tests/support/CaptureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/CaptureScreenFixture.h"
#include "tests/ui/CaptureTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QElapsedTimer>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using capture_test::ScopedEnvironment;
using testing_support::CaptureServer;
using kit::ui::ImagePickerController;

const std::string accessKeyId = "0123456789abcdef0123456789abcdef";
const std::string secretAccessKey = "fedcba9876543210fedcba9876543210";
// The success body: one recognized line; the test whose documents folder vanishes expects a kept
// file holding exactly this text.
const std::string answer = "{\"log_id\": 7, \"words_result_num\": 1, \"words_result\": [{\"words\": \"字\"}]}";

using capture_test::presentedAlerts;

// The capture screen with the recognition client pointed at a loopback
// capture server.
class CaptureScreenTest : public capture_test::CaptureScreenFixture {
protected:
    void SetUp() override
    {
        // The reply is in place before the screen is shown, and tests that want another outcome
        // replace it afterwards.
        succeed();
        showScreen(server.host(), accessKeyId, secretAccessKey);
    }

    void succeed()
    {
        CaptureServer::Reply reply;
        reply.body = answer;
        server.setReply(reply);
    }
    void failTransport()
    {
        CaptureServer::Reply reply;
        reply.behaviour = CaptureServer::Behaviour::CloseWithoutAnswer;
        server.setReply(reply);
    }

    bool halvesOpen()
    {
        // Waits up to 5 s for the halves to end their slide-in: the top half H/2 high and the
        // bottom half starting at H/2, compared as integer pixels. With H = 600, top height 300
        // and bottom y 300.
        double H = screen->view()->frame().height;
        return QTest::qWaitFor([&] {
            return screen->topView()->geometry().height() == int(H / 2) && screen->bottomView()->geometry().y() == int(H / 2);
        }, 5000);
    }

    // Sends a picture through the picker path, as a picker would hand it back.
    void pick(kit::ui::ImagePickerInfo info)
    {
        // A picker is presented without animation first, so the delegate callback finds a
        // presented controller, as after a real pick; the Neither case checks that it is closed.
        auto presented = std::make_shared<ImagePickerController>();
        screen->presentViewController(presented, false);
        screen->imagePickerController(*presented, info);
    }

    static kit::Image picture(int width, int height)
    {
        return *kit::Image::fromQImage(testing_support::quadrants(width, height));
    }

    QSize sentPictureSize(size_t index)
    {
        // The event loop keeps running meanwhile: the picker's closing and
        // the recognition start from it.
        if (!QTest::qWaitFor([&] { return server.requests().size() > index; }, 20000))
            return {};
        // A request that never comes gives an empty QSize, which fails the comparison with the
        // expected size.
        return capture_test::pictureOfBody(server.requests()[index].body).size();
    }

    testing_support::LogCapture log;
    testing_support::TempDirectory folder;
    CaptureServer server;
};

TEST_F(CaptureScreenTest, BuildsTheHalvesButtonsAndIndicator)
{
    EXPECT_EQ(screen->title(), "Capture Words");
    kit::ui::Rect frame = screen->view()->frame();
    const double W = frame.width, H = frame.height;
    ASSERT_TRUE(halvesOpen());
    EXPECT_EQ(screen->topView()->frame(), (kit::ui::Rect {0, 0, W, H / 2}));
    EXPECT_EQ(screen->bottomView()->frame(), (kit::ui::Rect {0, H / 2, W, H / 2}));
    EXPECT_EQ(screen->topView()->backgroundColor(), kit::ui::Color::colorWithRed(1, 206 / 255.0, 68 / 255.0, 1));
    EXPECT_EQ(screen->bottomView()->backgroundColor(), kit::ui::Color::colorWithRed(221 / 255.0, 79 / 255.0, 67 / 255.0, 1));
    EXPECT_EQ(screen->topView()->alpha(), 0.5);
    EXPECT_EQ(screen->bottomView()->alpha(), 0.5);

    struct { kit::ui::View* half; const char* title; } halves[] = {{screen->topView(), "拍照取文字"},
                                                                    {screen->bottomView(), "选图取文字"}};
    for (auto& [half, title] : halves) {
        auto buttons = half->findChildren<kit::ui::Button*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->title(), title);
        // An 80-point button centred vertically in its half: with H = 600, y = (300 - 80) / 2 =
        // 110.
        EXPECT_EQ(buttons[0]->frame(), (kit::ui::Rect {0, (H / 2 - 80) / 2, W, 80}));
        EXPECT_EQ(buttons[0]->titleLabel()->font(), kit::ui::Font::systemFontOfSize(30));
        EXPECT_EQ(buttons[0]->titleLabel()->tintColor(), kit::ui::Color::whiteColor());
    }

    // The mask lies above the halves, covers the view, lets touches through.
    auto subviews = screen->view()->subviews();
    // Three subviews, the two halves and then the mask; being last puts the mask above the halves.
    ASSERT_EQ(subviews.size(), 3u);
    EXPECT_EQ(subviews[2], mask());
    EXPECT_EQ(mask()->frame(), frame);
    EXPECT_TRUE(mask()->isHidden());
    EXPECT_FALSE(mask()->isUserInteractionEnabled());
    EXPECT_EQ(mask()->alpha(), 0.5);
    // A 100 by 100 indicator centred in the view: with W = 400 and H = 600, x 150 and y 250.
    EXPECT_EQ(screen->indicatorView()->frame(), (kit::ui::Rect {(W - 100) / 2, (H - 100) / 2, 100, 100}));
    EXPECT_EQ(screen->indicatorView()->superview(), mask());
    EXPECT_EQ(screen->alertController(), KWAlertController::defaultAlert());
}

TEST_F(CaptureScreenTest, HalvesCollapseOnDisappearingAndSlideInOnEveryAppearance)
{
    ASSERT_TRUE(halvesOpen());
    const double H = screen->view()->frame().height;
    screen->presentViewController(std::make_shared<kit::ui::ViewController>(), false);
    // The top half collapses at once when something is presented, while the bottom half's height
    // is only waited for, so it may animate.
    EXPECT_EQ(screen->topView()->frame(), (kit::ui::Rect {0, -H / 2, screen->view()->frame().width, 0}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->bottomView()->geometry().height() == 0; }, 3000));
    screen->dismissViewControllerAnimated(false);
    EXPECT_TRUE(halvesOpen());
}

struct AuthorizationCase {
    const char* name;
    const char* status;
    bool virtualCamera;
    bool alert;
    bool viewfinder;
};

class CaptureAuthorizationTest : public CaptureScreenTest, public testing::WithParamInterface<AuthorizationCase> { };

TEST_P(CaptureAuthorizationTest, TakePhotosFollowsTheCameraStatus)
{
    const auto& c = GetParam();
    // Cases without a virtual camera rely on the machine having no camera, so they are skipped
    // where one exists.
    if (!c.virtualCamera && !QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    std::string path = capture_test::writePicture(folder, "camera.png", 64, 48);
    ScopedEnvironment status("WORDCAPTURE_CAMERA_AUTHORIZATION", c.status);
    ScopedEnvironment camera("WORDCAPTURE_VIRTUAL_CAMERA",
                             c.virtualCamera ? std::optional<std::string>(path) : std::nullopt);
    screen->takePhotos();
    ui_test::settle(50);
    // Every status other than authorized brings an alert with an empty title and one button
    // instead of a picker.
    if (c.alert) {
        auto* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), std::optional<std::string>(""));
        EXPECT_EQ(alert->message(), std::optional<std::string>("请前往设置->隐私->相机授权应用拍照权限"));
        EXPECT_EQ(ui_test::buttonTitles(alert->view()), std::vector<std::string> {"确定"});
        EXPECT_TRUE(ui_test::pressButton(alert->view(), "确定"));
        ui_test::settle(50);
    }
    // Only the authorized status with a virtual camera leaves a picker with a viewfinder.
    EXPECT_EQ(picker() != nullptr, c.viewfinder);
    if (c.viewfinder) {
        EXPECT_NE(picker()->viewfinder(), nullptr);
    }
    EXPECT_EQ(screen->presentedViewController(), c.viewfinder ? static_cast<kit::ui::ViewController*>(picker()) : nullptr);
    EXPECT_EQ(server.requests().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, CaptureAuthorizationTest,
    testing::Values(AuthorizationCase {"NotDetermined", "notDetermined", true, true, false},
                    AuthorizationCase {"Restricted", "restricted", true, true, false},
                    AuthorizationCase {"Denied", "denied", true, true, false},
                    AuthorizationCase {"AuthorizedWithoutCamera", "authorized", false, false, false},
                    AuthorizationCase {"AuthorizedWithVirtualCamera", "authorized", true, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

struct TapCase {
    const char* name;
    bool upper;
    bool onButton;
};

class CaptureTapTest : public CaptureScreenTest, public testing::WithParamInterface<TapCase> { };

TEST_P(CaptureTapTest, EachHalfAndEachButtonOpensItsPicker)
{
    std::string path = capture_test::writePicture(folder, "camera.png", 64, 48);
    ScopedEnvironment status("WORDCAPTURE_CAMERA_AUTHORIZATION", "authorized");
    ScopedEnvironment camera("WORDCAPTURE_VIRTUAL_CAMERA", path);
    ASSERT_TRUE(halvesOpen());
    kit::ui::View* half = GetParam().upper ? screen->topView() : screen->bottomView();
    if (GetParam().onButton) {
        auto* control = half->findChild<kit::ui::Button*>()->findChild<QPushButton*>();
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton);
    } else {
        // Clicks 10 points below the half's top edge, centred horizontally, above the vertically
        // centred button, so the half itself gets the tap.
        QTest::mouseClick(half, Qt::LeftButton, {}, QPoint(half->width() / 2, 10));
    }
    ui_test::settle(50);
    ASSERT_NE(picker(), nullptr);
    // One picker: the button's tap does not also reach the half's recogniser.
    EXPECT_EQ(picker()->presentedViewController(), nullptr);
    if (GetParam().upper) {
        EXPECT_EQ(picker()->sourceType(), ImagePickerController::SourceType::Camera);
        EXPECT_FALSE(picker()->allowsEditing());
    } else {
        EXPECT_EQ(picker()->sourceType(), ImagePickerController::SourceType::PhotoLibrary);
        EXPECT_TRUE(picker()->allowsEditing());
    }
    EXPECT_EQ(picker()->delegate().lock().get(), static_cast<kit::ui::ImagePickerControllerDelegate*>(screen.get()));
}

INSTANTIATE_TEST_SUITE_P(Targets, CaptureTapTest,
                         testing::Values(TapCase {"UpperHalf", true, false}, TapCase {"UpperButton", true, true},
                                         TapCase {"LowerHalf", false, false}, TapCase {"LowerButton", false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ChoiceCase {
    const char* name;
    bool edited;
    bool original;
    QSize sent; // empty: nothing is sent
};

class CapturePictureChoiceTest : public CaptureScreenTest, public testing::WithParamInterface<ChoiceCase> { };

TEST_P(CapturePictureChoiceTest, EditedElseOriginalElseNothing)
{
    kit::ui::ImagePickerInfo info;
    // The edited picture, 120 by 120, and the original, 300 by 200, differ in size, so the sent
    // size shows which one was used.
    if (GetParam().edited)
        info.editedImage = picture(120, 120);
    if (GetParam().original)
        info.originalImage = picture(300, 200);
    pick(info);
    if (GetParam().sent.isEmpty()) {
        ui_test::settle(500);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_TRUE(mask()->isHidden());
        EXPECT_EQ(server.requests().size(), 0u);
        // No "base64Str=" log line means the picture was never encoded for a request.
        EXPECT_FALSE(log.contains("base64Str="));
        return;
    }
    EXPECT_EQ(sentPictureSize(0), GetParam().sent);
    EXPECT_TRUE(waitForAlerts(1));
}

INSTANTIATE_TEST_SUITE_P(Infos, CapturePictureChoiceTest,
                         testing::Values(ChoiceCase {"EditedAndOriginal", true, true, {120, 120}},
                                         ChoiceCase {"OriginalOnly", false, true, {300, 200}},
                                         ChoiceCase {"EditedOnly", true, false, {120, 120}},
                                         ChoiceCase {"Neither", false, false, {}}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ReductionCase {
    const char* name;
    QSize taken;
    QSize sent;
};

class CaptureReductionTest : public CaptureScreenTest, public testing::WithParamInterface<ReductionCase> { };

// Through the camera picker with a virtual camera: the shutter yields the
// original, which the server receives reduced or as it was.
TEST_P(CaptureReductionTest, OnlyPicturesLargeBothWaysAreRedrawnAt2048)
{
    QSize taken = GetParam().taken;
    std::string path = capture_test::writePicture(folder, "large.png", taken.width(), taken.height());
    ScopedEnvironment status("WORDCAPTURE_CAMERA_AUTHORIZATION", "authorized");
    ScopedEnvironment camera("WORDCAPTURE_VIRTUAL_CAMERA", path);
    screen->takePhotos();
    ASSERT_NE(picker(), nullptr);
    QTest::mouseClick(picker()->viewfinder()->shutterButton(), Qt::LeftButton);
    EXPECT_EQ(sentPictureSize(0), GetParam().sent);
    EXPECT_TRUE(waitForAlerts(1));
}

// Only when neither side is under 2048 is the picture redrawn at 2048 by 2048, so 3000 by 2500
// loses its aspect ratio; 2047 by 4000 and 4000 by 2047 go unchanged.
INSTANTIATE_TEST_SUITE_P(Sizes, CaptureReductionTest,
                         testing::Values(ReductionCase {"Exactly2048", {2048, 2048}, {2048, 2048}},
                                         ReductionCase {"LargerBothWays", {3000, 2500}, {2048, 2048}},
                                         ReductionCase {"JustShortInWidth", {2047, 4000}, {2047, 4000}},
                                         ReductionCase {"JustShortInHeight", {4000, 2047}, {4000, 2047}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CaptureScreenTest, LibraryPathSendsTheCroppedPictureAndLogsItsLength)
{
    std::string path = capture_test::writePicture(folder, "page.png", 500, 300);
    screen->choicePhoto();
    ASSERT_NE(picker(), nullptr);
    picker()->fileDialog()->chooseFile(QString::fromStdString(path));
    ASSERT_EQ(picker()->step(), ImagePickerController::Step::Cropping) << picker()->errorMessage();
    // A 300 by 300 crop starting 100 points in from the left of the 500 by 300 picture, so the
    // server must receive 300 by 300.
    picker()->cropView()->setCropRect(QRectF(100, 0, 300, 300));
    ui_test::settle(50);
    QTest::mouseClick(picker()->view()->findChild<QPushButton*>("cropChoose"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker() == nullptr; }, 3000));
    ASSERT_EQ(sentPictureSize(0), QSize(300, 300));
    const std::string body = server.requests()[0].body;
    // substr(6) skips "image="; the logged length is that of the Base64 text after
    // percent-decoding.
    std::string base64 = QByteArray::fromPercentEncoding(QByteArray::fromStdString(body.substr(6))).toStdString();
    EXPECT_TRUE(log.contains("base64Str=" + std::to_string(base64.size())));
    EXPECT_TRUE(waitForAlerts(1));
}

class CaptureCallbackTest : public CaptureScreenTest, public testing::WithParamInterface<bool> { };

TEST_P(CaptureCallbackTest, AlertComesFirstAndTheIndicatorHidesAbout0_3sLater)
{
    const bool success = GetParam();
    if (!success)
        failTransport();
    screen->getDataFromBaiDuBCE(picture(64, 64));
    EXPECT_TRUE(busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presentedAlerts(*screen).empty(); }, 20000));
    // Timing starts when the wait sees the alert, which may be slightly after it appeared.
    QElapsedTimer sinceAlert;
    sinceAlert.start();
    EXPECT_TRUE(busy()) << "the indicator went before the alert came";
    ASSERT_TRUE(QTest::qWaitFor([&] { return mask()->isHidden(); }, 5000));
    // 250 ms rather than 300 leaves room for that lag and for timer granularity.
    EXPECT_GE(sinceAlert.elapsed(), 250);
    EXPECT_FALSE(screen->indicatorView()->isAnimating());

    auto* alert = topAlert();
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>(""));
    if (success) {
        EXPECT_EQ(alert->message(), std::optional<std::string>("获取数据成功！"));
        EXPECT_EQ(ui_test::buttonTitles(alert->view()), std::vector<std::string> {"是的"});
    } else {
        EXPECT_EQ(alert->message(), std::optional<std::string>("获取数据失败！"));
        EXPECT_EQ(ui_test::buttonTitles(alert->view()), (std::vector<std::string> {"算了", "再试一次"}));
    }
    EXPECT_EQ(notifications, success ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CaptureCallbackTest, testing::Values(true, false),
                         [](const auto& p) { return p.param ? "Success" : "Failure"; });

TEST_F(CaptureScreenTest, SuccessPostsOneNotificationBeforeTheButtonIsPressed)
{
    screen->getDataFromBaiDuBCE(picture(64, 64));
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(notifications, 1);
    // The observer records how many alerts were presented when it ran; the expected 1 means the
    // alert was already presented when the notification arrived.
    EXPECT_EQ(alertsAtNotification, 1u) << "posted before the alert was shown";
    ASSERT_TRUE(ui_test::pressButton(topAlert()->view(), "是的"));
    ui_test::settle(400);
    // Still one notification after the button, so pressing it posts nothing more.
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(presentedAlerts(*screen).empty());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CaptureScreenTest, TryAgainSendsTheSamePictureWithTheIndicatorShownAgain)
{
    failTransport();
    screen->getDataFromBaiDuBCE(picture(200, 100));
    ASSERT_TRUE(waitForAlerts(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mask()->isHidden(); }, 5000));
    succeed();
    ASSERT_TRUE(ui_test::pressButton(topAlert()->view(), "再试一次"));
    EXPECT_TRUE(busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 2; }, 20000));
    auto requests = server.requests();
    // Identical bodies show the retry sends the same picture, encoded the same way.
    EXPECT_EQ(requests[1].body, requests[0].body);
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(topAlert()->message(), std::optional<std::string>("获取数据成功！"));
    EXPECT_EQ(notifications, 1);
}

// An answer that arrives but cannot be kept (here the documents folder has
// gone) is a failure, not a success; once the folder is back, "再试一次"
// keeps it.
TEST_F(CaptureScreenTest, AnswerThatCannotBeKeptBringsTheFailureAlertAndTryAgainKeepsIt)
{
    const std::filesystem::path documents = directories.documents();
    // Without the documents folder the answer cannot be kept, which turns a received answer into
    // the failure alert.
    std::filesystem::remove_all(documents);
    screen->getDataFromBaiDuBCE(picture(64, 64));
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(topAlert()->message(), std::optional<std::string>("获取数据失败！"));
    EXPECT_TRUE(log.contains("写入失败！"));
    EXPECT_EQ(notifications, 0);
    // The failure path does not create the folder again.
    EXPECT_FALSE(std::filesystem::exists(documents));

    std::filesystem::create_directories(documents);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mask()->isHidden(); }, 5000));
    ASSERT_TRUE(ui_test::pressButton(topAlert()->view(), "再试一次"));
    ASSERT_TRUE(waitForAlertSaying("获取数据成功！"));
    EXPECT_EQ(notifications, 1);
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(documents))
        kept.push_back(kit::FileManager::contentsAtPath(entry.path().string()).value_or(""));
    // Exactly one kept file, holding the answer text unchanged.
    EXPECT_EQ(kept, std::vector<std::string> {answer});
}

TEST_F(CaptureScreenTest, NeverMindDoesNothingMore)
{
    failTransport();
    screen->getDataFromBaiDuBCE(picture(64, 64));
    ASSERT_TRUE(waitForAlerts(1));
    ASSERT_TRUE(ui_test::pressButton(topAlert()->view(), "算了"));
    ui_test::settle(600);
    EXPECT_TRUE(presentedAlerts(*screen).empty());
    EXPECT_TRUE(mask()->isHidden());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(notifications, 0);
}

TEST_F(CaptureScreenTest, TryAgainAfterTheScreenIsGoneDoesNothing)
{
    failTransport();
    // A second screen, not on screen, whose alert shows over the first.
    auto other = std::make_shared<KWGainWordViewController>();
    // Calling view() builds the second screen's views even though it is never shown.
    other->view();
    std::weak_ptr<KWGainWordViewController> watch = other;
    other->getDataFromBaiDuBCE(picture(64, 64));
    ASSERT_TRUE(waitForAlerts(1));
    ui_test::settle(500); // the delayed hide has run
    other.reset();
    ui_test::settle();
    // Expiry shows that nothing else, the alert's handlers included, still owns the second screen.
    EXPECT_TRUE(watch.expired()) << "the failure alert's handlers keep the screen alive";
    ASSERT_TRUE(ui_test::pressButton(topAlert()->view(), "再试一次"));
    ui_test::settle(600);
    // Still one request: pressing "再试一次" after the screen is gone sends nothing.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(presentedAlerts(*screen).empty());
}

TEST_F(CaptureScreenTest, TwoRecognitionsAtOnceEachBringTheirOwnAlert)
{
    CaptureServer::Reply slow;
    slow.body = answer;
    // The one-second delay keeps the first request in flight while the second starts, so both run
    // at the same time.
    slow.delay = std::chrono::milliseconds(1000);
    server.setReply(slow);
    screen->getDataFromBaiDuBCE(picture(64, 64));
    screen->getDataFromBaiDuBCE(picture(80, 80));
    ASSERT_TRUE(waitForAlerts(1));
    // The first callback hides the indicator while the second still runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mask()->isHidden(); }, 5000));
    // One alert so far, while the second request is still waiting for its delayed reply.
    EXPECT_EQ(presentedAlerts(*screen).size(), 1u);
    ASSERT_TRUE(waitForAlerts(2));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CaptureScreenTest, UndecodablePictureBringsTheFailureAlertWithoutARequest)
{
    // A picture whose file turned out broken after loading.
    std::string png = testing_support::encodedPicture(testing_support::quadrants(64, 64), "png");
    // Two bytes in the middle of the PNG are flipped; the assertion below checks that
    // kit::Image::fromData still accepts the result.
    png[png.size() / 2] ^= 0x5a;
    png[png.size() / 2 + 1] ^= 0x5a;
    auto broken = kit::Image::fromData(png);
    ASSERT_TRUE(broken);
    screen->getDataFromBaiDuBCE(*broken);
    ASSERT_TRUE(waitForAlerts(1, 3000));
    EXPECT_EQ(topAlert()->message(), std::optional<std::string>("获取数据失败！"));
    // The failure comes before anything is sent, and the indicator is hidden again.
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_TRUE(mask()->isHidden());
}

} // namespace
