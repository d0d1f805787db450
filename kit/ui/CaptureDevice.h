#pragma once

#include <optional>
#include <string>

namespace kit::ui {

enum class MediaType { Video, Audio };

enum class AuthorizationStatus : long { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// The cameras of the machine. Linux has no per-application camera
// permission, so the status is derived from the device: authorized when a
// camera can be opened (or when there is none to refuse), denied when one
// exists but cannot be opened.
//
// Two environment settings change this:
//   WORDCAPTURE_CAMERA_AUTHORIZATION  notDetermined | restricted | denied |
//                                     authorized — forces the status;
//   WORDCAPTURE_VIRTUAL_CAMERA        path of a JPEG or PNG picture — a
//                                     camera whose live image is that picture,
//                                     used instead of any real camera.
// Both are read anew on every call.
class CaptureDevice {
public:
    static AuthorizationStatus authorizationStatusForMediaType(MediaType type);

    // Whether there is a camera at all (real or virtual).
    static bool hasCamera();

    // The picture file of the virtual camera, if one is set.
    static std::optional<std::string> virtualCameraPicture();

    // Parses a forced status; nothing for an unknown text.
    static std::optional<AuthorizationStatus> statusFromText(const std::string& text);
};

} // namespace kit::ui
