/*
 * Guards the fill amount of an image and exposes its settings to reflection.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/UiReflect.h"

namespace engine {

void Image::SetFillAmount(float amount) {
  // Tested before the clamp: a NaN leaves the previous amount in place, while an infinity goes on
  // to Clamp01.
  if (std::isnan(amount)) {
    Log::Warning(
        Str("Image.fillAmount on \"", gameObject() ? gameObject()->path() : std::string("?"), "\": NaN refused"));
    return;
  }
  fillAmount_ = Clamp01(amount);
}

TOVAK_REGISTER(Image, Graphic) {
  t.Field("sprite", &Image::sprite);
  t.Field("imageType", &Image::type);  // "type" names the component in content
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
  // A property, so a reflected write passes the same NaN check and clamp.
  t.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
}

}  // namespace engine
