/*
 * Runs the player's vitals, aiming, use button, time control, HUD and death. Start gathers the
 * other components and builds the HUD; Update then reads InputControl frame by frame, with menu
 * and pause first, slow motion, regeneration and needs next, and aiming and the use button last.
 * Damage enters through ApplyDamage, while HealPlayer, UpdateHunger and UpdateThirst change the
 * vitals and push them to the HUD; all four treat hitPoints below 1 as dead. Menu, pause, slow
 * motion and restart share one global time scale, so they check each other's flags or the scale
 * itself before changing it.
 */
#include "game/player/FPSPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/enemies/AI.h"
#include "game/enemies/CharacterDamage.h"
#include "game/enemies/LocationDamage.h"
#include "game/enemies/NPCRegistry.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HealthText.h"
#include "game/player/HungerText.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/ThirstText.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {
using engine::Color;
using engine::GameObject;
using engine::Time;
using engine::Transform;
using engine::Vector3;

namespace {
// A tap of the use button is shorter than this; so is the pause after a sprint.
constexpr float kUseTapWindow = 0.4f;
// The pointed spot friendly characters are sent to: the ground, this far at most.
constexpr float kGroundRayLength = 500;
// Shortest time between two ground rays; a tap that comes sooner is dropped.
constexpr float kGroundRayInterval = 0.5f;
constexpr int kGroundRayMask = game::LayerBit(game::kPropLayer) | game::LayerBit(game::kGroundLayer);
constexpr float kHitMarkerTime = 0.3f;
constexpr float kPainFlashTime = 0.75f;

// A field of the held weapon; `fallback` while no weapon is held.
template <typename F>
F WeaponField(const WeaponBehavior* w, F WeaponBehavior::*field, std::type_identity_t<F> fallback) {
  // std::type_identity_t keeps the fallback out of template deduction, so F comes from the member
  // pointer alone and a caller can pass a plain 0 or nullptr for a float or a clip.
  return w ? w->*field : fallback;
}
// A setting of the held weapon, in its group; `fallback` while no weapon is held.
template <typename G, typename F>
F WeaponField(const WeaponBehavior* w, G WeaponBehavior::*group, F G::*field, std::type_identity_t<F> fallback) {
  return w ? (w->*group).*field : fallback;
}

// Gives null both for an empty reference and for an object without an Image, so callers need only
// one check.
engine::Image* ImageOf(const engine::Ref<GameObject>& go) { return go ? go->GetComponent<engine::Image>() : nullptr; }

// Touches the object only when its state differs, because several callers run on each frame with
// an unchanged answer.
void SetActiveIf(const engine::Ref<GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
}  // namespace

// Both limits are inclusive: 25 is red, 25.5 and 40 are yellow, 40.5 keeps the text's own color.
Color FPSPlayer::HealthColor(float hp, Color own) {
  if (hp <= 25) return Color(1, 0, 0, 1);
  if (hp <= 40) return Color(1, 1, 0, 1);
  return own;
}

// Hunger and thirst grow worse upwards, so the test runs the other way from HealthColor and the
// limits are exclusive: 85 is still yellow, 85.5 is red, 65 keeps the own color.
Color FPSPlayer::NeedColor(float points, Color own) {
  if (points > 85) return Color(1, 0, 0, 1);
  if (points > 65) return Color(1, 1, 0, 1);
  return own;
}

// ---------------------------------------------------------------- first frame

void FPSPlayer::Start() {
  // The rig arrives wrapped in a template root; its parts stand on their own in the scene.
  if (removeTemplateRoot) {
    // The children must be detached before the root is destroyed, or the player would go down with
    // it.
    if (Transform* parent = transform()->parent()) {
      GameObject* root = parent->gameObject();
      parent->DetachChildren();
      game().Destroy(root);
    }
  }
  // These lookups may find nothing, so the rest of the class tests each reference before using it.
  input_ = GetComponent<InputControl>();
  walker_ = GetComponent<FPSRigidBodyWalker>();
  weapons_ = game().FindObjectOfType<PlayerWeapons>(true);
  NPCRegistryComponent = NPCRegistry::InScene(game());
  ironsights_ = game().FindObjectOfType<Ironsights>(true);
  cameraControl_ = game().FindObjectOfType<CameraControl>(true);
  Time::SetTimeScale(1);
  // Kept as the physics step at normal speed; BulletTime multiplies it by the current time scale.
  initialFixedTime = Time::fixedDeltaTime();
  // Pairs of layers that must not collide with each other; {12, 12} makes objects of one layer
  // ignore their own kind.
  for (auto [a, b] : {std::pair{11, 12}, {12, 12}, {8, 2}, {8, 13}, {8, 12}, {8, 11}, {8, 10}})
    engine::Physics::IgnoreLayerCollision(a, b, true);
  auto sources = gameObject()->GetComponents<engine::AudioSource>();
  for (auto* s : sources) s->spatialBlend = 0;
  // The order of the audio sources on the object matters: the first speaks, the second gasps, the
  // third plays the hit marker. With fewer sources the later references stay empty and their
  // sounds are skipped.
  if (!sources.empty()) voice_ = sources[0];
  if (sources.size() > 1) gaspSource_ = sources[1];
  if (sources.size() > 2) markerSource_ = sources[2];

  Fade(1, 0, 3.5f);
  CreateHud();
  SetUpLevel();
}

void FPSPlayer::CreateHud() {
  // Gives null for an unset template, so each HUD part is optional.
  auto copy = [this](const engine::Ref<GameObject>& tmpl) -> GameObject* {
    return tmpl ? game().Instantiate(*tmpl) : nullptr;
  };
  if (GameObject* go = copy(healthGuiObj)) healthText_ = go->GetComponent<HealthText>();
  if (usePlayerHunger)
    if (GameObject* go = copy(hungerGuiObj)) {
      hungerDisplay_ = go;
      hungerText_ = go->GetComponent<HungerText>();
    }
  if (usePlayerThirst)
    if (GameObject* go = copy(thirstGuiObj)) {
      thirstDisplay_ = go;
      thirstText_ = go->GetComponent<ThirstText>();
    }
  if (showHelpText) copy(helpGuiObj);
  SetActiveIf(aimingReticle, true);
  SetActiveIf(hitmarkerReticle, false);
  SetActiveIf(pickupReticle, false);
  RefreshHealthDisplay();
  const float now = Time::time();
  // The four clocks start now, so the first hunger or thirst point and the first damage from them
  // come a full interval after the HUD is built.
  lastHungerTime_ = lastStarveTime_ = lastThirstTime_ = lastThirstDmgTime_ = now;
  // Adding zero leaves the points alone apart from clamping them, but writes the number and color
  // to the new display.
  if (hungerText_) UpdateHunger(0);
  if (thirstText_) UpdateThirst(0);
}

// Survival mode alone makes the player vulnerable and shows the life bar. In other modes
// invulnerable also stops Regenerate, since that method returns early on it.
void FPSPlayer::ApplyMode() {
  const bool survival = Get(keys::SurvivalMode) == 1;
  SetActiveIf(lifeplayerbar, survival);
  invulnerable = !survival;
  RefreshLifeBar();
}

void FPSPlayer::SetUpLevel() {
  ApplyMode();
  // The count is cleared before SetUpMorveks prints it, so in survival mode the label starts as
  // "x0".
  Set(keys::Morveknumber, 0);
  SetUpMorveks();
}

// Survival mode shows the counter and the first n objects of the array; other modes show at most
// Morvek0, when either of two progress keys is 1.
void FPSPlayer::SetUpMorveks() {
  const engine::Ref<GameObject>* morvek[] = {&Morvek0, &Morvek1, &Morvek2, &Morvek3, &Morvek4};
  if (Get(keys::SurvivalMode) != 1) {
    if (Get(keys::Morvek1) == 1 || Get(keys::Morvek) == 1) SetActiveIf(Morvek0, true);
    return;
  }
  if (morveks) {
    morveks->SetActive(true);
    if (Transform* first = morveks->transform()->GetChild(0))
      if (auto* text = first->gameObject()->GetComponent<engine::Text>())
        text->text = "x" + std::to_string(Get(keys::Morveknumber));
  }
  // Level 1 overwrites the stored number with 5, so all five objects appear there.
  if (Get(keys::Level) == 1) Set(keys::Morvekinitwave, 5);
  const int n = Get(keys::Morvekinitwave);
  // The range check also keeps the loop inside the five-element array. A value of 3 shows Morvek0
  // to Morvek2; 0 or 6 shows none.
  if (n < 1 || n > 5) return;
  for (int i = 0; i < n; ++i) SetActiveIf(*morvek[i], true);
}

// ---------------------------------------------------------------- every frame

void FPSPlayer::Update() {
  const float now = Time::time();
  const float dt = Time::deltaTime();
  // The menu goes before pause, so a menu opened in this frame already blocks the pause key.
  MenuKey();
  PauseKey();
  if (allowBulletTime) BulletTime(dt);
  if (ironsights_) {
    // zoomDelay is the longest press that Aiming counts as a tap. With 0 no press is short enough,
    // so the sights are up only while held; with 999 nearly any press toggles them; 0.4 allows
    // both. Another mode leaves the value as it was.
    switch (ironsights_->zoomMode) {
      case 0:
        zoomDelay = 0.0f;
        break;
      case 1:
        zoomDelay = 999.0f;
        break;
      case 2:
        zoomDelay = 0.4f;
        break;
      default:
        break;
    }
  }
  Regenerate(now, dt);
  Hunger(now);
  Thirst(now);
  // Aiming settles zoomed for this frame before Crosshair reads it.
  Aiming(now);
  Crosshair(now);
  // While reloading, switching weapons or carrying an object the use button does nothing, and
  // canBackstab is cleared so that no old answer stays behind.
  const bool busy = (ironsights_ && ironsights_->reloading) || (weapons_ && weapons_->switching) ||
                    (walker_ && walker_->holdingObject);
  if (!busy)
    UseAction(now);
  else
    canBackstab = false;
}

void FPSPlayer::ToggleMenu() {
  if (!menuDisplayed) {
    menuDisplayed = true;
    // The running speed is saved only while time moves. If the game is already paused the scale is
    // 0, and saving that would leave the menu nothing useful to restore.
    if (Time::timeScale() > 0) {
      menuTime = Time::timeScale();
      Time::SetTimeScale(0);
    }
  } else {
    menuDisplayed = false;
    // Closing the menu over a paused game leaves time stopped; PauseKey restores it later from
    // pauseTime.
    if (!paused) Time::SetTimeScale(menuTime);
  }
}

void FPSPlayer::MenuKey() {
  if (input_ && input_->menuPress) ToggleMenu();
}

void FPSPlayer::PauseKey() {
  // The pause key is ignored under the menu, which keeps the two saved time scales from being
  // mixed up.
  if (!input_ || !input_->pausePress || menuDisplayed) return;
  if (Time::timeScale() > 0) {
    engine::Log::Debug("zanting");
    paused = true;
    // Saves the current scale rather than assuming 1, so a pause during slow motion resumes in
    // slow motion.
    pauseTime = Time::timeScale();
    Time::SetTimeScale(0);
    SetActiveIf(pausemenu, true);
  } else {
    paused = false;
    Time::SetTimeScale(pauseTime);
    SetActiveIf(pausemenu, false);
  }
}

void FPSPlayer::SetBulletTime(bool on) {
  bulletTimeActive = on;
  // The multiplier never goes below 1, so slow motion cannot make the player's own walking slower
  // than its normal setting.
  if (walker_) walker_->moveSpeedMult = on ? std::max(1.0f, sloMoMoveSpeed) : 1.0f;
  SetActiveIf(bulletON, on);
  SetActiveIf(bulletOFF, !on);
}

// Eases the global time scale towards bulletTimeSpeed or back to 1, a little per frame.
// SetBulletTime only flips the flag, the walk multiplier and the icons; the change of speed
// happens here, and only while allowBulletTime is on.
void FPSPlayer::BulletTime(float dt) {
  if (input_ && input_->bulletTimePress) SetBulletTime(!bulletTimeActive);
  float ts = Time::timeScale();
  // Pitch follows the time scale, so the player's sounds deepen as time slows.
  for (auto* s : {voice_.get(), gaspSource_.get(), markerSource_.get()})
    if (s) s->pitch = ts;
  // A scale of 0 means pause or menu, and easing from it would start time again. During a restart
  // RestartMap has set the scale to 1 and it must stay there.
  if (ts <= 0 || restarting) return;
  // The physics step shrinks with time to keep motion smooth: a step of 0.02 at half speed becomes
  // 0.01.
  Time::SetFixedDeltaTime(initialFixedTime * ts);
  if (bulletTimeActive) {
    // The two flags re-arm each other, so the enter and exit sounds play once per switch and not
    // on each frame.
    if (!bulletFxPlayed_) {
      if (voice_ && enterBulletTimeFx) voice_->PlayOneShot(enterBulletTimeFx);
      bulletFxPlayed_ = true;
      exitFxPlayed_ = false;
    }
    // At most 3 * dt per frame: from 1.0 with dt at 0.02 the scale drops to 0.94, unless the
    // target is nearer.
    ts = engine::MoveTowards(ts, bulletTimeSpeed, 3 * dt);
  } else {
    if (!exitFxPlayed_) {
      if (voice_ && exitBulletTimeFx) voice_->PlayOneShot(exitBulletTimeFx);
      exitFxPlayed_ = true;
      bulletFxPlayed_ = false;
    }
    if (walker_) walker_->moveSpeedMult = 1;
    // Within 0.05 of normal speed it snaps to exactly 1: 0.96 becomes 1, while 0.9 keeps easing.
    ts = std::fabs(ts - 1) > 0.05f ? engine::MoveTowards(ts, 1, 3 * dt) : 1.0f;
  }
  Time::SetTimeScale(ts);
}

void FPSPlayer::Regenerate(float now, float dt) {
  if (!regenerateHealth || invulnerable) return;
  // Healing waits until healthRegenDelay has passed since the last hit; starving and thirst damage
  // restart that wait too. The amount is cut to what is left below maxRegenHealth, so health above
  // that limit is neither raised nor lowered here.
  if (hitPoints < maxRegenHealth && now > timeLastDamaged + healthRegenDelay) {
    HealPlayer(std::min(healthRegenRate * dt, maxRegenHealth - hitPoints), false);
    RefreshLifeBar();
  }
  // ApplyDamage sets lowlife at 25 or less and it clears only above 75, so it does not flicker
  // around one limit.
  if (lowlife && hitPoints > 75) lowlife = false;
}

void FPSPlayer::Hunger(float now) {
  if (!usePlayerHunger) {
    SetActiveIf(hungerDisplay_, false);
    return;
  }
  if (!hungerDisplay_ && hungerGuiObj) {  // switched on after the first frame
    hungerDisplay_ = game().Instantiate(*hungerGuiObj);
    hungerText_ = hungerDisplay_->GetComponent<HungerText>();
  }
  SetActiveIf(hungerDisplay_, true);
  // UpdateHunger restarts lastHungerTime_, so this adds one point per interval, and a change of
  // hunger from elsewhere also delays the next point.
  if (now > lastHungerTime_ + hungerInterval) UpdateHunger(1);
  // Damage starts only at full hunger and then repeats once per starveInterval while the player
  // lives.
  if (hungerPoints >= maxHungerPoints && now > lastStarveTime_ + starveInterval && hitPoints > 0) {
    // HealPlayer adds the amount with its sign, so a negative starveDmgAmt takes health away. It
    // does not check for death itself, which is why the next step does.
    HealPlayer(starveDmgAmt, true);
    if (hitPoints < 1) Die();
    // Counts as a hit for Regenerate, holding health regeneration back.
    timeLastDamaged = now;
    lastStarveTime_ = now;
  }
}

// Works like Hunger with its own clocks: a point per thirstInterval, then damage per
// thirstDmgInterval once thirst is full. Switching the need off hides the display but keeps the
// points.
void FPSPlayer::Thirst(float now) {
  if (!usePlayerThirst) {
    SetActiveIf(thirstDisplay_, false);
    return;
  }
  if (!thirstDisplay_ && thirstGuiObj) {
    thirstDisplay_ = game().Instantiate(*thirstGuiObj);
    thirstText_ = thirstDisplay_->GetComponent<ThirstText>();
  }
  SetActiveIf(thirstDisplay_, true);
  if (now > lastThirstTime_ + thirstInterval) UpdateThirst(1);
  if (thirstPoints >= maxThirstPoints && now > lastThirstDmgTime_ + thirstDmgInterval && hitPoints > 0) {
    HealPlayer(thirstDmgAmt, true);
    if (hitPoints < 1) Die();
    timeLastDamaged = now;
    lastThirstDmgTime_ = now;
  }
}

void FPSPlayer::Aiming(float now) {
  if (!input_) return;
  if (input_->zoomPress) {
    zoomPressTime_ = now;
    // The state before the press is remembered because holding the button sets zoomed to true, and
    // a tap has to flip the earlier state.
    zoomBeforePress_ = zoomed;
  }
  // With zoomDelay at 0.4, a press at 10.0 released at 10.2 flips the sights; released at 10.5 it
  // lowers them.
  if (input_->zoomHold) {
    zoomed = true;
  } else if (zoomHeld_) {
    // A tap inside the window toggles the sights; a longer hold aimed only while held.
    zoomed = now - zoomPressTime_ < zoomDelay ? !zoomBeforePress_ : false;
  }
  zoomHeld_ = input_->zoomHold;
  // Running and death override the button, so this comes after the tap and hold logic.
  if ((walker_ && walker_->canRun) || dead) zoomed = false;
}

void FPSPlayer::Crosshair(float now) {
  const bool reloading = ironsights_ && ironsights_->reloading;
  // With no weapon in hand the fallback false makes this true, so the crosshair hides while
  // aiming.
  const bool hideWhenAimed =
      !WeaponField(CurrentWeapon(), &WeaponBehavior::zoom, &ZoomSettings::showZoomedCrosshair, false);
  SetActiveIf(aimingReticle, !(reloading || (zoomed && hideWhenAimed) || dead));
  // A negative hitTime means no hit has been recorded, so the marker stays hidden.
  const bool marker = now - hitTime < kHitMarkerTime && hitTime >= 0;
  SetActiveIf(hitmarkerReticle, marker);
  // The marker shows for several frames but sounds once; UpdateHitTime re-arms it for the next
  // hit.
  if (marker && !markerPlayed_) {
    markerPlayed_ = true;
    if (markerSource_ && hitMarker) markerSource_->PlayOneShot(hitMarker);
  }
}

// Casts one ray from the camera and lets its hit decide three things: whether a backstab is
// possible, whether the pickup reticle shows, and what a tap does. A tap on a friendly character
// commands it, on a usable object uses it, and on nothing within reach sends the followers to the
// ground point aimed at.
void FPSPlayer::UseAction(float now) {
  canBackstab = false;
  if (!input_) return;
  Transform* cam = CameraTransform();
  engine::Collider* under = nullptr;
  const bool sprintingForward = walker_ && walker_->canRun && input_->moveY > 0;
  const bool justSprinted = walker_ && now - walker_->sprintStopTime < kUseTapWindow;
  Vector3 origin(0, 0, 0), dir(0, 0, 1);
  // While running forward, and for 0.4 seconds after a sprint, no ray is cast. `under` then stays
  // null and a tap has no target, not even the ground.
  const bool cast = cam && !sprintingForward && !justSprinted;
  if (cast) {
    origin = cam->position();
    dir = cam->forward();
    // In third person the camera sits behind the player, so the ray starts further forward by the
    // camera's distance plus 0.5; otherwise reach would be spent on the gap between them.
    if (cameraControl_ && cameraControl_->thirdPersonActive)
      origin += dir * (cameraControl_->zoomDistance + cameraControl_->currentDistance + 0.5f);
    const float reach = reachDistance + (walker_ ? walker_->playerHeightMod : 0.0f);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(origin, dir, hit, reach, rayMask, engine::QueryTriggerInteraction::Ignore))
      under = hit.collider;
  }
  if (input_->usePress) {
    usePressTime_ = now;
    // The target is remembered at the press, since a tap counts only if the release still points
    // at it.
    usePressCollider_ = under;
  }
  const bool tap = input_->usePressUp && now - usePressTime_ < kUseTapWindow;
  AI* character = under ? EnemyOf(*under) : nullptr;
  // Only a collider on the enemy part layer can offer a backstab; hitting another collider of the
  // same character leaves it false.
  if (character && under->gameObject()->layer() == kEnemyPartLayer) canBackstab = CanBackstab(*character);
  const bool friendly = character && character->factionNum == 1 && character->followOnUse && character->enabled();
  const bool usable = under && under->CompareTag("Usable");
  SetActiveIf(pickupReticle, usable || friendly);
  // A ray that was cast and hit nothing is told apart from one that was not cast; only the first
  // sends followers.
  if (cast && !under) {
    if (tap) SendFollowersToGround(origin, dir, now);
    return;
  }
  if (!tap || usePressCollider_.get() != under) return;
  if (friendly) {
    character->CommandNPC();
    // Uses up the press: -10 lies far outside the tap window, and the collider is cleared with it.
    usePressTime_ = -10;
    usePressCollider_ = nullptr;
    return;
  }
  if (!usable) return;
  GameObject* target = under->gameObject();
  // The player's own object goes along as the user; this is the argument that
  // DrinkPickup::PickUpItem receives. A target may answer either message, and the second carries
  // no argument.
  target->SendMessageUpwards("PickUpItem", engine::Value(gameObject()));
  target->SendMessageUpwards("ActivateObject");
  if (walker_) walker_->cancelSprint = true;
  usePressTime_ = -10;
  usePressCollider_ = nullptr;
}

