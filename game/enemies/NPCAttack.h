#pragma once
// An enemy's weapon: bursts of instant ray hits at the point its perception last saw the
// target, with spread, handed to whatever the ray strikes first (the player, another
// enemy's body part, a prop).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class AudioSource;
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace game {

class AI;
class FPSRigidBodyWalker;

class NPCAttack : public engine::Component {
 public:
  engine::Ref<AI> AIComponent;
  engine::Ref<FPSRigidBodyWalker> FPSWalker;
  engine::Ref<engine::GameObject> playerObj;
  engine::Ref<engine::Transform> myTransform;
  engine::Vector3 targetPos{0, 0, 0};
  float inaccuracy = 0.5f;
  float fireRate = 0.097f;
  int burstShots = 0;
  int randomShots = 0;  // exclusive upper bound of extra shots
  float force = 20;
  float damage = 10;
  bool isMeleeAttack = false;
  float damageAmt = 0;
  bool doneShooting = true;
  int shotsFired = 0;
  bool randBurstState = false;
  int randShotsAmt = 0;
  bool shooting = false;
  bool mFlashState = false;
  engine::Vector3 rayOrigin{0, 0, 0}, targetDir{0, 0, 0};
  std::vector<engine::RaycastHit> hits;
  bool hitObject = false;
  engine::Ref<engine::MeshRenderer> muzzleFlash;
  engine::Ref<engine::Transform> muzzleFlashTransform;
  engine::AudioClipRef firesnd;
  float fireFxRandPitch = 0.86f;
  engine::Ref<engine::AudioSource> aSource;
  float shootStartTime = 0;

  void Fire();
  void FireOneShot();

  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  bool HasTarget() const;
  engine::Vector3 AimPoint() const;
  // Damage by the struck collider's layer: the player, an enemy body part, a prop.
  void Strike(const engine::RaycastHit& hit);
  void PlayShotSound();
};

}  // namespace game
