/*
 * Checks the picture picker end to end through its widgets. Presented over a test window, it goes
 * from choosing a file or viewing a camera to an optional cropping step, then hands the result to
 * its delegate. RecordingDelegate keeps each result and dismisses the picker, so tests wait until
 * nothing is presented before reading what came back. Refused files keep the chooser open and show
 * a message. The camera is faked through the virtual camera setting, pointed at a written picture,
 * and the camera authorization status is forced through its own setting.
 */
#include "kit/ui/CameraViewfinder.h"
#include "kit/ui/CaptureDevice.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ImagePickerCropView.h"
#include "kit/ui/ImagePickerFileDialog.h"
#include "tests/ui/CaptureTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QDir>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using capture_test::ScopedEnvironment;
using kit::ui::AuthorizationStatus;
using kit::ui::CaptureDevice;
using kit::ui::ImagePickerController;
using Step = kit::ui::ImagePickerController::Step;

// Records what the picker hands back and closes the picker, as a screen does.
struct RecordingDelegate : kit::ui::ImagePickerControllerDelegate {
    // Called once per picture handed back; pickerGone() waits for the dismissal made here.
    void imagePickerController(ImagePickerController& picker, const kit::ui::ImagePickerInfo& info) override
    {
        infos.push_back(info);
        picker.dismissViewControllerAnimated(false);
    }
    // Every result in the order it arrived; tests that pick more than once clear it between picks.
    std::vector<kit::ui::ImagePickerInfo> infos;
};

class ImagePickerTest : public testing::Test {
protected:
    // Closing movements hold the picker until they end; let them end while
    // the window is still there.
    void TearDown() override { ui_test::settle(600); }

    // Source, editing and delegate are all set before presenting. The presentation is not
    // animated, so the picker is expected to be showing after one settle.
    std::shared_ptr<ImagePickerController> present(ImagePickerController::SourceType source, bool editing)
    {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setSourceType(source);
        picker->setAllowsEditing(editing);
        picker->setDelegate(delegate);
        screen.root->presentViewController(picker, false);
        ui_test::settle();
        EXPECT_EQ(screen.root->presentedViewController(), picker.get());
        return picker;
    }

    // A library picker with editing on, given a new picture of this size.
    std::shared_ptr<ImagePickerController> chooseForCropping(const char* name, int width, int height)
    {
        auto path = capture_test::writePicture(folder, name, width, height);
        auto picker = present(ImagePickerController::SourceType::PhotoLibrary, true);
        picker->fileDialog()->chooseFile(QString::fromStdString(path));
        // A short wait lets the chosen file move the picker on; with a good picture the step is
        // then Cropping.
        ui_test::settle(50);
        return picker;
    }

    // Waits up to three seconds and gives false on timeout, which the tests assert against.
    bool pickerGone() { return QTest::qWaitFor([&] { return screen.root->presentedViewController() == nullptr; }, 3000); }

    // Looks buttons up by object name, such as cropChoose and cropCancel, and gives null when the
    // view has no such button.
    static QPushButton* button(QWidget* in, const char* name) { return in->findChild<QPushButton*>(name); }

    // Each test gets a new window, folder and delegate; the picker gets the delegate through
    // setDelegate.
    ui_test::TestWindow screen;
    testing_support::TempDirectory folder;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ImagePickerTest, ChooserStartsInThePicturesFolderAndOffersPictures)
{
    auto picker = present(ImagePickerController::SourceType::PhotoLibrary, true);
    ASSERT_NE(picker->fileDialog(), nullptr);
    EXPECT_EQ(picker->step(), Step::ChoosingFile);
    // Falls back to the home folder when the system has no pictures folder. Paths are compared
    // canonically, so links and separators do not matter.
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QString expected = QDir(pictures).exists() ? pictures : QDir::homePath();
    EXPECT_EQ(QDir(picker->fileDialog()->directory()).canonicalPath(), QDir(expected).canonicalPath());
    // Only the first name filter is checked, and it must cover both JPEG and PNG files.
    EXPECT_TRUE(picker->fileDialog()->nameFilters().front().contains("*.jpg"));
    EXPECT_TRUE(picker->fileDialog()->nameFilters().front().contains("*.png"));
    EXPECT_TRUE(picker->fileDialog()->isVisible());
}

TEST_F(ImagePickerTest, WithoutEditingTheChosenPictureComesBackAsTheOriginal)
{
    auto path = capture_test::writePicture(folder, "plain.png", 300, 200);
    auto picker = present(ImagePickerController::SourceType::PhotoLibrary, false);
    picker->fileDialog()->chooseFile(QString::fromStdString(path));
    ASSERT_TRUE(pickerGone());
    ASSERT_EQ(delegate->infos.size(), 1u);
    // Without editing, no edited image comes back, and the original keeps its 300 × 200 size.
    EXPECT_FALSE(delegate->infos[0].editedImage);
    ASSERT_TRUE(delegate->infos[0].originalImage);
    EXPECT_EQ(delegate->infos[0].originalImage->pixelWidth(), 300);
    EXPECT_EQ(delegate->infos[0].originalImage->pixelHeight(), 200);
}

