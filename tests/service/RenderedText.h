#pragma once

// Pictures with known text, drawn with Qt for the service's tests.

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

namespace service_testing {

// Font rendering needs a GUI application; one is made on first use and lives
// until the process ends.
inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_service";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

struct RenderedPicture {
    std::string bytes;             // the encoded file
    int width = 0;
    int height = 0;
    std::vector<QRect> lineBoxes;  // where each line's ink is, in pixels
};

inline const char* latinFont = "DejaVu Sans";
inline const char* chineseFont = "Noto Sans CJK SC";

// Black lines of text on white, one under the other, with a margin.
// format is "PNG" or "JPG".
inline RenderedPicture renderLines(const QStringList& lines, const char* family, int pixelSize,
                                   const char* format = "PNG", int margin = 40)
{
    ensureGuiApplication();
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const int lineStep = metrics.height() * 3 / 2;
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));

    QImage image(textWidth + 2 * margin, lineStep * static_cast<int>(lines.size()) + 2 * margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    RenderedPicture picture;
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i) {
            const QPoint baseline(margin, margin + i * lineStep + metrics.ascent());
            painter.drawText(baseline, lines[i]);
            picture.lineBoxes.push_back(metrics.tightBoundingRect(lines[i]).translated(baseline));
        }
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    picture.bytes = encoded.toStdString();
    picture.width = image.width();
    picture.height = image.height();
    return picture;
}

// A plain picture with no text at all.
inline std::string blankPicture(int width, int height, const char* format = "PNG", QColor colour = Qt::white)
{
    ensureGuiApplication();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return encoded.toStdString();
}

} // namespace service_testing
