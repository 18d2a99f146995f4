#include "engine/platform/FrameCapture.h"

#include <epoxy/gl.h>

#include <cstring>

namespace engine {

RgbaImage CaptureFrame(int width, int height) {
  RgbaImage img;
  if (width <= 0 || height <= 0) return img;
  img.width = width;
  img.height = height;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL rows start at the bottom; PNG rows at the top.
  img.pixels.resize(bottomUp.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(img.pixels.data() + static_cast<std::size_t>(y) * row,
                bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
  // The window's alpha is whatever blending left there; a screenshot is opaque.
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

}  // namespace engine
