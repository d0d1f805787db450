/*
 * Runs the word-capture screen, made of two tappable halves that each hold a button. The top half
 * takes a photo and the bottom half picks one from the library; both slide in when the screen
 * appears and fold away when it leaves. A picked image is reduced, encoded as base64 and sent to
 * the general recognition service, while a dimming mask and a spinner cover the screen. The answer
 * is reported on the main queue through the shared alert presenter. Success also posts
 * recognitionUpdateNotification, and any failure offers a retry with the same image.
 */
#include "app/KWGainWordViewController.h"

#include "alert/KWAlertController.h"
#include "kit/Log.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/CaptureDevice.h"
#include "kit/ui/Font.h"
#include "kit/ui/MainQueue.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/View.h"
#include "recognition/CapturePreparation.h"
#include "recognition/ImageCustom.h"
#include "recognition/KWOCRGeneralRecognition.h"

#include <cstdio>

using kit::ui::Button;
using kit::ui::Color;
using kit::ui::View;

namespace {

constexpr double buttonHeight = 80;
constexpr double indicatorSide = 100;

// Builds a full-width button of fixed height at y, with a 30-point system font title and an action
// that runs on touch-up inside; the caller adds it to a half.
Button* makeButton(double width, double y, const char* title, std::function<void()> action)
{
    auto* button = new Button({0, y, width, buttonHeight});
    button->setTitle(title, kit::ui::ControlState::Normal);
    button->titleLabel()->setFont(kit::ui::Font::systemFontOfSize(30));
    button->titleLabel()->setTintColor(Color::whiteColor());
    button->addTarget(std::move(action), kit::ui::ControlEvent::TouchUpInside);
    return button;
}

} // namespace

// shared_from_this works only while the screen is owned by a std::shared_ptr and otherwise throws
// std::bad_weak_ptr, so every method below that calls self() needs that ownership.
std::shared_ptr<KWGainWordViewController> KWGainWordViewController::self()
{
    return std::static_pointer_cast<KWGainWordViewController>(shared_from_this());
}

// The action function objects below capture `this` plainly: they belong to
// views that the screen owns, so they cannot outlive it.
void KWGainWordViewController::viewDidLoad()
{
    kit::ui::ViewController::viewDidLoad();
    setTitle("Capture Words");
    const double W = view()->frame().width;
    const double H = view()->frame().height;

    // The halves start collapsed off screen: the top with zero height at -H/2 and the bottom at H.
    // viewDidAppear then grows them; with H = 800 they become (0, 0, W, 400) and (0, 400, W, 400).
    auto* top = new View({0, -H / 2, W, 0});
    top->setBackgroundColor(Color::colorWithRed(1.0, 206 / 255.0, 68 / 255.0, 1.0));
    top->setAlpha(0.5);
    top->addGestureRecognizer(new kit::ui::TapGestureRecognizer([this] { takePhotos(); }));
    top->setUserInteractionEnabled(true);
    view()->addSubview(top);
    setTopView(top);

    auto* bottom = new View({0, H, W, 0});
    bottom->setBackgroundColor(Color::colorWithRed(221 / 255.0, 79 / 255.0, 67 / 255.0, 1.0));
    bottom->setAlpha(0.5);
    bottom->addGestureRecognizer(new kit::ui::TapGestureRecognizer([this] { choicePhoto(); }));
    bottom->setUserInteractionEnabled(true);
    view()->addSubview(bottom);
    setBottomView(bottom);

    // Centres each button vertically in a half of height H/2: with H = 800 the button sits at (400
    // − 80) / 2 = 160 inside it.
    const double y = (H / 2 - buttonHeight) / 2;
    top->addSubview(makeButton(W, y, "拍照取文字", [this] { takePhotos(); }));
    bottom->addSubview(makeButton(W, y, "选图取文字", [this] { choicePhoto(); }));

    (void)indicatorView();
    // The screen keeps the shared presenter, so its alerts go through the same delegate and
    // handler slots as every other caller.
    setAlertController(KWAlertController::defaultAlert());
}

kit::ui::ActivityIndicatorView* KWGainWordViewController::indicatorView()
{
    // After the first call the same indicator is returned, so the mask and spinner are built once;
    // viewDidLoad forces that first call.
    if (m_indicatorView)
        return m_indicatorView;
    const kit::ui::Rect frame = view()->frame();
    const double W = frame.width;
    const double H = frame.height;
    // Centred square: with W = 400 and H = 800 the indicator frame is (150, 350, 100, 100), inside
    // a mask the size of the view.
    auto* indicator = new kit::ui::ActivityIndicatorView(
        {(W - indicatorSide) / 2, (H - indicatorSide) / 2, indicatorSide, indicatorSide});
    setIndicatorView(indicator);

    // The mask starts hidden; showIndicator and hideIndicator toggle it together with the spinner.
    auto* mask = new View(frame);
    mask->setBackgroundColor(Color::blackColor());
    mask->setAlpha(0.5);
    mask->setUserInteractionEnabled(false);
    mask->setHidden(true);
    view()->addSubview(mask);
    setMaskIndicator(mask);

    mask->addSubview(indicator);
    return indicator;
}

void KWGainWordViewController::viewDidAppear(bool animated)
{
    kit::ui::ViewController::viewDidAppear(animated);
    // The halves slide back in, each to fill its half of the screen.
    const double H = view()->frame().height;
    moveHalves(1.0, 0, H / 2, H / 2);
}

