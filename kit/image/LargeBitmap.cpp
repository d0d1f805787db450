/*
 * Allocates bitmaps of at least 4 MiB on 2 MiB boundaries, rounded up to whole huge pages, and
 * gives the buffer to QImage with a cleanup that frees it. Smaller or non-positive sizes get an
 * ordinary QImage.
 */
#include "kit/image/LargeBitmap.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kit {
namespace {

constexpr size_t hugePage = size_t(2) << 20;

void release(void* data)
{
    std::free(data);
}

} // namespace

QImage largeBitmap(int width, int height, QImage::Format format)
{
    const size_t bytesPerLine = size_t(width) * 4;
    const size_t bytes = bytesPerLine * size_t(height);
    if (width <= 0 || height <= 0 || bytes < 2 * hugePage)
        return QImage(width, height, format);

    void* data = nullptr;
    // Example: 1920 × 1080 needs 8,294,400 bytes, which rounds up to four 2 MiB pages.
    if (posix_memalign(&data, hugePage, (bytes + hugePage - 1) / hugePage * hugePage) != 0)
        return QImage();
#if defined(MADV_HUGEPAGE)
    madvise(data, bytes, MADV_HUGEPAGE); // only advice: without huge pages all still works
#endif
    return QImage(static_cast<uchar*>(data), width, height, static_cast<qsizetype>(bytesPerLine), format, release, data);
}

} // namespace kit
