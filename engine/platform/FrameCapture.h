#pragma once
// Reads what was drawn into the back buffer (call after drawing, before the swap) as an
// image with rows from the top, opaque.
#include "engine/platform/PngCodec.h"

namespace engine {

RgbaImage CaptureFrame(int width, int height);

}  // namespace engine
