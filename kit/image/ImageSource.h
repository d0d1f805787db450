#pragma once

#include "kit/image/Expected.h"

#include <QImage>

#include <memory>
#include <string>

namespace kit {

// Where an Image's pixels come from: a bitmap in memory, or compressed bytes
// decoded on each use. Immutable once made, so it is shared between copies
// of an Image and between threads.
class ImageSource {
public:
    virtual ~ImageSource() = default;

    // Size of the stored pixels, before any orientation is applied.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // The stored pixels, at least minWidth × minHeight where the source can
    // decode to a reduced size, at full size otherwise.
    virtual Expected<QImage> pixels(int minWidth, int minHeight) const = 0;
};

class BitmapImageSource final : public ImageSource {
public:
    explicit BitmapImageSource(QImage bitmap) : m_bitmap(std::move(bitmap)) { }
    int width() const override { return m_bitmap.width(); }
    int height() const override { return m_bitmap.height(); }
    Expected<QImage> pixels(int, int) const override { return m_bitmap; }

private:
    QImage m_bitmap;
};

class EncodedImageSource final : public ImageSource {
public:
    enum class Format { JPEG, PNG };
    EncodedImageSource(std::string bytes, Format format, int width, int height)
        : m_bytes(std::move(bytes)), m_format(format), m_width(width), m_height(height) { }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    Expected<QImage> pixels(int minWidth, int minHeight) const override;

private:
    std::string m_bytes;
    Format m_format;
    int m_width;
    int m_height;
};

} // namespace kit
