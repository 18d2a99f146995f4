#pragma once
// Impact effects and bullet marks, chosen by the tag of the struck collider: one effect
// object per surface (moved to the hit and restarted), one sound drawn from the surface's
// list and played at the hit, and a pooled mark stuck to the struck object that keeps its
// size whatever that object's scale. One on the weapon holder; shots, arrows and explosive
// props call it.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;

class WeaponEffects : public engine::Component {
 public:
  // ---- Impact objects (one each, moved and restarted per hit) ----
  engine::Ref<engine::GameObject> dirtImpact, metalImpact, woodImpact, waterImpact, glassImpact, fleshImpact,
      stoneImpact, explosion;

  // ---- Mark pools (lists of pool indices) ----
  std::vector<int> dirtMarksID, metalMarksID, woodMarksID, glassMarksID, stoneMarksID;
  std::vector<int> dirtMarksMeleeID, metalMarksMeleeID, woodMarksMeleeID;

  // ---- Sound lists ----
  std::vector<engine::AudioClipRef> defaultImpactSounds, metalImpactSounds, woodImpactSounds, waterImpactSounds,
      glassImpactSounds, fleshImpactSounds, stoneImpactSounds;
  std::vector<engine::AudioClipRef> defaultImpactSoundsMelee, metalImpactSoundsMelee, woodImpactSoundsMelee,
      fleshImpactSoundsMelee, stoneImpactSoundsMelee;

  // ---- Working state ----
  engine::Ref<engine::GameObject> impactObj;
  int markObjID = 0;  // pool index of the last mark; 0 (the sound pool) means none yet
  engine::AudioClipRef hitSound;
  float hitVolumeAmt = 1;

  // ---- References ----
  engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
  engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  engine::Ref<engine::GameObject> weaponObj;

  void Start() override;

  // Virtual so that tests can watch what the weapons ask for.
  virtual void ImpactEffects(engine::Collider* hitcol, engine::Vector3 hitPoint, bool NpcAttack, bool meleeAttack,
                     engine::Vector3 rayNormal);
  // The hit is passed as its collider, point and normal.
  virtual void BulletMarks(engine::Collider* hitcol, engine::Vector3 hitPoint, engine::Vector3 hitNormal, bool meleeAttack);
  void ExplosionEffect(engine::Vector3 position);

 private:
  void FindHolder();
  WeaponBehavior* CurrentWeapon();
  // The effect object and sound list of a tag; runs the tag's calls out first.
  engine::GameObject* SurfaceFor(engine::Collider* hitcol, bool meleeAttack,
                                 const std::vector<engine::AudioClipRef>*& sounds);
  void ReportToProgressBar(const std::string& tag);
  void StopBrian(engine::Collider* hitcol);
  void DrawSound(const std::vector<engine::AudioClipRef>* sounds);
  float HitVolume(bool NpcAttack);
  static void Restart(engine::GameObject* effect, engine::Vector3 position, engine::Vector3 normal);
  const std::vector<int>* MarkListFor(const std::string& tag, bool meleeAttack) const;
  static bool TakesNoMark(const engine::GameObject& target);
  static void PlaceMark(engine::GameObject& mark, engine::Transform& surface, engine::Vector3 point,
                        engine::Vector3 normal, bool meleeAttack);
};

}  // namespace game
