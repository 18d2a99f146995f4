#pragma once
// A perspective camera's state and its projections (headless: the front end renders
// from it). View space is the engine's left-handed frame: +X right, +Y up, +Z forward.
// Screen points are in pixels from the bottom-left corner of a screen of the given
// size, with z the distance in front of the camera along its forward axis.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Ray.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;  // draw order: higher draws later (on top)
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};

  // The first enabled Camera on an active object tagged "MainCamera" (null when none).
  static Camera* main();
  static Camera* main(const Game& game);

  Vector3 WorldToScreenPoint(const Vector3& world, const Vector2& screenSize) const;
  // `screen.z` is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen, const Vector2& screenSize) const;
  // From the near plane through the pixel.
  Ray ScreenPointToRay(const Vector2& screen, const Vector2& screenSize) const;
  Vector3 WorldToViewportPoint(const Vector3& world, const Vector2& screenSize) const;

  Matrix4x4 worldToCameraMatrix() const;
  // Left-handed perspective to clip space (depth -1..1 from near to far).
  Matrix4x4 projectionMatrix(float aspect) const;

 private:
  // Slope of the frustum edges: x / z and y / z at the screen's right and top edges.
  Vector2 Slopes(const Vector2& screenSize) const;
};

}  // namespace engine

TOVAK_ENUM(engine::CameraClearFlags, {engine::CameraClearFlags::Skybox, "Skybox"},
           {engine::CameraClearFlags::SolidColor, "SolidColor"}, {engine::CameraClearFlags::Depth, "Depth"},
           {engine::CameraClearFlags::Nothing, "Nothing"});
