// Renders the sample pictures: lines of known text, black on white, in the
// English and Chinese fonts that scripts/bootstrap installs.

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cstdio>

namespace {

// Sets the type at 52 pixels with a 48-pixel margin and a line spacing of one and a half font
// heights. It sizes the image to the widest line and saves it as PNG, returning false when the
// file cannot be written.
bool render(const QString& path, const QString& family, const QStringList& lines)
{
    QFont font(family);
    font.setPixelSize(52);
    const QFontMetrics metrics(font);
    const int margin = 48;
    const int lineHeight = metrics.height() * 3 / 2;
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));

    // For example, three lines in a font 60 pixels high give 90-pixel lines and a height of 3 × 90
    // + 96 = 366.
    QImage image(width + 2 * margin, lineHeight * int(lines.size()) + 2 * margin, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText places text by its baseline, so the first line sits one ascent below the top
    // margin.
    int y = margin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(margin, y, line);
        y += lineHeight;
    }
    painter.end();
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "make-samples: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

// The optional first argument is the output folder. Both pictures are rendered even if the first
// one fails, and the exit status is 1 if either fails.
int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool english = render(folder + "/hello-en.png", "DejaVu Sans",
                                {"Hello, WordCapture!", "The quick brown fox jumps over the lazy dog.",
                                 "Invoice 2048: total 315.60 EUR"});
    const bool chinese = render(folder + "/hello-zh.png", "Noto Sans CJK SC",
                                {QString::fromUtf8("你好，世界！"), QString::fromUtf8("文字识别测试"),
                                 QString::fromUtf8("上海市浦东新区世纪大道")});
    return english && chinese ? 0 : 1;
}