// A body part may name its owner through LocationDamage, which is tried first; without that link
// the AI is searched for from the collider's object upwards.
AI* FPSPlayer::EnemyOf(const engine::Collider& c) {
  const GameObject* go = c.gameObject();
  if (const auto* part = go->GetComponent<LocationDamage>())
    if (AI* owner = part->AIComponent.get()) return owner;
  return go->GetComponentInParent<AI>();
}

// The enemy must be active, have the player behind it and be alive. One without a CharacterDamage
// component has no health to test and is accepted.
bool FPSPlayer::CanBackstab(const AI& enemy) {
  if (!enemy.isActiveAndEnabled() || !enemy.playerIsBehind) return false;
  const CharacterDamage* vitals = enemy.CharacterDamageComponent.get();
  if (!vitals) vitals = enemy.GetComponent<CharacterDamage>();
  return !vitals || vitals->hitPoints > 0;
}

void FPSPlayer::SendFollowersToGround(const Vector3& origin, const Vector3& dir, float now) {
  if (now - lastGroundRayTime_ < kGroundRayInterval) return;
  // Set before the ray is cast, so a tap that finds no ground still starts the half-second wait.
  lastGroundRayTime_ = now;
  // The registry may have been absent at Start, so it is looked up again when needed.
  if (!NPCRegistryComponent) NPCRegistryComponent = NPCRegistry::InScene(game());
  if (!NPCRegistryComponent) return;
  engine::RaycastHit ground;
  if (engine::Physics::Raycast(origin, dir, ground, kGroundRayLength, kGroundRayMask,
                               engine::QueryTriggerInteraction::Ignore))
    NPCRegistryComponent->MoveFolowingNpcs(ground.point);
}

