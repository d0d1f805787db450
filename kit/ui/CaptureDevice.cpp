/*
 * Derives the camera permission status on Linux from the environment and the video devices.
 * authorizationStatusForMediaType tries, in order, a forced status text, a virtual camera picture,
 * the absence of cameras, and finally a probe that opens each camera's device node. The
 * environment helper reads and trims its variable on every call, so changes take effect at once.
 */
#include "kit/ui/CaptureDevice.h"

#include <QCameraDevice>
#include <QMediaDevices>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kit::ui {
namespace {

std::string environment(const char* name)
{
    // Surrounding white space is trimmed, so a value of only spaces counts as unset.
    return qEnvironmentVariable(name).trimmed().toStdString();
}

// A camera whose device node refuses to open for lack of rights is denied;
// anything else (opened, busy, not a node at all) counts as usable.
bool cameraCanBeOpened(const QCameraDevice& camera)
{
    const QByteArray id = camera.id();
    // A camera whose id is not a device path cannot be probed, so it counts as usable.
    if (!id.startsWith("/dev/"))
        return true;
    // The non-blocking open does not wait on a busy device, and the descriptor is closed at once:
    // the probe only tests access.
    int fd = ::open(id.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // errno is read straight after the failed open, before another call can change it.
    return errno != EACCES && errno != EPERM;
}

} // namespace

std::optional<AuthorizationStatus> CaptureDevice::statusFromText(const std::string& text)
{
    if (text == "notDetermined")
        return AuthorizationStatus::NotDetermined;
    if (text == "restricted")
        return AuthorizationStatus::Restricted;
    if (text == "denied")
        return AuthorizationStatus::Denied;
    if (text == "authorized")
        return AuthorizationStatus::Authorized;
    return std::nullopt;
}

std::optional<std::string> CaptureDevice::virtualCameraPicture()
{
    std::string path = environment("WORDCAPTURE_VIRTUAL_CAMERA");
    if (path.empty())
        return std::nullopt;
    return path;
}

bool CaptureDevice::hasCamera()
{
    return virtualCameraPicture() || !QMediaDevices::videoInputs().isEmpty();
}

AuthorizationStatus CaptureDevice::authorizationStatusForMediaType(MediaType type)
{
    // Any type other than video is reported authorized without checks.
    if (type != MediaType::Video)
        return AuthorizationStatus::Authorized;
    // An unknown or empty text falls through to the other checks.
    if (auto forced = statusFromText(environment("WORDCAPTURE_CAMERA_AUTHORIZATION")))
        return *forced;
    if (virtualCameraPicture())
        return AuthorizationStatus::Authorized;
    const auto cameras = QMediaDevices::videoInputs();
    // With no camera there is none to refuse; hasCamera reports the absence separately.
    if (cameras.isEmpty())
        return AuthorizationStatus::Authorized;
    // One openable camera is enough; Denied only when every camera refused for lack of rights.
    for (const QCameraDevice& camera : cameras)
        if (cameraCanBeOpened(camera))
            return AuthorizationStatus::Authorized;
    return AuthorizationStatus::Denied;
}

} // namespace kit::ui
