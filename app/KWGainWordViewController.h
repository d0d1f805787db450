#pragma once

#include "kit/image/Image.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ViewController.h"

#include <memory>

class KWAlertController;
namespace kit::ui {
class ActivityIndicatorView;
class View;
}

// The capture screen: the upper half opens the camera, the lower half the
// picture library; the picture that comes back is reduced when very large,
// sent for recognition while a busy indicator dims the screen, and the outcome
// is reported in an alert. A failure offers to send the same picture again; a
// success posts "kDocumentationRecognitionUpdate".
//
// Main thread only, except the recognition callback, which moves its work to
// the main queue before touching anything.
class KWGainWordViewController : public kit::ui::ViewController, public kit::ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* recognitionUpdateNotification = "kDocumentationRecognitionUpdate";

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void takePhotos();
    void choicePhoto();
    void imagePickerController(kit::ui::ImagePickerController& picker, const kit::ui::ImagePickerInfo& info) override;
    void getDataFromBaiDuBCE(const kit::Image& image);

    void showIndicator();
    void hideIndicator();

    kit::ui::View* topView() const { return m_topView; }
    void setTopView(kit::ui::View* view) { m_topView = view; }
    kit::ui::View* bottomView() const { return m_bottomView; }
    void setBottomView(kit::ui::View* view) { m_bottomView = view; }
    std::shared_ptr<KWAlertController> alertController() const { return m_alertController; }
    void setAlertController(std::shared_ptr<KWAlertController> controller) { m_alertController = std::move(controller); }
    // Creates the indicator and its mask on first use.
    kit::ui::ActivityIndicatorView* indicatorView();
    void setIndicatorView(kit::ui::ActivityIndicatorView* view) { m_indicatorView = view; }
    kit::ui::View* maskIndicator() const { return m_maskIndicator; }
    void setMaskIndicator(kit::ui::View* view) { m_maskIndicator = view; }

private:
    std::shared_ptr<KWGainWordViewController> self();
    // Animates the halves' top edges to these positions and both heights to `height`.
    void moveHalves(double duration, double topY, double bottomY, double height);

    // The views belong to the screen's view, which deletes them with itself.
    kit::ui::View* m_topView = nullptr;
    kit::ui::View* m_bottomView = nullptr;
    std::shared_ptr<KWAlertController> m_alertController;
    kit::ui::ActivityIndicatorView* m_indicatorView = nullptr;
    kit::ui::View* m_maskIndicator = nullptr;
};
