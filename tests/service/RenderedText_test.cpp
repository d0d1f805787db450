#include "tests/service/RenderedText.h"

#include <QFontInfo>

#include <gtest/gtest.h>

// Fontconfig keeps a cache for the life of the process that it never frees;
// the leak checker of the sanitizer build is told to ignore it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// The recognition tests compare with the text they draw; without the real
// fonts Qt would draw substitutes and those tests would fail for no fault of
// the service.
TEST(RenderedText, DrawsWithTheInstalledFonts)
{
    service_testing::ensureGuiApplication();
    for (const char* family : {service_testing::latinFont, service_testing::chineseFont}) {
        QFont font(family);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), family) << "install fonts-dejavu-core and fonts-noto-cjk";
    }
    auto picture = service_testing::renderLines({"Two", "lines"}, service_testing::latinFont, 30);
    ASSERT_EQ(picture.lineBoxes.size(), 2u);
    EXPECT_LT(picture.lineBoxes[0].bottom(), picture.lineBoxes[1].top());
    EXPECT_TRUE(QRect(0, 0, picture.width, picture.height).contains(picture.lineBoxes[1]));
}

} // namespace