// ---------------------------------------------------------------- damage and healing

void FPSPlayer::ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) {
  // Hits on a dead player are dropped before any sound, camera kick or second Die message. A
  // negative remainder becomes 0 unless showHpUnderZero is set.
  if (hitPoints < 1) {
    if (!showHpUnderZero) hitPoints = 0;
    return;
  }
  if (!std::isfinite(damage)) return;  // a broken hit must not poison the vitals
  const float now = Time::time();
  // TryBlock takes damage by reference, so a successful block lowers the value used by the steps
  // below. A hit of 40 against a defense of 0.75 becomes 10 and costs 5 health.
  const bool blocking = TryBlock(damage, attacker, isMeleeAttack, now);
  timeLastDamaged = now;
  // An invulnerable player loses no health but still gets the sound, camera kick and flash, and
  // the hit still sets timeLastDamaged.
  if (!invulnerable) {
    hitPoints -= damage * 0.5f;  // the player takes half the nominal damage
    RefreshLifeBar();
  }
  RefreshHealthDisplay();
  if (!blocking && hitPoints > 0 && hitPoints <= 25) lowlife = true;
  PainSound(damage, now, blocking);
  KickCamera(damage, blocking);
  if (!blocking) ShowPainFlash();
  const WeaponBehavior* w = CurrentWeapon();
  if (WeaponField(w, &WeaponBehavior::block, &BlockSettings::zoomIsBlock, false)) {
    if (WeaponField(w, &WeaponBehavior::block, &BlockSettings::hitCancelsBlock, false))
      zoomed = false;
    else
      blockState = false;
  }
  if (hitPoints < 1) gameObject()->SendMessage("Die");
}

