#pragma once
// On the decal (first child) of each pooled mark object: the decal shows at full strength
// for markDuration seconds, fades out over the next ones, and then the mark object goes
// back under the pool, switched off.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace game {

class FadeOutDecals : public engine::Component {
 public:
  int markDuration = 10;
  float startTime = 0;
  engine::Ref<engine::MeshRenderer> RendererComponent;
  engine::Color tempColor{1, 1, 1, 1};
  engine::Ref<engine::GameObject> parentObj;
  engine::Ref<engine::Transform> parentObjTransform;
  engine::Ref<engine::Transform> myTransform;

  void Awake() override;
  // A fresh mark: full alpha, fading starts markDuration seconds from now.
  void InitializeDecal();
  void Update() override;

  // The decal's size as authored. Marks stretch from it each time they are placed, so a
  // reused decal never inherits the stretch of its last placement.
  const engine::Vector3& decalScale() const { return decalScale_; }

 private:
  void ReturnToPool();
  engine::Vector3 decalScale_{1, 1, 1};
};

}  // namespace game
