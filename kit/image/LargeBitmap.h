#pragma once

#include <QImage>

namespace kit {

// A 32-bit bitmap for large pictures. Where the system offers transparent
// huge pages, a buffer of several megabytes is backed by them: a photo
// decoded in a fresh process then costs a few dozen page faults instead of
// thousands. A null QImage when memory runs out.
QImage largeBitmap(int width, int height, QImage::Format format);

} // namespace kit