// Blocks only when the held weapon blocks by aiming, the player is aiming, the weapon is not
// mid-attack and the attacker is in front. Each failed test returns before damage is changed, so
// false means the full hit stands.
bool FPSPlayer::TryBlock(float& damage, Transform* attacker, bool isMeleeAttack, float now) {
  if (!attacker) return false;
  const WeaponBehavior* w = CurrentWeapon();
  const float defense = WeaponField(w, &WeaponBehavior::block, &BlockSettings::blockDefenseAmt, 0);
  if (!WeaponField(w, &WeaponBehavior::block, &BlockSettings::zoomIsBlock, false) || defense <= 0 || !zoomed)
    return false;
  // A weapon limited to melee lets ranged hits through in full.
  if (WeaponField(w, &WeaponBehavior::block, &BlockSettings::onlyBlockMelee, false) && !isMeleeAttack) return false;
  const float fireRate = WeaponField(w, &WeaponBehavior::firing, &FiringSettings::fireRate, 0);
  const float shootStart = WeaponField(w, &WeaponBehavior::shootStartTime, -1);
  // A negative start time means no attack to wait for. Otherwise blocking is impossible until
  // fireRate seconds after the start: begun at 5.0 with a rate of 0.5, the guard works again from
  // 5.5.
  if (shootStart >= 0 && now < shootStart + fireRate) return false;
  const Vector3 toAttacker = engine::Normalized(attacker->position() - transform()->position());
  // The dot product is the cosine of the angle to the attacker, so a larger blockCoverage means a
  // narrower guard: 0.45 covers about 63 degrees to either side of forward.
  if (engine::Dot(toAttacker, transform()->forward()) <=
      WeaponField(w, &WeaponBehavior::block, &BlockSettings::blockCoverage, 0.45f))
    return false;
  if (voice_)
    if (auto clip = WeaponField(w, &WeaponBehavior::block, &BlockSettings::blockSound, nullptr))
      voice_->PlayOneShot(clip);
  if (blockParticles)
    if (Transform* cam = CameraTransform()) {
      // In front of the camera by blockParticlesPos, plus the camera's distance as in UseAction,
      // so the effect appears near the player in third person too.
      const float extra = cameraControl_ ? cameraControl_->zoomDistance + cameraControl_->currentDistance : 0.0f;
      blockParticles->transform()->SetPosition(cam->position() + cam->forward() * (blockParticlesPos + extra));
      blockParticles->SetActive(true);
    }
  damage *= 1 - defense;
  blockState = true;
  return true;
}

