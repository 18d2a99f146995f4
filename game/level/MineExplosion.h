#pragma once
// A mine: the player, an enemy or any body with physics entering its sphere trigger arms
// it once (so does a hit): it beeps, waits damageDelay, hides its mesh, plays its blast
// sound and hits everything unshielded within 1.5 × radius with the full damage.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class MineExplosion : public engine::Component {
 public:
  float explosionDamage = 200;
  float damageDelay = 0.2f;
  float blastForce = 15;
  float radius = 2;
  bool isRadiusCollider = true;  // take the radius from the sphere trigger
  engine::AudioClipRef explosionFX, beepFx;
  int blastMask = ~0;
  int obstructionMask = 0;
  bool triggered = false;
  bool detonated = false;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void ApplyDamage(float damage);
  engine::Routine Detonate();

 private:
  void Arm();
  void AlignToGround();
};

}  // namespace game