TEST_F(ImagePickerTest, EditingYieldsTheCroppedSquareAndKeepsTheOriginal)
{
    auto picker = chooseForCropping("wide.png", 400, 200);
    ASSERT_EQ(picker->step(), Step::Cropping);
    EXPECT_TRUE(delegate->infos.empty());
    // The square starts over the whole picture.
    EXPECT_EQ(picker->cropView()->cropRect(), QRect(0, 0, 400, 200));
    // Over the right half only: the green and yellow quadrants.
    picker->cropView()->setCropRect(QRectF(250, 20, 120, 120));
    ui_test::settle(50);
    QTest::mouseClick(button(picker->view(), "cropChoose"), Qt::LeftButton);
    ASSERT_TRUE(pickerGone());
    ASSERT_EQ(delegate->infos.size(), 1u);
    const auto& info = delegate->infos[0];
    ASSERT_TRUE(info.editedImage);
    ASSERT_TRUE(info.originalImage);
    EXPECT_EQ(info.originalImage->pixelWidth(), 400);
    QImage edited = info.editedImage->toQImage();
    EXPECT_EQ(edited.size(), QSize(120, 120));
    // Crop pixel (5, 5) comes from picture point (255, 25), right of 200 and above 100, while (5,
    // 115) comes from (255, 135), below 100. That gives the two quadrant colours.
    EXPECT_EQ(QColor(edited.pixel(5, 5)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(edited.pixel(5, 115)), QColor(255, 255, 0));
}

// Taken as it starts, the crop step cuts nothing off a wide or a tall picture.
TEST_F(ImagePickerTest, CropTakenAsItStartsKeepsTheWholePicture)
{
    for (QSize size : {QSize(400, 200), QSize(150, 300)}) {
        // Cleared for each size, so index 0 holds this picture's result.
        delegate->infos.clear();
        auto picker = chooseForCropping("whole.png", size.width(), size.height());
        ASSERT_EQ(picker->step(), Step::Cropping);
        QTest::mouseClick(button(picker->view(), "cropChoose"), Qt::LeftButton);
        ASSERT_TRUE(pickerGone());
        ASSERT_EQ(delegate->infos.size(), 1u);
        ASSERT_TRUE(delegate->infos[0].editedImage);
        QImage edited = delegate->infos[0].editedImage->toQImage();
        EXPECT_EQ(edited.size(), size);
        // The two images may differ in format, so the original is converted before their pixels
        // are compared.
        EXPECT_EQ(edited, delegate->infos[0].originalImage->toQImage().convertToFormat(edited.format()));
    }
}

// On a wide picture the square may reach past the short side, up to the
// long one, and is then cut to the picture.
TEST_F(ImagePickerTest, CropSquareOnAWidePictureReachesUpToItsWidth)
{
    auto picker = chooseForCropping("wide.png", 400, 200);
    ASSERT_EQ(picker->step(), Step::Cropping);
    auto* crop = picker->cropView();
    // At the frame's top left corner, above the picture.
    crop->setCropRect(QRectF(0, -100, 100, 100));
    // Screen points per picture pixel, so drag distances can be given in picture pixels.
    const double scale = crop->pictureArea().width() / 400;
    // Drag the bottom-right corner far out: the square stops at the frame.
    QPoint corner = crop->cropArea().bottomRight().toPoint() - QPoint(2, 2);
    QPoint far = corner + QPoint(int(1000 * scale), int(1000 * scale));
    QTest::mousePress(crop, Qt::LeftButton, {}, corner);
    QTest::mouseMove(crop, far);
    QTest::mouseRelease(crop, Qt::LeftButton, {}, far);
    // The square grows until its side equals the picture's width of 400, and it is then cut to the
    // 400 × 200 picture.
    EXPECT_EQ(crop->cropArea().width(), crop->pictureArea().width());
    EXPECT_EQ(crop->cropRect(), QRect(0, 0, 400, 200));
    // Moved down and left as far as it goes, it still covers the picture.
    crop->setCropRect(QRectF(-500, 500, 400, 400));
    // Clamping gives the same rect as the square that was grown above.
    EXPECT_EQ(crop->cropRect(), QRect(0, 0, 400, 200));
}

TEST_F(ImagePickerTest, CropSquareMovesAndResizesByDraggingAndStaysOnThePicture)
{
    auto picker = chooseForCropping("square.png", 400, 400);
    ASSERT_EQ(picker->step(), Step::Cropping);
    auto* crop = picker->cropView();
    crop->setCropRect(QRectF(100, 100, 200, 200));
    const double scale = crop->pictureArea().width() / 400;

    // Drag the bottom-right corner inwards: the top-left corner stays.
    QRectF area = crop->cropArea();
    QPoint corner = area.bottomRight().toPoint() - QPoint(2, 2);
    QTest::mousePress(crop, Qt::LeftButton, {}, corner);
    // The 100-pixel drag is scaled to screen points. Rounding can leave the side a few pixels off
    // 100, hence the tolerance of 4 below.
    QTest::mouseMove(crop, corner - QPoint(int(100 * scale), int(100 * scale)));
    QTest::mouseRelease(crop, Qt::LeftButton, {}, corner - QPoint(int(100 * scale), int(100 * scale)));
    QRect resized = crop->cropRect();
    EXPECT_EQ(resized.topLeft(), QPoint(100, 100));
    EXPECT_NEAR(resized.width(), 100, 4);
    EXPECT_EQ(resized.width(), resized.height());

    // Drag the middle far to the left and up: the square stops at the edges.
    QPoint middle = crop->cropArea().center().toPoint();
    QTest::mousePress(crop, Qt::LeftButton, {}, middle);
    // This drag is not scaled; it only needs to overshoot the edges. Moving keeps the side length
    // from the resize.
    QTest::mouseMove(crop, middle - QPoint(1000, 1000));
    QTest::mouseRelease(crop, Qt::LeftButton, {}, middle - QPoint(1000, 1000));
    EXPECT_EQ(crop->cropRect().topLeft(), QPoint(0, 0));
    EXPECT_EQ(crop->cropRect().width(), resized.width());
}

TEST_F(ImagePickerTest, CropCancelGoesBackToTheChooser)
{
    auto picker = chooseForCropping("back.png", 100, 100);
    ASSERT_EQ(picker->step(), Step::Cropping);
    // Cancelling the crop returns to the file chooser and shows it again, without handing anything
    // back.
    QTest::mouseClick(button(picker->view(), "cropCancel"), Qt::LeftButton);
    EXPECT_EQ(picker->step(), Step::ChoosingFile);
    EXPECT_TRUE(picker->fileDialog()->isVisible());
    EXPECT_TRUE(delegate->infos.empty());
}

TEST_F(ImagePickerTest, PicturesComeUpright)
{
    // 60 × 20 stored, EXIF orientation 6 (turn right): 20 × 60 upright.
    std::string jpeg = testing_support::withExifOrientation(
        testing_support::encodedPicture(testing_support::quadrants(60, 20), "jpeg"), 6);
    // Without editing the original comes back, already turned to stand upright.
    std::string path = folder.write("turned.jpg", jpeg);
    auto picker = present(ImagePickerController::SourceType::PhotoLibrary, false);
    picker->fileDialog()->chooseFile(QString::fromStdString(path));
    ASSERT_TRUE(pickerGone());
    ASSERT_EQ(delegate->infos.size(), 1u);
    EXPECT_EQ(delegate->infos[0].originalImage->toQImage().size(), QSize(20, 60));
}

TEST_F(ImagePickerTest, CancellingTheChooserClosesWithoutCallingTheDelegate)
{
    auto picker = present(ImagePickerController::SourceType::PhotoLibrary, true);
    // Rejecting the dialog closes the whole picker.
    picker->fileDialog()->reject();
    EXPECT_TRUE(pickerGone());
    EXPECT_TRUE(delegate->infos.empty());
}

struct RefusalCase {
    const char* name;
    // Writes the file to offer and returns its path.
    std::string (*make)(const testing_support::TempDirectory& folder);
    // Set on the picker before the file is chosen.
    std::uint64_t pixelLimit;
};

class ImagePickerRefusalTest : public ImagePickerTest, public testing::WithParamInterface<RefusalCase> { };

TEST_P(ImagePickerRefusalTest, RefusedWithAMessageAndTheChooserStaysOpen)
{
    std::string path = GetParam().make(folder);
    auto picker = present(ImagePickerController::SourceType::PhotoLibrary, true);
    // Set after presenting and before choosing, so the chosen file is checked against it.
    picker->setPixelLimit(GetParam().pixelLimit);
    picker->fileDialog()->chooseFile(QString::fromStdString(path));
    ui_test::settle(50);
    EXPECT_EQ(picker->step(), Step::ChoosingFile);
    EXPECT_TRUE(picker->fileDialog()->isVisible());
    EXPECT_NE(picker->errorMessage().find("cannot be used"), std::string::npos) << picker->errorMessage();
    EXPECT_EQ(screen.root->presentedViewController(), picker.get());
    EXPECT_TRUE(delegate->infos.empty());

    // A good picture afterwards goes through and clears the message.
    auto good = capture_test::writePicture(folder, "good.png", 40, 40);
    // Restoring the default limit lets the 40 × 40 picture through, and because editing is on it
    // goes to the crop step.
    picker->setPixelLimit(kit::Image::defaultMaxPixels);
    picker->fileDialog()->chooseFile(QString::fromStdString(good));
    EXPECT_EQ(picker->step(), Step::Cropping);
    EXPECT_EQ(picker->errorMessage(), "");
}

// Text saved under a picture name, a PNG cut to its first half, and a 100 × 100 picture: 10,000
// pixels, one more than the limit of 9999.
INSTANTIATE_TEST_SUITE_P(
    Files, ImagePickerRefusalTest,
    testing::Values(
        RefusalCase {"NotAPicture", [](const testing_support::TempDirectory& f) { return f.write("text.png", "hello"); },
                     kit::Image::defaultMaxPixels},
        RefusalCase {"CutShort",
                     [](const testing_support::TempDirectory& f) {
                         std::string png = testing_support::encodedPicture(testing_support::quadrants(64, 64), "png");
                         return f.write("short.png", png.substr(0, png.size() / 2));
                     },
                     kit::Image::defaultMaxPixels},
        RefusalCase {"TooManyPixels",
                     [](const testing_support::TempDirectory& f) { return capture_test::writePicture(f, "big.png", 100, 100); },
                     9999}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImagePickerTest, VirtualCameraShowsItsPictureAndTheShutterYieldsTheOriginal)
{
    auto path = capture_test::writePicture(folder, "camera.png", 320, 240);
    // Points the virtual camera at the written picture. It counts as a rear camera only.
    ScopedEnvironment camera("WORDCAPTURE_VIRTUAL_CAMERA", path);
    EXPECT_TRUE(ImagePickerController::isCameraDeviceAvailable(ImagePickerController::CameraDevice::Rear));
    EXPECT_FALSE(ImagePickerController::isCameraDeviceAvailable(ImagePickerController::CameraDevice::Front));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));

    auto picker = present(ImagePickerController::SourceType::Camera, false);
    ASSERT_NE(picker->viewfinder(), nullptr);
    EXPECT_EQ(picker->step(), Step::Viewfinder);
    // The viewfinder shows the picture at its own 320 × 240 size, and the shutter hands that frame
    // back with no edited image.
    EXPECT_EQ(picker->viewfinder()->currentFrame().size(), QSize(320, 240));
    QTest::mouseClick(picker->viewfinder()->shutterButton(), Qt::LeftButton);
    ASSERT_TRUE(pickerGone());
    ASSERT_EQ(delegate->infos.size(), 1u);
    EXPECT_FALSE(delegate->infos[0].editedImage);
    EXPECT_EQ(delegate->infos[0].originalImage->toQImage().size(), QSize(320, 240));
}