void FPSPlayer::PainSound(float damage, float now, bool blocking) {
  // Hits in quick succession make one sound; the gap is random, from 0.5 to 0.75 seconds, and
  // starts even when a blocked hit stayed silent.
  if (now <= gotHitTimer) return;
  // Holding the breath takes precedence over blocking and over the strength of the hit. The strong
  // sound needs damage above 30, counted before it is halved, or health below 40 after the hit.
  if (walker_ && walker_->holdingBreath)
    PlayVoice(painDrown);
  else if (!blocking && painBig && painLittle)
    PlayVoice(damage > 30 || hitPoints < 40 ? painBig : painLittle);
  gotHitTimer = now + engine::Random::Range(0.5f, 0.75f);
}

// Turns the camera part of the way towards a random offset; harder hits go further. In third
// person the view is left alone and painKickFraction keeps its last value.
void FPSPlayer::KickCamera(float damage, bool blocking) {
  if (cameraControl_ && cameraControl_->thirdPersonActive) return;
  Transform* cam = CameraTransform();
  if (!cam) return;
  // Pushes small offsets out to 50 so a kick is noticeable: 30 becomes 50, -7 becomes -50, while 0
  // and 80 stay as they are.
  auto spread = [](int v) { return v >= 1 && v <= 49 ? 50 : (v >= -50 && v <= -1 ? -50 : v); };
  const int a = spread(engine::Random::Range(-100, 101));
  const int b = spread(engine::Random::Range(-100, 101));
  float k = 0.025f;
  if (!blocking) {
    // Damage 8 with painScreenKickAmt 16 gives 8 / 160 = 0.05; aiming with a weapon that does not
    // block by aiming cuts that to about 0.017. A blocked hit keeps the small fixed 0.025.
    k = damage / (painScreenKickAmt * 10);
    if (zoomed && !WeaponField(CurrentWeapon(), &WeaponBehavior::block, &BlockSettings::zoomIsBlock, false)) k /= 3;
  }
  // The limit holds the turn to at most 15 percent of the way, however large the damage.
  k = engine::Clamp(k, 0.0f, 0.15f);
  painKickFraction = k;
  const Vector3 e = cam->localEulerAngles();
  const engine::Quaternion target = engine::Euler(e.x - static_cast<float>(a), e.y - static_cast<float>(b), e.z);
  cam->SetLocalRotation(engine::Slerp(cam->localRotation(), target, k));
}

