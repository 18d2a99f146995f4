#pragma once
// An explosive barrel: hits lower its hit points; at none left it detonates once, after
// damageDelay: its mesh hides, its sound plays and its blast damages everything around it
// with a fall-off (other barrels and mines included, so barrels set each other off).
#include "engine/core/Component.h"

namespace game {

class ExplosiveObject : public engine::Component {
 public:
  float hitPoints = 100;
  float initialHitPoints = 100;
  float explosionDamage = 200;
  float damageDelay = 0.2f;
  float blastForce = 15;
  float radius = 7;
  int blastMask = ~0;
  int obstructionMask = 0;
  bool detonated = false;
  // Set for a barrel that an object pool owns: after its sound it is reset and handed back
  // (deactivated). A barrel placed in the scene stays spent and leaves the scene instead.
  bool returnToPool = false;

  void Awake() override;
  void ApplyDamage(float damage);
  engine::Routine Detonate();

 private:
  void ShowMesh(bool shown);
};

}  // namespace game
