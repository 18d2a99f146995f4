#pragma once
// A light's state (headless: the front end lights the scene from it).
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;      // metres (point and spot)
  float spotAngle = 30;  // full cone angle in degrees (spot)
  LightShadows shadows = LightShadows::None;
};

}  // namespace engine

TOVAK_ENUM(engine::LightType, {engine::LightType::Directional, "Directional"}, {engine::LightType::Point, "Point"},
           {engine::LightType::Spot, "Spot"});
TOVAK_ENUM(engine::LightShadows, {engine::LightShadows::None, "None"}, {engine::LightShadows::Hard, "Hard"},
           {engine::LightShadows::Soft, "Soft"});