void FPSPlayer::ShowPainFlash() {
  engine::Image* img = ImageOf(painFadeObj);
  if (!img) return;
  // A flash still running must end first, or its completion would hide the object in the middle of
  // the new one.
  engine::Tween::KillAll(img);
  painFadeObj->SetActive(true);
  img->color = PainColor;
  GameObject* obj = painFadeObj.get();
  engine::Tween::To(
      img, [img] { return img->color.w; }, [img](float a) { img->color.w = a; }, 0.0f, kPainFlashTime)
      .SetUpdate(true)
      .OnComplete([obj] { obj->SetActive(false); });
}

// Also the way starving and thirst take health, through negative amounts. It caps at
// maximumHitPoints but has no lower limit, and leaves calling Die to its callers. A dead player
// cannot be healed, and the bool does not change the result.
void FPSPlayer::HealPlayer(float healAmt, bool /*isHungryThirsty*/) {
  if (hitPoints < 1 || !std::isfinite(healAmt)) return;
  if (hitPoints + healAmt > maximumHitPoints)
    hitPoints = maximumHitPoints;
  else
    hitPoints += healAmt;
  RefreshHealthDisplay();
  RefreshLifeBar();
}

// Positive amounts make the player hungrier and negative ones feed him. The sum is clamped, so
// feeding 30 at 20 points gives 0.
void FPSPlayer::UpdateHunger(float hungerAmt) {
  if (hitPoints < 1) return;
  hungerPoints = engine::Clamp(hungerPoints + hungerAmt, 0.0f, maxHungerPoints);
  if (hungerText_) {
    // Halves round to the even number, so 2.5 shows as 2 and 3.5 as 4; the points themselves keep
    // their fraction.
    hungerText_->hungerGui = engine::RoundHalfEven(hungerPoints);
    hungerText_->SetColor(NeedColor(hungerPoints, hungerText_->textColor));
  }
  // Restarts the wait for the next point whatever the amount, so eating also buys a full interval.
  lastHungerTime_ = Time::time();
}

// Same rules as UpdateHunger. DrinkPickup calls it with a negative amount.
void FPSPlayer::UpdateThirst(float thirstAmt) {
  if (hitPoints < 1) return;
  thirstPoints = engine::Clamp(thirstPoints + thirstAmt, 0.0f, maxThirstPoints);
  if (thirstText_) {
    thirstText_->thirstGui = engine::RoundHalfEven(thirstPoints);
    thirstText_->SetColor(NeedColor(thirstPoints, thirstText_->textColor));
  }
  lastThirstTime_ = Time::time();
}

void FPSPlayer::RefreshHealthDisplay() {
  if (!healthText_) return;
  healthText_->healthGui = engine::RoundHalfEven(hitPoints);
  healthText_->SetColor(HealthColor(hitPoints, healthText_->textColor));
}

// The first child of the bar must carry the Image. The bar measures against a fixed 100 points, so
// 45 health fills 0.45 of it.
void FPSPlayer::RefreshLifeBar() {
  if (!lifeplayerbar) return;
  if (Transform* fill = lifeplayerbar->transform()->GetChild(0))
    if (auto* img = fill->gameObject()->GetComponent<engine::Image>()) img->SetFillAmount(hitPoints / 100.0f);
}

// ---------------------------------------------------------------- death, bullet time, restart

void FPSPlayer::Die() {
  // Death can be reached from ApplyDamage, Hunger and Thirst; the flag lets the sequence run only
  // once.
  if (dead) return;
  dead = true;
  // Clears the flag and the walk multiplier; BulletTime then eases time back to normal over the
  // next frames.
  SetBulletTime(false);
  PlayVoice(walker_ && walker_->drowning ? dieDrown : die);
  // Locks the input, while dead itself keeps the sights down and the crosshair hidden.
  if (input_) input_->inputLock = true;
  if (walker_) {
    walker_->StopSprint();
    walker_->cancelSprint = true;
  }
  Fade(0, 1, 2.5f);
  StartRoutine("ShowLoseAfterDeath", ShowLoseAfterDeath());
}

engine::Routine FPSPlayer::ShowLoseAfterDeath() {
  // Shorter than the 2.5 second fade begun in Die, so the lose screen is switched on before the
  // fade is due to end.
  co_await engine::Wait(2);
  SetActiveIf(lose, true);
}

