#pragma once

// Helpers for the capture screen and picker tests: environment settings for
// the camera, picture files, and reading the picture a request carried.

#include "tests/support/TempDirectory.h"
#include "tests/support/TestPictures.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/ScopedEnvironment.h"

namespace capture_test {

using testing_support::ScopedEnvironment;

// Writes a picture of four quadrants as PNG (or JPEG) and returns its path.
inline std::string writePicture(const testing_support::TempDirectory& folder, const std::string& name, int width,
                                int height, const char* format = "png")
{
    std::string path = folder.path() + "/" + name;
    QImage image = testing_support::quadrants(width, height);
    image.save(QString::fromStdString(path), format);
    return path;
}

// The picture inside a form body "image=<percent-encoded Base64 of a JPEG>".
inline QImage pictureOfBody(const std::string& body)
{
    const std::string prefix = "image=";
    if (body.compare(0, prefix.size(), prefix) != 0)
        return {};
    QByteArray base64 = QByteArray::fromPercentEncoding(QByteArray::fromStdString(body.substr(prefix.size())));
    return QImage::fromData(QByteArray::fromBase64(base64), "JPEG");
}

} // namespace capture_test
