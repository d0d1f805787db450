/*
 * Runs the picker's screens inside one stacked page widget, built when the view loads: a camera
 * viewfinder, or a file chooser with an error label beneath it, followed by a crop page when
 * editing is on. A file accepted in the chooser comes back through chooseFile, which loads and
 * checks it, then either finishes at once or builds the crop page. cropChosen cuts the chosen
 * picture to the square and finishes. finish and cancel share the m_finished flag, so whichever
 * runs first is the only one that takes effect. Both call shared_from_this, so the controller must
 * be owned by a shared_ptr.
 */
#include "kit/ui/ImagePickerController.h"

#include "kit/Log.h"
#include "kit/ui/CameraViewfinder.h"
#include "kit/ui/CaptureDevice.h"
#include "kit/ui/ImagePickerCropView.h"
#include "kit/ui/ImagePickerFileDialog.h"
#include "kit/ui/View.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kit::ui {
namespace {

// The crop step shows the picture at no more than this many pixels a side,
// and the cropped picture is made at no more than this many.
constexpr int previewSide = 1600;
constexpr int editedSideLimit = 4096;

// Returns the size unchanged when both sides fit; otherwise it scales the size down, keeping its
// aspect ratio. For example, 4000×3000 with side 1600 becomes 1600×1200, and 800×600 stays
// 800×600.
QSize fittedSize(QSize size, int side)
{
    return size.width() <= side && size.height() <= side ? size : size.scaled(side, side, Qt::KeepAspectRatio);
}

// A flat white text button for the crop page's bottom bar; the parent owns it.
QPushButton* barButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 18px; border: none;"
                                         " padding: 10px 16px; }"));
    return button;
}

} // namespace

ImagePickerController::ImagePickerController() = default;
ImagePickerController::~ImagePickerController() = default;

// The photo library and the saved album are file choosers, so only the camera depends on the
// hardware.
bool ImagePickerController::isSourceTypeAvailable(SourceType type)
{
    if (type == SourceType::Camera)
        return CaptureDevice::hasCamera();
    return true;
}

// The desktop's only camera counts as the rear one, so Front is never available.
bool ImagePickerController::isCameraDeviceAvailable(CameraDevice device)
{
    return device == CameraDevice::Rear && CaptureDevice::hasCamera();
}

// Builds the whole view for the source type chosen before loading. The first page added is index
// 0, which showStep relies on for the chooser.
void ImagePickerController::loadView()
{
    auto* view = new View(initialViewFrame());
    view->setBackgroundColor(Color::blackColor());
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(view);
    layout->addWidget(m_pages);

    if (m_sourceType == SourceType::Camera) {
        m_viewfinder = new CameraViewfinder(m_pages);
        // Using the viewfinder as the context object drops the connection when the viewfinder is
        // destroyed. A frame that cannot be converted is ignored, and the viewfinder stays on
        // screen.
        QObject::connect(m_viewfinder, &CameraViewfinder::pictureTaken, m_viewfinder, [this](const QImage& picture) {
            auto image = kit::Image::fromQImage(picture);
            if (image)
                finish({std::nullopt, *image});
        });
        QObject::connect(m_viewfinder, &CameraViewfinder::cancelled, m_viewfinder, [this] { cancel(); });
        m_pages->addWidget(m_viewfinder);
        showStep(Step::Viewfinder);
    } else {
        auto* library = new QWidget(m_pages);
        library->setAutoFillBackground(true);
        QPalette palette = library->palette();
        palette.setColor(QPalette::Window, Qt::white);
        library->setPalette(palette);
        auto* libraryLayout = new QVBoxLayout(library);
        libraryLayout->setContentsMargins(0, 0, 0, 0);
        // The dialog asks chooseFile about every file the user accepts; a false result keeps the
        // dialog open.
        m_fileDialog = new ImagePickerFileDialog(library, [this](const QString& path) { return chooseFile(path); });
        QObject::connect(m_fileDialog, &QFileDialog::rejected, m_fileDialog, [this] { cancel(); });
        m_error = new QLabel(library);
        m_error->setObjectName("ImagePickerError");
        m_error->setWordWrap(true);
        m_error->setStyleSheet(QStringLiteral("QLabel { color: #c62828; background: #fdecea; padding: 8px; }"));
        // The label stays hidden until a file is refused, and errorMessage reads its visibility.
        m_error->hide();
        libraryLayout->addWidget(m_fileDialog, 1);
        libraryLayout->addWidget(m_error);
        m_pages->addWidget(library);
        showStep(Step::ChoosingFile);
    }
    setView(view);
}

std::string ImagePickerController::errorMessage() const
{
    // Hidden text counts as no message, because chooseFile hides the label again after a file is
    // accepted.
    return m_error && !m_error->isHidden() ? m_error->text().toStdString() : std::string();
}