engine::Routine FPSPlayer::ActivateBulletTime(float duration) {
  // A second call during slow motion is ignored and does not extend it.
  if (bulletTimeActive) co_return;
  SetBulletTime(true);
  // The end is measured on the game clock and tested about ten times a second, so the stop may
  // come slightly after duration.
  const float start = Time::time();
  while (Time::time() <= start + duration) co_await engine::Wait(0.1);
  SetBulletTime(false);
}

void FPSPlayer::Destroysound() {
  if (!gaspSource_ || !gasp) return;
  // With slow motion allowed, BulletTime sets this source's pitch on each frame, so the random
  // variation is used only without it.
  if (!allowBulletTime) gaspSource_->pitch = engine::Random::Range(0.8f, 1.0f);
  gaspSource_->clip = gasp;
  gaspSource_->Play();
}

// Starts the hit marker; Crosshair shows it for kHitMarkerTime and plays its sound once.
void FPSPlayer::UpdateHitTime() {
  hitTime = Time::time();
  markerPlayed_ = false;
}

void FPSPlayer::RestartMap() {
  if (restarting) return;
  // Set before the time scale changes, because it is what stops BulletTime from easing the scale
  // away from 1 during the fade.
  restarting = true;
  // Menu and pause are cleared along with the time scale, so their flags agree with time running
  // again.
  menuDisplayed = false;
  paused = false;
  Time::SetTimeScale(1);
  Fade(0, 1, 2.5f);
  if (input_) input_->inputLock = true;
  if (walker_) walker_->StopSprint();
  StartRoutine("ReloadAfterFade", ReloadAfterFade());
}

engine::Routine FPSPlayer::ReloadAfterFade() {
  // Real time, equal to the length of the fade in RestartMap, so the scene reloads once the screen
  // is black.
  co_await engine::WaitRealtime(2.5);
  game().LoadScene(game().activeScene().name());
}

// ---------------------------------------------------------------- helpers

void FPSPlayer::Fade(float fromAlpha, float toAlpha, float duration) {
  engine::Image* img = ImageOf(levelLoadFadeObj);
  if (!img) return;
  // Only one fade may drive the alpha; a leftover one would pull against the new one or hide the
  // object at its end.
  engine::Tween::KillAll(img);
  levelLoadFadeObj->SetActive(true);
  // Starts from the given alpha rather than the current one, so a fade that interrupts another may
  // jump.
  img->color = Color(0, 0, 0, fromAlpha);
  GameObject* obj = levelLoadFadeObj.get();
  engine::Tween::To(
      img, [img] { return img->color.w; }, [img](float a) { img->color.w = a; }, toAlpha, duration)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(true)
      .OnComplete([obj, toAlpha] {
        // A fade to clear ends by switching the object off; a fade to black leaves it on, keeping
        // the screen covered.
        if (toAlpha <= 0) obj->SetActive(false);
      });
}

// Asks PlayerWeapons first, then falls back to the first object in weaponOrder that is active and
// has a WeaponBehavior. Null means empty hands, which WeaponField turns into its fallback.
const WeaponBehavior* FPSPlayer::CurrentWeapon() const {
  PlayerWeapons* pw = weapons_.get();
  if (!pw) return nullptr;
  if (const WeaponBehavior* w = pw->CurrentWeapon()) return w;
  for (const auto& r : pw->weaponOrder)
    if (r && r->activeInHierarchy())
      if (const auto* w = r->GetComponent<WeaponBehavior>()) return w;
  return nullptr;
}

// Replaces the source's clip, so pain and death lines share one voice and the newest takes over.
// Without a source or clip nothing happens.
void FPSPlayer::PlayVoice(const engine::AudioClipRef& clip) {
  if (!voice_ || !clip) return;
  voice_->clip = clip;
  voice_->Play();
}

// Prefers the camera control's transform, since its distances are used alongside it; the scene's
// main camera is the stand-by, and null is possible.
Transform* FPSPlayer::CameraTransform() const {
  if (cameraControl_) return cameraControl_->transform();
  GameObject* cam = game().mainCamera();
  return cam ? cam->transform() : nullptr;
}

