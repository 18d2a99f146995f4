#pragma once
// A sprite (by resource path) tinted by its colour; a Filled image shows fillAmount of it.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiEnums.h"

namespace engine {

class Image final : public Graphic {
 public:
  std::string sprite;  // resource path; empty draws a plain rectangle of the colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; a NaN is refused with a log line.
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
