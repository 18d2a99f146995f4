#pragma once
// The player's vitals and actions: hit points (invulnerable outside survival), hunger
// and thirst, damage with blocking, pain feedback and death, the pause and debug-menu
// keys, bullet time, the use action, the crosshair and hit marker, and the level-start
// set-up of survival mode and of the Morvek.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/combat/Layers.h"

namespace engine {
class AudioSource;
class Collider;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class AI;
class CameraControl;
class NPCRegistry;
class FPSRigidBodyWalker;
class HealthText;
class HungerText;
class Ironsights;
class InputControl;
class PlayerWeapons;
class ThirstText;
class WeaponBehavior;

class FPSPlayer : public engine::Component {
 public:
  // ---- Vitals ----
  float hitPoints = 100;
  float maximumHitPoints = 200;
  bool invulnerable = false;
  bool showHpUnderZero = true;
  bool regenerateHealth = false;
  float maxRegenHealth = 100;
  float healthRegenDelay = 7;
  float healthRegenRate = 25;
  float timeLastDamaged = 0;
  bool usePlayerHunger = false, usePlayerThirst = false;
  float maxHungerPoints = 100, maxThirstPoints = 100;
  float hungerInterval = 7, thirstInterval = 7;
  float starveInterval = 3, thirstDmgInterval = 3;
  float starveDmgAmt = -5, thirstDmgAmt = -5;
  float hungerPoints = 0, thirstPoints = 0;
  bool dead = false;

  // ---- Bullet time ----
  bool allowBulletTime = true;
  bool bulletTimeActive = false;
  float bulletTimeSpeed = 0.35f;
  float sloMoMoveSpeed = 2.0f;
  float initialFixedTime = 0.02f;

  // ---- Damage feedback ----
  float painScreenKickAmt = 0.016f;
  engine::Color PainColor{0.221f, 0, 0, 0.44f};
  float gotHitTimer = -1;
  bool lowlife = false;
  bool blockState = false;
  // Fraction of the last pain kick of the camera (0..0.15).
  float painKickFraction = 0;

  // ---- Actions and states ----
  float reachDistance = 2.1f;
  float zoomDelay = 0.4f;
  bool zoomed = false;
  bool paused = false;
  float pauseTime = 0;
  bool menuDisplayed = false;
  float menuTime = 0;
  float hitTime = -10;
  bool removeTemplateRoot = true;
  bool showHelpText = false;
  bool canBackstab = false;
  bool showAmmo = true;
  bool restarting = false;
  // Layers the use ray sees: everything but the player (11, 20) and water (18).
  int rayMask = kWorldMask;

  // ---- Scene references ----
  engine::Ref<engine::GameObject> lifeplayerbar, pausemenu, lose, GoldText, Score, ScoreMorvek, morveks;
  engine::Ref<engine::GameObject> Morvek0, Morvek1, Morvek2, Morvek3, Morvek4;
  engine::Ref<engine::GameObject> bulletON, bulletOFF;
  engine::Ref<engine::GameObject> ammoGuiObj;  // template of the weapons' ammunition display
  engine::Ref<WeaponBehavior> WeaponBehaviorComponent;  // the held weapon, set by the holder
  // The registry on the object "NPC Manager", found on the first frame.
  engine::Ref<NPCRegistry> NPCRegistryComponent;
  engine::Ref<engine::GameObject> minigun, rpg;  // HUD icons shown when weapons 15 and 16 are picked up
  engine::Ref<engine::GameObject> blockParticles;
  float blockParticlesPos = 0.5f;
  engine::Ref<engine::GameObject> levelLoadFadeObj;  // full-screen image faded in and out
  engine::Ref<engine::GameObject> painFadeObj;       // full-screen image of the pain flash
  // HUD templates (prefabs), copied on the first frame.
  engine::Ref<engine::GameObject> healthGuiObj, hungerGuiObj, thirstGuiObj, helpGuiObj;
  engine::Ref<engine::GameObject> aimingReticle, hitmarkerReticle, pickupReticle;
  engine::AudioClipRef painLittle, painBig, painDrown, gasp, die, dieDrown, enterBulletTimeFx, exitBulletTimeFx,
      hitMarker;