// Ties text names to members: Field for settings and scene references, State for values that
// change in play, Method for calls by name. Renaming a member in C++ leaves its text name
// unchanged.
TOVAK_REGISTER(FPSPlayer, engine::Component) {
  t.Field("hitPoints", &FPSPlayer::hitPoints);
  t.Field("maximumHitPoints", &FPSPlayer::maximumHitPoints);
  t.Field("invulnerable", &FPSPlayer::invulnerable);
  t.Field("showHpUnderZero", &FPSPlayer::showHpUnderZero);
  t.Field("regenerateHealth", &FPSPlayer::regenerateHealth);
  t.Field("maxRegenHealth", &FPSPlayer::maxRegenHealth);
  t.Field("healthRegenDelay", &FPSPlayer::healthRegenDelay);
  t.Field("healthRegenRate", &FPSPlayer::healthRegenRate);
  t.Field("usePlayerHunger", &FPSPlayer::usePlayerHunger);
  t.Field("usePlayerThirst", &FPSPlayer::usePlayerThirst);
  t.Field("maxHungerPoints", &FPSPlayer::maxHungerPoints);
  t.Field("maxThirstPoints", &FPSPlayer::maxThirstPoints);
  t.Field("hungerInterval", &FPSPlayer::hungerInterval);
  t.Field("thirstInterval", &FPSPlayer::thirstInterval);
  t.Field("starveInterval", &FPSPlayer::starveInterval);
  t.Field("thirstDmgInterval", &FPSPlayer::thirstDmgInterval);
  t.Field("starveDmgAmt", &FPSPlayer::starveDmgAmt);
  t.Field("thirstDmgAmt", &FPSPlayer::thirstDmgAmt);
  t.Field("hungerPoints", &FPSPlayer::hungerPoints);
  t.Field("thirstPoints", &FPSPlayer::thirstPoints);
  t.Field("allowBulletTime", &FPSPlayer::allowBulletTime);
  t.Field("bulletTimeSpeed", &FPSPlayer::bulletTimeSpeed);
  t.Field("sloMoMoveSpeed", &FPSPlayer::sloMoMoveSpeed);
  t.Field("painScreenKickAmt", &FPSPlayer::painScreenKickAmt);
  t.Field("PainColor", &FPSPlayer::PainColor);
  t.Field("reachDistance", &FPSPlayer::reachDistance);
  t.Field("zoomDelay", &FPSPlayer::zoomDelay);
  t.Field("removeTemplateRoot", &FPSPlayer::removeTemplateRoot);
  t.Field("showHelpText", &FPSPlayer::showHelpText);
  t.Field("canBackstab", &FPSPlayer::canBackstab);
  t.Field("showAmmo", &FPSPlayer::showAmmo);
  t.Field("rayMask", &FPSPlayer::rayMask);
  t.Field("lifeplayerbar", &FPSPlayer::lifeplayerbar);
  t.Field("pausemenu", &FPSPlayer::pausemenu);
  t.Field("lose", &FPSPlayer::lose);
  t.Field("GoldText", &FPSPlayer::GoldText);
  t.Field("ammoGuiObj", &FPSPlayer::ammoGuiObj);
  t.Field("minigun", &FPSPlayer::minigun);
  t.Field("rpg", &FPSPlayer::rpg);
  t.Field("Score", &FPSPlayer::Score);
  t.Field("ScoreMorvek", &FPSPlayer::ScoreMorvek);
  t.Field("morveks", &FPSPlayer::morveks);
  t.Field("Morvek0", &FPSPlayer::Morvek0);
  t.Field("Morvek1", &FPSPlayer::Morvek1);
  t.Field("Morvek2", &FPSPlayer::Morvek2);
  t.Field("Morvek3", &FPSPlayer::Morvek3);
  t.Field("Morvek4", &FPSPlayer::Morvek4);
  t.Field("bulletON", &FPSPlayer::bulletON);
  t.Field("bulletOFF", &FPSPlayer::bulletOFF);
  t.Field("blockParticles", &FPSPlayer::blockParticles);
  t.Field("blockParticlesPos", &FPSPlayer::blockParticlesPos);
  t.Field("levelLoadFadeObj", &FPSPlayer::levelLoadFadeObj);
  t.Field("painFadeObj", &FPSPlayer::painFadeObj);
  t.Field("healthGuiObj", &FPSPlayer::healthGuiObj);
  t.Field("hungerGuiObj", &FPSPlayer::hungerGuiObj);
  t.Field("thirstGuiObj", &FPSPlayer::thirstGuiObj);
  t.Field("helpGuiObj", &FPSPlayer::helpGuiObj);
  t.Field("aimingReticle", &FPSPlayer::aimingReticle);
  t.Field("hitmarkerReticle", &FPSPlayer::hitmarkerReticle);
  t.Field("pickupReticle", &FPSPlayer::pickupReticle);
  t.Field("painLittle", &FPSPlayer::painLittle);
  t.Field("painBig", &FPSPlayer::painBig);
  t.Field("painDrown", &FPSPlayer::painDrown);
  t.Field("gasp", &FPSPlayer::gasp);
  t.Field("die", &FPSPlayer::die);
  t.Field("dieDrown", &FPSPlayer::dieDrown);
  t.Field("enterBulletTimeFx", &FPSPlayer::enterBulletTimeFx);
  t.Field("exitBulletTimeFx", &FPSPlayer::exitBulletTimeFx);
  t.Field("hitMarker", &FPSPlayer::hitMarker);
  // Runtime state: vitals and bullet time as they run.
  t.State("WeaponBehaviorComponent", &FPSPlayer::WeaponBehaviorComponent);  // set by the weapon holder
  t.State("NPCRegistryComponent", &FPSPlayer::NPCRegistryComponent);
  t.State("timeLastDamaged", &FPSPlayer::timeLastDamaged);
  t.State("dead", &FPSPlayer::dead);
  t.State("bulletTimeActive", &FPSPlayer::bulletTimeActive);
  t.State("initialFixedTime", &FPSPlayer::initialFixedTime);
  // Runtime state: damage feedback, zoom, pause and menu.
  t.State("gotHitTimer", &FPSPlayer::gotHitTimer);
  t.State("lowlife", &FPSPlayer::lowlife);
  t.State("blockState", &FPSPlayer::blockState);
  t.State("painKickFraction", &FPSPlayer::painKickFraction);
  t.State("zoomed", &FPSPlayer::zoomed);
  t.State("paused", &FPSPlayer::paused);
  t.State("pauseTime", &FPSPlayer::pauseTime);
  t.State("menuDisplayed", &FPSPlayer::menuDisplayed);
  t.State("menuTime", &FPSPlayer::menuTime);
  t.State("hitTime", &FPSPlayer::hitTime);
  t.State("restarting", &FPSPlayer::restarting);
  t.Method("ApplyDamage", &FPSPlayer::ApplyDamage);
  t.Method("HealPlayer", &FPSPlayer::HealPlayer);
  t.Method("UpdateHunger", &FPSPlayer::UpdateHunger);
  t.Method("UpdateThirst", &FPSPlayer::UpdateThirst);
  // ApplyDamage sends this name as a message, so the two texts must stay the same.
  t.Method("Die", &FPSPlayer::Die);
  t.Method("ActivateBulletTime", &FPSPlayer::ActivateBulletTime);
  t.Method("Destroysound", &FPSPlayer::Destroysound);
  t.Method("UpdateHitTime", &FPSPlayer::UpdateHitTime);
  t.Method("RestartMap", &FPSPlayer::RestartMap);
  t.Method("ToggleMenu", &FPSPlayer::ToggleMenu);
  t.Method("ApplyMode", &FPSPlayer::ApplyMode);
}

}  // namespace game
