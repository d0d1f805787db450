#pragma once

#include "kit/image/Image.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QStackedWidget;

namespace kit::ui {

class CameraViewfinder;
class ImagePickerController;
class ImagePickerCropView;
class ImagePickerFileDialog;

enum class ImagePickerControllerSourceType : long { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerControllerCameraDevice : long { Rear = 0, Front = 1 };

// What a picker hands back: the picture as chosen or taken, and the part the
// user cropped when editing was on.
struct ImagePickerInfo {
    std::optional<kit::Image> editedImage;
    std::optional<kit::Image> originalImage;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // Main thread. The delegate closes the picker itself.
    virtual void imagePickerController(ImagePickerController& picker, const ImagePickerInfo& info) = 0;
};

// Picks one picture, presented over a screen.
//
// The photo library is a file chooser for JPEG and PNG pictures that starts
// in the user's pictures folder; with editing on, a crop step follows, a
// square the user moves and resizes over the picture. The camera is a live
// viewfinder with a shutter; on a desktop the only camera counts as the rear
// one. Pictures come upright. A file that cannot be read as a picture, or one
// with more pixels than pixelLimit, is refused with a message and the chooser
// stays open. Cancelling closes the picker without calling the delegate.
class ImagePickerController : public ViewController {
public:
    using SourceType = ImagePickerControllerSourceType;
    using CameraDevice = ImagePickerControllerCameraDevice;
    enum class Step { ChoosingFile, Cropping, Viewfinder };

    ImagePickerController();
    ~ImagePickerController() override;

    static bool isSourceTypeAvailable(SourceType type);
    static bool isCameraDeviceAvailable(CameraDevice device);

    std::weak_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    SourceType sourceType() const { return m_sourceType; }
    void setSourceType(SourceType type) { m_sourceType = type; }

    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }

    std::uint64_t pixelLimit() const { return m_pixelLimit; }
    void setPixelLimit(std::uint64_t limit) { m_pixelLimit = limit; }

    void loadView() override;

    // The parts on screen, for keyboard-free driving and inspection.
    Step step() const { return m_step; }
    ImagePickerFileDialog* fileDialog() const { return m_fileDialog; }
    ImagePickerCropView* cropView() const { return m_cropView; }
    CameraViewfinder* viewfinder() const { return m_viewfinder; }
    // The refusal shown under the chooser; empty when there is none.
    std::string errorMessage() const;

private:
    // Called by the file chooser for the file the user accepted; false keeps
    // the chooser open with the reason shown.
    bool chooseFile(const QString& path);
    void showStep(Step step);
    void cropChosen();
    void finish(ImagePickerInfo info);
    void cancel();

    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
    SourceType m_sourceType = SourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    std::uint64_t m_pixelLimit = kit::Image::defaultMaxPixels;
    bool m_finished = false;

    Step m_step = Step::ChoosingFile;
    std::optional<kit::Image> m_chosen;
    QStackedWidget* m_pages = nullptr;
    ImagePickerFileDialog* m_fileDialog = nullptr;
    QLabel* m_error = nullptr;
    ImagePickerCropView* m_cropView = nullptr;
    CameraViewfinder* m_viewfinder = nullptr;
};

} // namespace kit::ui