  // ---- Hooks ----
  void Start() override;
  void Update() override;

  // ---- Operations ----
  // What weapons, props and blasts call on the player are virtual, so tests can count them.
  virtual void ApplyDamage(float damage, engine::Transform* attacker, bool isMeleeAttack);
  void HealPlayer(float healAmt, bool isHungryThirsty);
  void UpdateHunger(float hungerAmt);
  void UpdateThirst(float thirstAmt);
  void Die();
  virtual engine::Routine ActivateBulletTime(float duration);
  virtual void Destroysound();
  virtual void UpdateHitTime();
  void RestartMap();
  // Closes the debug menu (its "Resume Game" button) as the menu key would.
  void ToggleMenu();
  // Invulnerability and the life bar for the mode in "SurvivalMode" (level start, debug menu).
  void ApplyMode();

  // The display colour of a health value: red at 25 or below, yellow up to 40, else `own`.
  static engine::Color HealthColor(float hp, engine::Color own);
  // The display colour of a hunger or thirst value: red above 85, yellow above 65, else `own`.
  static engine::Color NeedColor(float points, engine::Color own);

  // Neighbours found on the first frame.
  InputControl* input() const { return input_.get(); }
  FPSRigidBodyWalker* walker() const { return walker_.get(); }

 private:
  void SetUpLevel();
  void CreateHud();
  void SetUpMorveks();
  void MenuKey();
  void PauseKey();
  void BulletTime(float dt);
  void SetBulletTime(bool on);
  void Regenerate(float now, float dt);
  void Hunger(float now);
  void Thirst(float now);
  void Aiming(float now);
  void Crosshair(float now);
  void UseAction(float now);
  // The character a collider belongs to: its body part's owner, else an AI above it.
  static AI* EnemyOf(const engine::Collider& c);
  // A live enemy with the player behind it.
  static bool CanBackstab(const AI& enemy);
  void SendFollowersToGround(const engine::Vector3& origin, const engine::Vector3& dir, float now);
  bool TryBlock(float& damage, engine::Transform* attacker, bool isMeleeAttack, float now);
  void PainSound(float damage, float now, bool blocking);
  void KickCamera(float damage, bool blocking);
  void ShowPainFlash();
  void RefreshHealthDisplay();
  void RefreshLifeBar();
  void Fade(float fromAlpha, float toAlpha, float duration);
  engine::Routine ShowLoseAfterDeath();
  engine::Routine ReloadAfterFade();
  const WeaponBehavior* CurrentWeapon() const;
  void PlayVoice(const engine::AudioClipRef& clip);
  engine::Transform* CameraTransform() const;

  engine::Ref<InputControl> input_;
  engine::Ref<FPSRigidBodyWalker> walker_;
  engine::Ref<PlayerWeapons> weapons_;
  engine::Ref<Ironsights> ironsights_;
  engine::Ref<CameraControl> cameraControl_;
  engine::Ref<engine::AudioSource> voice_, gaspSource_, markerSource_;
  engine::Ref<HealthText> healthText_;
  engine::Ref<HungerText> hungerText_;
  engine::Ref<ThirstText> thirstText_;
  engine::Ref<engine::GameObject> hungerDisplay_, thirstDisplay_;
  float lastHungerTime_ = 0, lastStarveTime_ = 0, lastThirstTime_ = 0, lastThirstDmgTime_ = 0;
  bool bulletFxPlayed_ = false;  // the enter sound of this activation has played
  bool exitFxPlayed_ = true;     // the exit sound of this deactivation has played
  float zoomPressTime_ = -10;
  bool zoomBeforePress_ = false;
  bool zoomHeld_ = false;
  float usePressTime_ = -10;
  engine::Ref<engine::Collider> usePressCollider_;
  bool markerPlayed_ = true;
  float lastGroundRayTime_ = -10;
};

}  // namespace game
