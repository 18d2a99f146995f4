#include "engine/render/Light.h"

namespace engine {

TOVAK_REGISTER(Light, Component) {
  t.Field("lightType", &Light::type);  // "type" names the component in content
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("range", &Light::range);
  t.Field("spotAngle", &Light::spotAngle);
  t.Field("shadows", &Light::shadows);
}

}  // namespace engine
