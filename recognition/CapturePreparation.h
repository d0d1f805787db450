#pragma once

#include "kit/image/Expected.h"
#include "kit/image/Image.h"

// The reduction a captured picture gets before it is sent: a picture at least
// 2048 points wide and at least 2048 high is redrawn at exactly 2048 × 2048
// (proportions not kept); any other picture is sent as it is.
namespace capture {

inline constexpr double reductionSide = 2048;

bool needsReduction(const kit::Image& picture);
kit::Expected<kit::Image> reduceForRecognition(const kit::Image& picture);

} // namespace capture
