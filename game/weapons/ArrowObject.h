#pragma once
// A pooled arrow: flies with its body as a trigger and looks ahead with a ray each frame
// (further the harder the bow was drawn); on a hit it sticks (following a moving body
// through a holder object), damages what it struck, shows the impact and becomes
// collectable ammunition. It goes back to the pool 3 s after the shot when it hit nothing,
// or waitDuration s after its hit.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class BoxCollider;
class Collider;
class GameObject;
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class AmmoPickup;
class FPSPlayer;

class ArrowObject : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> myRigidbody;
  engine::Ref<engine::MeshRenderer> myMeshRenderer;
  engine::Ref<engine::BoxCollider> myBoxCol;
  bool hit = false;
  bool falling = false;
  float damage = 50;
  float damageAdd = 50;     // extra damage at a full draw
  float damageAddAmt = 0;   // extra damage of this shot
  float force = 2;          // impulse given to a struck body
  engine::Ref<FPSPlayer> FPSPlayerComponent;
  engine::Ref<AmmoPickup> AmmoPickupComponent;
  float hitTime = 0;
  float startTime = 0;
  float waitDuration = 10;
  int objectPoolIndex = 0;
  engine::Ref<engine::Collider> hitCol;
  engine::Ref<engine::GameObject> emptyObject;
  engine::Vector3 scale{1, 1, 1};
  engine::Vector3 initialColSize{1, 1, 1};
  engine::RaycastHit arrowRayHit;
  float hitCheckDist = 0.5f;
  int rayMask = ~0;
  float velFactor = 0;  // fraction of the full draw of this shot
  float visibleDelay = 0;

  void Awake() override;
  void Update() override;

  // Set-up for a new flight, called by the bow right after the arrow left the pool.
  void InitializeProjectile();
  // The ray found something: stick, damage, effects.
  void HitTarget();
  // Lets go of whatever it is stuck in: it falls as a solid body and can be collected.
  void Free();
  // Frees every arrow in the hierarchy under `root`, inactive ones included (a body about to go).
  static void FreeStuckArrows(engine::Transform& root);

  // Where the last look-ahead ray struck (the reflected form of arrowRayHit).
  engine::Vector3 arrowRayHitPoint() const { return arrowRayHit.point; }
  // Length of the look-ahead ray this frame.
  float CheckDistance() const { return hitCheckDist + hitCheckDist * 3 * velFactor; }

 private:
  void Fly(float now);
  bool LookAhead(engine::Vector3 from, engine::Vector3 dir);
  void Stuck(float now);
  void Drop();
  void Recycle();
  void ShowMesh(bool shown);
  bool IgnoredCollider(const engine::Collider& col) const;
  void HoldTo(engine::GameObject& target, const engine::RaycastHit& h);
  void Damage(engine::GameObject& target, const engine::RaycastHit& h);
};

}  // namespace game
