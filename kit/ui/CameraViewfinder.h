#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QPushButton;
class QVideoFrame;
class QVideoSink;

namespace kit::ui {

// The camera picker's screen: the live image, a shutter button and a cancel
// button. The live image comes from the first camera of the machine, or, with
// a virtual camera set, from its picture file (shown as a steady image).
class CameraViewfinder : public QWidget {
    Q_OBJECT
public:
    explicit CameraViewfinder(QWidget* parent = nullptr);
    ~CameraViewfinder() override;

    // The latest live image; null before the first one came.
    QImage currentFrame() const { return m_frame; }
    // Why there is no live image, if there is none; empty otherwise.
    QString problem() const { return m_problem; }

    QPushButton* shutterButton() const { return m_shutter; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void pictureTaken(const QImage& picture);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startVirtualCamera(const QString& path);
    void startRealCamera();
    void frameArrived(const QVideoFrame& frame);
    void shoot();

    QImage m_frame;
    QString m_problem;
    QPushButton* m_shutter;
    QPushButton* m_cancel;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
};

} // namespace kit::ui
