#include "engine/render/Light.h"

namespace engine {

TOVAK_REGISTER(Light, Component) {
  t.Field("type", &Light::type);
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("range", &Light::range);
  t.Field("spotAngle", &Light::spotAngle);
  t.Field("shadows", &Light::shadows);
}

}  // namespace engine