TEST_F(ImagePickerTest, CameraCancelClosesWithoutCallingTheDelegate)
{
    // A tiny picture is enough, since nothing is handed back.
    auto path = capture_test::writePicture(folder, "camera.png", 32, 24);
    ScopedEnvironment camera("WORDCAPTURE_VIRTUAL_CAMERA", path);
    auto picker = present(ImagePickerController::SourceType::Camera, false);
    QTest::mouseClick(picker->viewfinder()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(pickerGone());
    EXPECT_TRUE(delegate->infos.empty());
}

struct StatusCase {
    const char* setting;
    AuthorizationStatus status;
};

class CameraAuthorizationSettingTest : public testing::TestWithParam<StatusCase> { };

TEST_P(CameraAuthorizationSettingTest, SettingForcesTheStatus)
{
    // Each recognised setting value gives the status it names.
    ScopedEnvironment forced("WORDCAPTURE_CAMERA_AUTHORIZATION", GetParam().setting);
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(kit::ui::MediaType::Video), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Statuses, CameraAuthorizationSettingTest,
                         testing::Values(StatusCase {"notDetermined", AuthorizationStatus::NotDetermined},
                                         StatusCase {"restricted", AuthorizationStatus::Restricted},
                                         StatusCase {"denied", AuthorizationStatus::Denied},
                                         StatusCase {"authorized", AuthorizationStatus::Authorized}),
                         [](const auto& p) { return std::string(p.param.setting); });

TEST(CameraAuthorization, UnknownSettingIsIgnoredAndAVirtualCameraCountsAsAuthorized)
{
    // The unrecognised value is ignored, and a virtual camera setting counts as authorized even
    // when it names a path the test never wrote.
    ScopedEnvironment forced("WORDCAPTURE_CAMERA_AUTHORIZATION", "maybe");
    ScopedEnvironment camera("WORDCAPTURE_VIRTUAL_CAMERA", "/nonexistent/picture.png");
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(kit::ui::MediaType::Video), AuthorizationStatus::Authorized);
}

} // namespace
