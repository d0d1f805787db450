/*
 * Shrinks a captured picture to the fixed reduction square only when both of its sides reach that
 * size.
 */
#include "recognition/CapturePreparation.h"

#include "recognition/ImageCustom.h"

namespace capture {

bool needsReduction(const kit::Image& picture)
{
    const kit::Size size = picture.size();
    return size.width >= reductionSide && size.height >= reductionSide;
}

kit::Expected<kit::Image> reduceForRecognition(const kit::Image& picture)
{
    // For example, a 3000 × 1500 picture is returned unchanged, because its height is below 2048.
    if (!needsReduction(picture))
        return picture;
    return custom::scaleToSize(picture, {reductionSide, reductionSide});
}

} // namespace capture
