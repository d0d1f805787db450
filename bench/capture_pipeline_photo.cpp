/*
 * Paints a photo-like test picture that comes out the same on every run: a sky and ground of
 * gradients split at three fifths of the height, 220 shaded and rotated shapes, a framed text
 * sign, and then noise added to every pixel. syntheticPhotoJpeg encodes that picture to JPEG in
 * memory. One Random, starting from a fixed state, feeds both the shapes and the noise, so the
 * order of its calls decides every pixel. Adding or moving a single call changes everything drawn
 * after it.
 */
#include "capture_pipeline_photo.h"

#include <QBuffer>
#include <QFont>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdint>

namespace bench {
namespace {

// xorshift64: the same numbers on every platform and library.
class Random {
public:
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        // Returns the upper 32 bits of the shifted 64-bit state.
        return static_cast<std::uint32_t>(m_state >> 32);
    }
    // Dividing by 2^32 keeps the result in [0, 1), so it never reaches 1.
    double unit() { return next() / 4294967296.0; }
    // The caller must pass n > 0; for example, below(256) gives 0 to 255.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    // The seed must be nonzero, because xorshift keeps a zero state at zero forever.
    std::uint64_t m_state = 0x9e3779b97f4a7c15ull;
};

int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

QImage syntheticPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    Random random;
    {
        // The painter is destroyed at the closing brace, which ends painting before the scan lines
        // are edited directly below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // For example, a height of 1000 gives 600, so rows 0 to 599 are sky and rows 600 to 999
        // are ground.
        const int horizon = height * 3 / 5;
        QLinearGradient sky(0, 0, 0, horizon);
        sky.setColorAt(0, QColor(38, 86, 165));
        sky.setColorAt(1, QColor(205, 222, 236));
        painter.fillRect(0, 0, width, horizon, sky);
        QLinearGradient ground(0, horizon, 0, height);
        ground.setColorAt(0, QColor(96, 124, 66));
        ground.setColorAt(1, QColor(48, 58, 32));
        painter.fillRect(0, horizon, width, height - horizon, ground);

        for (int i = 0; i < 220; ++i) {
            // The alpha runs from 140 to 255.
            const QColor colour(random.below(256), random.below(256), random.below(256), 140 + random.below(116));
            const double x = random.unit() * width, y = random.unit() * height;
            const double size = 20 + random.unit() * width * 0.07;
            QRadialGradient shade(x - size / 3, y - size / 3, size * 1.4);
            shade.setColorAt(0, colour.lighter(150));
            shade.setColorAt(1, colour.darker(130));
            painter.setBrush(shade);
            painter.setPen(QPen(colour.darker(160), 1 + random.unit() * 5));
            painter.save();
            painter.translate(x, y);
            painter.rotate(random.unit() * 360);
            // The shapes cycle through ellipse, rectangle and rounded rectangle.
            switch (i % 3) {
            case 0: painter.drawEllipse(QPointF(0, 0), size, size * (0.4 + random.unit())); break;
            case 1: painter.drawRect(QRectF(-size, -size / 3, size * 2, size * (0.3 + random.unit()))); break;
            default: painter.drawRoundedRect(QRectF(-size, -size / 2, 2 * size, size), size / 5, size / 5); break;
            }
            painter.restore();
        }

        // A sign with text, the kind of thing the app is pointed at.
        const QRectF sign(width * 0.2, height * 0.35, width * 0.6, height * 0.3);
        painter.setBrush(QColor(240, 236, 222));
        painter.setPen(QPen(QColor(60, 50, 40), 8));
        painter.drawRoundedRect(sign, 30, 30);
        QFont font;
        font.setPixelSize(height / 14);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 40));
        painter.drawText(sign, Qt::AlignCenter | Qt::TextWordWrap, "WordCapture reads text out of pictures");
    }

    // Sensor noise: roughly normal, a few levels either way, a little
    // stronger in the dark.
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t r = random.next();
            // Three 4-bit fields sum to 0 to 45, so subtracting 22 gives -22 to 23, bell-shaped
            // around zero.
            const int n = static_cast<int>((r & 15) + (r >> 4 & 15) + (r >> 8 & 15)) - 22;
            const QRgb p = line[x];
            // Pixels with a gray level below 80 get double the noise.
            const int dark = qGray(p) < 80 ? 2 : 1;
            // Green gets a further independent -1 to 2 taken from bits 12 and 13.
            line[x] = qRgb(clamp255(qRed(p) + n * dark), clamp255(qGreen(p) + n * dark + static_cast<int>(r >> 12 & 3) - 1),
                           clamp255(qBlue(p) + n * dark));
        }
    }
    return image;
}

std::string syntheticPhotoJpeg(int width, int height, int quality)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the returned string holds the whole encoded file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(syntheticPhoto(width, height));
    return bytes.toStdString();
}

} // namespace bench
