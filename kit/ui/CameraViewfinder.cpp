/*
 * Shows a camera preview above a dark bottom bar holding a round shutter button and a cancel
 * button. The constructor picks one source: the virtual camera's picture when CaptureDevice names
 * one, loaded once as a still frame, or else the default video input, whose frames arrive through
 * a QVideoSink and replace m_frame. Failures leave m_frame null and put a reason in m_problem,
 * which paintEvent draws in place of the image. The shutter emits pictureTaken with the latest
 * frame; the cancel button emits cancelled directly.
 */
#include "kit/ui/CameraViewfinder.h"

#include "kit/image/Image.h"
#include "kit/ui/CaptureDevice.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QVideoFrame>
#include <QVideoSink>

namespace kit::ui {
namespace {
// Height of the bottom bar; the live area is the widget's height less this.
constexpr int barHeight = 110;
// Side of the square shutter; a border radius of half of it makes it round.
constexpr int shutterSide = 72;
}

CameraViewfinder::CameraViewfinder(QWidget* parent)
    : QWidget(parent)
    , m_shutter(new QPushButton(this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName("CameraViewfinder");
    m_shutter->setObjectName("shutter");
    m_shutter->setAccessibleName(QStringLiteral("拍照"));
    m_shutter->setFixedSize(shutterSide, shutterSide);
    m_shutter->setCursor(Qt::PointingHandCursor);
    m_shutter->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 6px solid #8e8e93;"
                                            " border-radius: %1px; } QPushButton:pressed { background: #d1d1d6; }")
                                 .arg(shutterSide / 2));
    m_cancel->setObjectName("cancel");
    m_cancel->setFlat(true);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 18px; border: none; }"));
    connect(m_shutter, &QPushButton::clicked, this, &CameraViewfinder::shoot);
    connect(m_cancel, &QPushButton::clicked, this, &CameraViewfinder::cancelled);

    if (auto picture = CaptureDevice::virtualCameraPicture())
        startVirtualCamera(QString::fromStdString(*picture));
    else
        startRealCamera();
}

CameraViewfinder::~CameraViewfinder()
{
    // Only the real source creates a camera; the unique_ptr members then go in reverse order of
    // declaration: sink, session, camera.
    if (m_camera)
        m_camera->stop();
}

void CameraViewfinder::startVirtualCamera(const QString& path)
{
    auto picture = kit::Image::load(path.toStdString());
    // A failed load sets only m_problem, so the view shows the reason and the shutter does
    // nothing.
    if (!picture) {
        m_problem = QStringLiteral("The virtual camera's picture cannot be read: ") + path;
        return;
    }
    m_frame = picture->toQImage();
    // A loaded picture can still convert to a null QImage; that counts as a problem too.
    if (m_frame.isNull())
        m_problem = QStringLiteral("The virtual camera's picture cannot be decoded: ") + path;
}

void CameraViewfinder::startRealCamera()
{
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    // With no default input no camera objects are made, so m_camera stays null and the destructor
    // skips stop.
    if (device.isNull()) {
        m_problem = QStringLiteral("No camera");
        return;
    }
    m_camera = std::make_unique<QCamera>(device);
    m_session = std::make_unique<QMediaCaptureSession>();
    m_sink = std::make_unique<QVideoSink>();
    // The session feeds the camera's frames to the sink, whose videoFrameChanged signal hands each
    // one to frameArrived.
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, &CameraViewfinder::frameArrived);
    // An error replaces the problem text, but paintEvent shows it only while no frame has arrived.
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        m_problem = text;
        update();
    });
    m_camera->start();
}

void CameraViewfinder::frameArrived(const QVideoFrame& frame)
{
    QImage image = frame.toImage();
    // Frames that fail to convert are dropped, keeping the previous image on screen.
    if (image.isNull())
        return;
    m_frame = std::move(image);
    update();
}

void CameraViewfinder::shoot()
{
    // Nothing is emitted before the first frame or when the source failed.
    if (!m_frame.isNull())
        emit pictureTaken(m_frame);
}

void CameraViewfinder::resizeEvent(QResizeEvent*)
{
    // Example: for a 390×844 widget the bar starts at y 734, the shutter sits at (159, 753) and
    // the cancel button at (16, 767), both centred in the bar's height.
    int barTop = height() - barHeight;
    m_shutter->move((width() - shutterSide) / 2, barTop + (barHeight - shutterSide) / 2);
    m_cancel->setGeometry(16, barTop + (barHeight - 44) / 2, 80, 44);
}

void CameraViewfinder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    QRect live(0, 0, width(), height() - barHeight);
    if (!m_frame.isNull()) {
        // Scaled to fit the live area with its aspect kept, then centred. Example: a 1280×720
        // frame in a 390×734 area becomes 390×219 with its top at y 257.
        QSize fitted = m_frame.size().scaled(live.size(), Qt::KeepAspectRatio);
        QRect target(live.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    } else {
        painter.setPen(QColor(200, 200, 200));
        // An ellipsis stands in before the first frame while there is no problem.
        painter.drawText(live, Qt::AlignCenter, m_problem.isEmpty() ? QStringLiteral("…") : m_problem);
    }
    painter.fillRect(QRect(0, height() - barHeight, width(), barHeight), QColor(20, 20, 20));
}

} // namespace kit::ui
