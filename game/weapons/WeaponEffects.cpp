/*
 * Shows what a hit leaves behind: a particle burst and sound chosen by the struck object's tag,
 * and a pooled decal fixed to its surface. ImpactEffects and BulletMarks are separate entry
 * points, and WeaponBehavior::HitObject calls them in that order. ImpactEffects first looks up the
 * current weapon, because the progress bar and the volume read it from the shared member. The
 * effect objects are reused, so a new hit moves the burst of the last one on the same kind of
 * surface. The last sound and mark kind are kept between calls and serve again when a surface has
 * no list of its own.
 */
#include "game/weapons/WeaponEffects.h"

#include <cmath>

#include "engine/runtime/Game.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/Layers.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/FadeOutDecals.h"
#include "game/combat/EnemyTarget.h"
#include "game/level/LevelProgressBar.h"
#include "game/weapons/PlayAudioAtPos.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/weapons/PlayerWeapons.h"
#include "game/weapons/VarnObjectPool.h"
#include "game/weapons/WeaponBehavior.h"

namespace game {

namespace {

using engine::Vector3;

constexpr Vector3 kUp{0, 1, 0};

// Every particle system of the effect's tree starts a new burst (an emitter plays on its
// own only the first time it is enabled). Walks the tree without building a list.
void RestartParticles(engine::GameObject& go) {
  for (const auto& c : go.components())
    if (auto* ps = dynamic_cast<engine::ParticleSystem*>(c.get())) {
      ps->Stop();
      ps->Play();
    }
  for (engine::Transform* child : go.transform()->children()) RestartParticles(*child->gameObject());
}

// The comparison is exact. A scale that is off by rounding counts as scaled and merely takes the
// reciprocal path, which gives almost 1 again.
bool IsUnit(const Vector3& s) { return s.x == 1 && s.y == 1 && s.z == 1; }

// A zero component (a flattened object) keeps 1 rather than turning the mark infinite.
Vector3 Reciprocal(const Vector3& s) {
  // An infinite or undefined component also becomes 1. A scale of (2, 0, 0.5) gives (0.5, 1, 2).
  auto inv = [](float v) { return v != 0 && std::isfinite(v) ? 1.0f / v : 1.0f; };
  return {inv(s.x), inv(s.y), inv(s.z)};
}

}  // namespace

// Finding the holder here saves the first hit a search; CurrentWeapon repeats the call in case
// there was none yet.
void WeaponEffects::Start() { FindHolder(); }

void WeaponEffects::FindHolder() {
  // A holder once found is kept. While none is found, each call searches again, first on this
  // object and then in the scene.
  if (PlayerWeaponsComponent) return;
  PlayerWeapons* holder = GetComponent<PlayerWeapons>();
  if (!holder) holder = game().FindObjectOfType<PlayerWeapons>();
  PlayerWeaponsComponent = holder;
}

// Null covers no holder, an index outside weaponOrder, an empty slot and an object without a
// WeaponBehavior, so callers need a single test.
WeaponBehavior* WeaponEffects::CurrentWeapon() {
  FindHolder();
  PlayerWeapons* holder = PlayerWeaponsComponent.get();
  if (!holder) return nullptr;
  const int i = holder->currentWeapon;
  if (i < 0 || i >= static_cast<int>(holder->weaponOrder.size())) return nullptr;
  engine::GameObject* go = holder->weaponOrder[i].get();
  return go ? go->GetComponent<WeaponBehavior>() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Impact effects

void WeaponEffects::ImpactEffects(engine::Collider* hitcol, Vector3 hitPoint, bool NpcAttack, bool meleeAttack,
                                  Vector3 rayNormal) {
  // This must come first: SurfaceFor may report damage to the progress bar and HitVolume asks for
  // the fire mode, and both read this member.
  WeaponBehaviorComponent = CurrentWeapon();
  const std::vector<engine::AudioClipRef>* sounds = nullptr;
  engine::GameObject* effect = SurfaceFor(hitcol, meleeAttack, sounds);
  // The sound is drawn after SurfaceFor, which may already have set hitSound itself and then
  // leaves the list null so that nothing is drawn over it.
  DrawSound(sounds);
  impactObj = effect;
  Restart(effect, hitPoint, rayNormal);
  hitVolumeAmt = HitVolume(NpcAttack);
  PlayAudioAtPos::PlayClipAt(hitSound, hitPoint, hitVolumeAmt, 1, 1, 3, 500);
}

// Returns the effect object and hands the sound list back through the reference. It is more than a
// lookup: kid and Slender hits feed the progress bar, and a Brian hit stops that enemy, so call it
// once per impact.
engine::GameObject* WeaponEffects::SurfaceFor(engine::Collider* hitcol, bool meleeAttack,
                                              const std::vector<engine::AudioClipRef>*& sounds) {
  auto pick = [meleeAttack](const std::vector<engine::AudioClipRef>& melee,
                            const std::vector<engine::AudioClipRef>& other) { return meleeAttack ? &melee : &other; };
  // The tag is held by reference, so the empty fallback has to outlive the expression; a static
  // does. A missing collider then matches no tag and ends at the default.
  static const std::string kNoTag;
  const std::string& tag = hitcol ? hitcol->gameObject()->tag() : kNoTag;
  if (tag == "Stone") {
    sounds = pick(stoneImpactSoundsMelee, stoneImpactSounds);
    return stoneImpact.get();
  }
  if (tag == "Flesh" || tag == "kid" || tag == "Slender") {
    ReportToProgressBar(tag);
    sounds = pick(fleshImpactSoundsMelee, fleshImpactSounds);
    return fleshImpact.get();
  }
  // Dirt has its own effect but shares the default sounds.
  if (tag == "Dirt") {
    sounds = pick(defaultImpactSoundsMelee, defaultImpactSounds);
    return dirtImpact.get();
  }
  if (tag == "Wood") {
    sounds = pick(woodImpactSoundsMelee, woodImpactSounds);
    return woodImpact.get();
  }
  if (tag == "Metal") {
    sounds = pick(metalImpactSoundsMelee, metalImpactSounds);
    return metalImpact.get();
  }
  // Glass and water have one sound list each, used for blows and shots alike.
  if (tag == "Glass") {
    sounds = &glassImpactSounds;
    return glassImpact.get();
  }
  if (tag == "Water") {
    sounds = &waterImpactSounds;
    return waterImpact.get();
  }
  if (tag == "Brian") {
    StopBrian(hitcol);
    // Always the first melee flesh sound; an empty list keeps the last sound.
    if (!fleshImpactSoundsMelee.empty() && fleshImpactSoundsMelee.front()) hitSound = fleshImpactSoundsMelee.front();
    sounds = nullptr;
    return dirtImpact.get();
  }
  // An unknown tag gets the default sounds with the metal effect.
  sounds = pick(defaultImpactSoundsMelee, defaultImpactSounds);
  return metalImpact.get();
}

void WeaponEffects::ReportToProgressBar(const std::string& tag) {
  // Plain flesh returns before the scene search below, so common hits do not pay for it.
  if (tag == "Flesh") return;
  LevelProgressBar* bar = game().FindObjectOfType<LevelProgressBar>();
  if (!bar) return;
  if (tag == "kid") {
    bar->AddValuekid(0.1);
    return;
  }
  // The Slender bar fills more slowly the further the player has come.
  const int unlocked = Get(keys::LevelUnlock);
  // With no level unlocked the Slender bar does not move at all.
  if (unlocked < 1) return;
  // Damage 50 adds 0.05 up to level 10, 0.005 from 11 to 20 and 0.0005 from 21 on.
  const double f = unlocked <= 10 ? 0.001 : unlocked <= 20 ? 0.0001 : 0.00001;
  WeaponBehavior* w = WeaponBehaviorComponent.get();
  // The weapon's firing damage is used, even when the hit was an off-hand blow. Without a weapon
  // the bar gets 0.
  const double d = w ? static_cast<double>(w->firing.damage) : 0.0;
  bar->AddValue(d * f);
}

void WeaponEffects::StopBrian(engine::Collider* hitcol) {
  if (!hitcol) return;
  engine::GameObject* part = hitcol->gameObject();
  // The behaviour sits on the parent of the struck part, the hit reaction on the part itself.
  // Either may be missing without holding up the other.
  if (engine::Transform* parent = part->transform()->parent())
    if (auto* ai = parent->gameObject()->GetComponent<EnemyBehaviour>()) {
      ai->behaviourComponent().SetEnabled(false);
      ai->MarkBrian();
    }
  // A part may carry several EnemyTarget components with different roles, so the list is walked
  // until the first body part role, and that one alone reacts.
  for (const auto& c : part->components())
    if (auto* t = dynamic_cast<EnemyTarget*>(c.get()); t && t->targetRole() == EnemyTarget::Role::BodyPart) {
      t->HitBrian();
      break;
    }
}

void WeaponEffects::DrawSound(const std::vector<engine::AudioClipRef>* sounds) {
  // A list without its first entry keeps the previous sound.
  if (!sounds || sounds->empty() || !sounds->front()) return;
  // The index relies on the integer Range leaving out its upper bound: three clips draw 0, 1 or 2.
  hitSound = (*sounds)[engine::Random::Range(0, static_cast<int>(sounds->size()))];
}

// The order of the tests decides. A semi-automatic gun with eight pellets gets 0.2, because
// pellets are tested before the fire mode, and an off-hand blow with the same gun gets 1. Without
// a weapon the result is 0.8.
float WeaponEffects::HitVolume(bool NpcAttack) {
  if (NpcAttack) return 1;
  WeaponBehavior* w = WeaponBehaviorComponent.get();
  if (w && w->meleeActive) return 1;
  if (w && w->firing.projectileCount > 1) return 0.2f;  // pellets: many hits per shot
  if (w && w->fireMode.semiAuto) return 1;
  return 0.8f;
}

void WeaponEffects::Restart(engine::GameObject* effect, Vector3 position, Vector3 normal) {
  if (!effect) return;
  // Switching the object off and on starts again whatever runs on enabling, even while the last
  // burst is still showing.
  effect->SetActive(false);
  effect->SetActive(true);
  engine::Transform* t = effect->transform();
  t->SetPosition(position);
  // A zero normal has no direction to turn towards, so a fixed rotation is used instead.
  const bool flat = normal.x == 0 && normal.y == 0 && normal.z == 0;
  t->SetRotation(flat ? engine::Euler(0, 1, 0) : engine::FromToRotation(kUp, normal));
  // Restarted after the move, so that the new burst begins at the new place.
  RestartParticles(*effect);
}

void WeaponEffects::ExplosionEffect(Vector3 position) {
  engine::GameObject* fx = explosion.get();
  if (!fx) return;
  fx->SetActive(false);
  fx->SetActive(true);
  // An explosion has no surface normal, so the object is moved but keeps its rotation.
  fx->transform()->SetPosition(position);
  RestartParticles(*fx);
}

// ---------------------------------------------------------------------------------------
// Bullet marks

const std::vector<int>* WeaponEffects::MarkListFor(const std::string& tag, bool meleeAttack) const {
  // Null means the tag brings no mark kind of its own. Glass uses one list for shots and blows,
  // and stone has a list for shots alone.
  if (tag == "Dirt") return meleeAttack ? &dirtMarksMeleeID : &dirtMarksID;
  if (tag == "Metal") return meleeAttack ? &metalMarksMeleeID : &metalMarksID;
  if (tag == "Wood") return meleeAttack ? &woodMarksMeleeID : &woodMarksID;
  if (tag == "Glass") return &glassMarksID;
  if (tag == "Stone" && !meleeAttack) return &stoneMarksID;
  return nullptr;
}

bool WeaponEffects::TakesNoMark(const engine::GameObject& target) {
  // The layer is enough to refuse a mark, whatever the tag says, so a metal-tagged part on the
  // enemy layer stays unmarked.
  if (target.layer() == kNoMarkLayer || target.layer() == kEnemyPartLayer) return true;
  static const char* const kNoMark[] = {"NoHitMark", "PickUp", "Flesh",       "Slender",      "kid",     "Water",
                                        "Exploder",  "Brian",  "Interactable", "Untagged"};
  for (const char* tag : kNoMark)
    if (target.CompareTag(tag)) return true;
  return false;
}

void WeaponEffects::BulletMarks(engine::Collider* hitcol, Vector3 hitPoint, Vector3 hitNormal, bool meleeAttack) {
  if (!hitcol) return;
  engine::GameObject* target = hitcol->gameObject();
  // A tag without a list keeps the last mark kind (a blow on stone leaves the last mark).
  if (const std::vector<int>* list = MarkListFor(target->tag(), meleeAttack); list && !list->empty())
    markObjID = (*list)[engine::Random::Range(0, static_cast<int>(list->size()))];
  // Tested after the draw, so a hit that leaves no mark may still change the kind that a later tag
  // without a list takes over.
  if (TakesNoMark(*target)) return;
  // Index 0 is the sound pool: before any mark kind was drawn there is no mark to leave.
  if (markObjID <= 0) return;
  VarnObjectPool* pool = VarnObjectPool::Instance();
  if (!pool) return;
  // The mark stands 0.025 out along the normal, so that the decal does not lie in the same plane
  // as the surface.
  engine::GameObject* mark = pool->SpawnPooledObj(markObjID, hitPoint + hitNormal * 0.025f, engine::IdentityQuaternion());
  if (!mark) return;
  PlaceMark(*mark, *target->transform(), hitPoint, hitNormal, meleeAttack);
}

void WeaponEffects::PlaceMark(engine::GameObject& mark, engine::Transform& surface, Vector3 point, Vector3 normal,
                              bool meleeAttack) {
  engine::Transform* mt = mark.transform();
  engine::Transform* decal = mt->GetChild(0);
  if (!decal) {  // not a mark object: give it back rather than leave it stuck in the wall
    engine::Log::Warning(engine::Str("WeaponEffects: pooled mark \"", mark.name(), "\" has no decal child"));
    mark.SetActive(false);
    return;
  }
  // The fade is set back first, since a pooled decal may come from an earlier mark that had
  // already faded.
  auto* fade = decal->GetComponent<FadeOutDecals>();
  if (fade) fade->InitializeDecal();
  mt->SetLocalScale(Vector3(1));
  // The decal is taken off while its holder is moved and rescaled, so none of those steps distorts
  // it. It is turned in world space to face along the normal and put back further down.
  decal->SetParent(nullptr);
  decal->SetRotation(engine::FromToRotation(kUp, normal));
  // The size is noted before the holder changes. A fading decal supplies it itself; any other uses
  // its present local scale.
  const Vector3 size = fade ? fade->decalScale() : decal->localScale();
  // Under the struck object, aligned with it, the mark object cancels that object's scale,
  // so the decal keeps its own size on a scaled wall or crate.
  mt->SetParent(&surface);
  mt->SetLocalScale(Vector3(1));
  mt->SetLocalRotation(engine::IdentityQuaternion());
  engine::Transform* parent = surface.parent();
  // The scale is left at 1 just when the surface and its parent both have unit scale. Otherwise
  // the full world scale is cancelled: (2, 1, 4) gives (0.5, 1, 0.25).
  if (!IsUnit(surface.localScale()) || !parent || !IsUnit(parent->localScale()))
    mt->SetLocalScale(Reciprocal(surface.lossyScale()));
  decal->SetParent(mt);
  // Attaching to a new parent can change the local scale, so the noted size is written again
  // afterwards.
  decal->SetLocalScale(size);
  if (!meleeAttack) {
    // One random value serves x and z, so a bullet hole varies in size but keeps its proportions:
    // size 1 becomes 0.75 to 1.25. A blow keeps its exact size.
    const float r = engine::Random::Range(-0.25f, 0.25f);
    decal->SetLocalScale(size + Vector3(r, 0, r));
    decal->RotateAround(point, normal, static_cast<float>(engine::Random::Range(-50, 50)));
  } else {
    // The turn goes around the normal through the hit point, so the decal stays flat on the
    // surface. Blows vary by up to 70 degrees, shots by up to 50.
    decal->RotateAround(point, normal, static_cast<float>(engine::Random::Range(-70, 70)));
  }
}

TOVAK_REGISTER(WeaponEffects, engine::Component) {
  t.Field("dirtImpact", &WeaponEffects::dirtImpact);
  t.Field("metalImpact", &WeaponEffects::metalImpact);
  t.Field("woodImpact", &WeaponEffects::woodImpact);
  t.Field("waterImpact", &WeaponEffects::waterImpact);
  t.Field("glassImpact", &WeaponEffects::glassImpact);
  t.Field("fleshImpact", &WeaponEffects::fleshImpact);
  t.Field("stoneImpact", &WeaponEffects::stoneImpact);
  t.Field("explosion", &WeaponEffects::explosion);
  t.Field("dirtMarksID", &WeaponEffects::dirtMarksID);
  t.Field("metalMarksID", &WeaponEffects::metalMarksID);
  t.Field("woodMarksID", &WeaponEffects::woodMarksID);
  t.Field("glassMarksID", &WeaponEffects::glassMarksID);
  t.Field("stoneMarksID", &WeaponEffects::stoneMarksID);
  t.Field("dirtMarksMeleeID", &WeaponEffects::dirtMarksMeleeID);
  t.Field("metalMarksMeleeID", &WeaponEffects::metalMarksMeleeID);
  t.Field("woodMarksMeleeID", &WeaponEffects::woodMarksMeleeID);
  t.Field("defaultImpactSounds", &WeaponEffects::defaultImpactSounds);
  t.Field("metalImpactSounds", &WeaponEffects::metalImpactSounds);
  t.Field("woodImpactSounds", &WeaponEffects::woodImpactSounds);
  t.Field("waterImpactSounds", &WeaponEffects::waterImpactSounds);
  t.Field("glassImpactSounds", &WeaponEffects::glassImpactSounds);
  t.Field("fleshImpactSounds", &WeaponEffects::fleshImpactSounds);
  t.Field("stoneImpactSounds", &WeaponEffects::stoneImpactSounds);
  t.Field("defaultImpactSoundsMelee", &WeaponEffects::defaultImpactSoundsMelee);
  t.Field("metalImpactSoundsMelee", &WeaponEffects::metalImpactSoundsMelee);
  t.Field("woodImpactSoundsMelee", &WeaponEffects::woodImpactSoundsMelee);
  t.Field("fleshImpactSoundsMelee", &WeaponEffects::fleshImpactSoundsMelee);
  t.Field("stoneImpactSoundsMelee", &WeaponEffects::stoneImpactSoundsMelee);
  // ImpactEffects writes this value anew on every call, so a value set from outside lasts until
  // the next impact.
  t.Field("hitVolumeAmt", &WeaponEffects::hitVolumeAmt);
  t.Field("FPSWalkerComponent", &WeaponEffects::FPSWalkerComponent);
  t.Field("weaponObj", &WeaponEffects::weaponObj);
  // Runtime state: the last impact and what the effects find for themselves.
  t.State("impactObj", &WeaponEffects::impactObj);
  t.State("markObjID", &WeaponEffects::markObjID);
  t.State("hitSound", &WeaponEffects::hitSound);
  t.State("PlayerWeaponsComponent", &WeaponEffects::PlayerWeaponsComponent);
  t.State("WeaponBehaviorComponent", &WeaponEffects::WeaponBehaviorComponent);
  t.Method("ImpactEffects", &WeaponEffects::ImpactEffects);
  t.Method("BulletMarks", &WeaponEffects::BulletMarks);
  t.Method("ExplosionEffect", &WeaponEffects::ExplosionEffect);
}

}  // namespace game