// Loads the file with the pixel limit, so a file that is too large fails here with the loader's
// reason. It then decodes a preview of at most previewSide a side. Either failure writes the
// message under the chooser and returns false.
bool ImagePickerController::chooseFile(const QString& path)
{
    kit::ImageLoadOptions options;
    options.maxPixels = m_pixelLimit;
    auto picture = kit::Image::load(path.toStdString(), options);
    QString name = QFileInfo(path).fileName();
    QString refusal;
    QImage preview;
    if (!picture) {
        refusal = QStringLiteral("“%1” cannot be used: %2").arg(name, QString::fromStdString(picture.error().description));
    } else {
        QSize size(picture->pixelWidth(), picture->pixelHeight());
        QSize shown = fittedSize(size, previewSide);
        auto bitmap = picture->bitmap(shown.width(), shown.height());
        if (!bitmap)
            refusal = QStringLiteral("“%1” cannot be used: %2").arg(name, QString::fromStdString(bitmap.error().description));
        else
            preview = *bitmap;
    }
    // A refusal leaves m_chosen and any earlier crop page as they were.
    if (!refusal.isEmpty()) {
        m_error->setText(refusal);
        m_error->show();
        return false;
    }
    m_error->hide();
    // The full picture is kept for cropChosen, which decodes it again at the size the crop needs,
    // rather than cutting from the small preview.
    m_chosen = *picture;

    if (!m_allowsEditing) {
        finish({std::nullopt, *picture});
        return true;
    }
    // Choosing again after going back replaces the old crop page; deleteLater removes its whole
    // page, including the bar and buttons.
    if (m_cropView)
        m_cropView->parentWidget()->deleteLater();
    auto* page = new QWidget(m_pages);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    m_cropView = new ImagePickerCropView(preview, QSize(picture->pixelWidth(), picture->pixelHeight()), page);
    auto* bar = new QWidget(page);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(20, 20, 20));
    bar->setPalette(palette);
    auto* barLayout = new QHBoxLayout(bar);
    auto* back = barButton(QStringLiteral("取消"), bar);
    back->setObjectName("cropCancel");
    auto* choose = barButton(QStringLiteral("选取"), bar);
    choose->setObjectName("cropChoose");
    barLayout->addWidget(back);
    barLayout->addStretch();
    barLayout->addWidget(choose);
    pageLayout->addWidget(m_cropView, 1);
    pageLayout->addWidget(bar);
    m_pages->addWidget(page);
    // Back to the chooser, as the phone's crop step goes back to the library.
    QObject::connect(back, &QPushButton::clicked, back, [this] { showStep(Step::ChoosingFile); });
    QObject::connect(choose, &QPushButton::clicked, choose, [this] { cropChosen(); });
    showStep(Step::Cropping);
    return true;
}

void ImagePickerController::showStep(Step step)
{
    // ChoosingFile relies on the library page being index 0. Cropping and Viewfinder require
    // m_cropView and m_viewfinder to exist.
    m_step = step;
    switch (step) {
    case Step::ChoosingFile:
        m_pages->setCurrentIndex(0);
        m_fileDialog->show();
        break;
    case Step::Cropping:
        m_pages->setCurrentWidget(m_cropView->parentWidget());
        break;
    case Step::Viewfinder:
        m_pages->setCurrentWidget(m_viewfinder);
        break;
    }
}

void ImagePickerController::cropChosen()
{
    // The Choose button only exists once a picture and crop view exist.
    if (!m_chosen || !m_cropView)
        return;
    QRect crop = m_cropView->cropRect();
    // Decode no larger than the cropped picture needs.
    double factor = std::min(1.0, double(editedSideLimit) / std::max({1, crop.width(), crop.height()}));
    // The factor limits the longer side of the crop to editedSideLimit. For example, a 6000-pixel
    // square on an 8000×6000 picture gives a factor of 4096/6000 ≈ 0.683, a decode of 5461×4096
    // and a crop of 4096. A 3000-pixel crop keeps a factor of 1.
    int width = std::max(1, int(std::lround(m_chosen->pixelWidth() * factor)));
    int height = std::max(1, int(std::lround(m_chosen->pixelHeight() * factor)));
    auto bitmap = m_chosen->bitmap(width, height);
    if (!bitmap) {
        kit::log("kit: the chosen picture cannot be cropped: " + bitmap.error().description);
        return;
    }
    QRect scaled(int(std::lround(crop.x() * factor)), int(std::lround(crop.y() * factor)),
                 int(std::lround(crop.width() * factor)), int(std::lround(crop.height() * factor)));
    // The crop rectangle is scaled by the same factor and clipped to the decoded bitmap, so
    // rounding cannot reach past its edge.
    auto edited = kit::Image::fromQImage(bitmap->copy(scaled.intersected(bitmap->rect())));
    if (!edited)
        return;
    finish({*edited, *m_chosen});
}

void ImagePickerController::finish(ImagePickerInfo info)
{
    // The first finish or cancel wins; a later one, such as a second shutter press, is ignored.
    if (m_finished)
        return;
    m_finished = true;
    // The delegate may close the picker and so drop its last owner.
    auto keep = shared_from_this();
    // When no delegate is alive, the picker closes itself; a live delegate must close it.
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerController(*this, info);
    else
        dismissViewControllerAnimated(true);
}

void ImagePickerController::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    // Dismissing can release the last owner, so the reference keeps the object alive until this
    // method returns.
    auto keep = shared_from_this();
    dismissViewControllerAnimated(true);
}

} // namespace kit::ui
