#pragma once

#include <QImage>

#include <string>

namespace bench {

// A photograph-like picture, the same on every run: a sky and ground of soft
// gradients, a few hundred shaded shapes with blurred-looking edges, a block
// of text, and sensor-like noise over everything (so that JPEG compresses it
// about as well as a real photo of a busy scene).
QImage syntheticPhoto(int width, int height);

// Its JPEG bytes at the given quality (0...100), written by Qt.
std::string syntheticPhotoJpeg(int width, int height, int quality);

} // namespace bench