void KWGainWordViewController::viewDidDisappear(bool animated)
{
    kit::ui::ViewController::viewDidDisappear(animated);
    // The upper half folds up above the screen, the lower one below it.
    const double H = view()->frame().height;
    moveHalves(0.3, -H / 2, H, 0);
}

void KWGainWordViewController::moveHalves(double duration, double topY, double bottomY, double height)
{
    // The animation block holds a strong reference, so the screen lives until the block runs. Only
    // y and height change; x and width are kept.
    auto screen = self();
    View::animateWithDuration(duration, [screen, topY, bottomY, height] {
        kit::ui::Rect top = screen->topView()->frame();
        screen->topView()->setFrame({top.x, topY, top.width, height});
        kit::ui::Rect bottom = screen->bottomView()->frame();
        screen->bottomView()->setFrame({bottom.x, bottomY, bottom.width, height});
    });
}

void KWGainWordViewController::takePhotos()
{
    using kit::ui::AuthorizationStatus;
    using kit::ui::ImagePickerController;
    // Any status other than Authorized stops here with an alert pointing to the settings, and no
    // picker is opened.
    AuthorizationStatus status = kit::ui::CaptureDevice::authorizationStatusForMediaType(kit::ui::MediaType::Video);
    if (status != AuthorizationStatus::Authorized) {
        KWAlertController::defaultAlert()->alertShowWithTitle("", "请前往设置->隐私->相机授权应用拍照权限", "确定",
                                                              [] {});
        return;
    }
    // Without a rear camera the tap does nothing.
    if (!ImagePickerController::isCameraDeviceAvailable(ImagePickerController::CameraDevice::Rear))
        return;
    auto picker = std::make_shared<ImagePickerController>();
    picker->setDelegate(self());
    picker->setSourceType(ImagePickerController::SourceType::Camera);
    presentViewController(picker, true);
}

void KWGainWordViewController::choicePhoto()
{
    using kit::ui::ImagePickerController;
    // Without a photo library the tap does nothing.
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::PhotoLibrary))
        return;
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(ImagePickerController::SourceType::PhotoLibrary);
    picker->setDelegate(self());
    // Editing is allowed, so the picker may return an edited image, which is preferred below.
    picker->setAllowsEditing(true);
    presentViewController(picker, true);
}

void KWGainWordViewController::imagePickerController(kit::ui::ImagePickerController& picker,
                                                     const kit::ui::ImagePickerInfo& info)
{
    // The image is handled only once the picker has been dismissed; the closure keeps the screen
    // alive until then.
    picker.dismissViewControllerAnimated(true, [info, screen = self()] {
        std::optional<kit::Image> image = info.editedImage ? info.editedImage : info.originalImage;
        if (!image)
            return;
        // A picture that cannot be redrawn cannot be encoded either; it goes
        // on as it is and ends in the failure alert.
        auto prepared = capture::reduceForRecognition(*image);
        screen->getDataFromBaiDuBCE(prepared ? *prepared : *image);
    });
}

void KWGainWordViewController::getDataFromBaiDuBCE(const kit::Image& image)
{
    auto base64 = custom::base64String3(image);
    if (!base64) {
        // A picture that cannot be encoded is reported like a failed
        // recognition, without a request.
        kit::log("error=" + base64.error().describe());
        // The retry closure ends up in the shared slots, which are never emptied, so it holds the
        // screen only weakly. A retry encodes the same image again.
        std::weak_ptr<KWGainWordViewController> weakScreen = self();
        alertController()->alertShowWithTitle(
            "", "获取数据失败！", "算了", "再试一次",
            [weakScreen, image] {
                if (auto screen = weakScreen.lock())
                    screen->getDataFromBaiDuBCE(image);
            },
            [] {});
        return;
    }
    char line[64];
    // Logs the encoded length, for example "base64Str=1234", bounded by the 64-byte buffer.
    std::snprintf(line, sizeof line, "base64Str=%ld", long(base64->size()));
    kit::log(line);
    showIndicator();

    auto screen = self();
    std::weak_ptr<KWGainWordViewController> weakScreen = screen;
    // The request closure holds the screen strongly until the answer arrives, but it gives only
    // the weak pointer to the retry handler that goes into the slots.
    KWOCRGeneralRecognition::shared().recognizeByImageBase64Encoding(
        *base64, [screen, image, weakScreen](std::optional<kit::Error> error) {
            // The indicator and the alerts are updated on the main queue, whatever thread the
            // answer comes on.
            kit::ui::MainQueue::async([screen, image, weakScreen, error] {
                screen->hideIndicator();
                if (error) {
                    screen->alertController()->alertShowWithTitle(
                        "", "获取数据失败！", "算了", "再试一次",
                        [weakScreen, image] {
                            if (auto retried = weakScreen.lock())
                                retried->getDataFromBaiDuBCE(image);
                        },
                        [] {});
                } else {
                    // On success the plain alert appears and listeners of
                    // recognitionUpdateNotification are told.
                    screen->alertController()->alertShowWithTitle("", "获取数据成功！", "是的", [] {});
                    kit::ui::NotificationCenter::defaultCenter().postNotificationName(
                        recognitionUpdateNotification);
                }
            });
        });
}

void KWGainWordViewController::showIndicator()
{
    maskIndicator()->setHidden(false);
    indicatorView()->startAnimating();
}

void KWGainWordViewController::hideIndicator()
{
    auto screen = self();
    // The mask and spinner stay for 0.3 s after the answer before they hide; the closure keeps the
    // screen alive until then.
    kit::ui::MainQueue::after(0.3, [screen] {
        screen->maskIndicator()->setHidden(true);
        screen->indicatorView()->stopAnimating();
    });
}
