/*
 * Routes one hit to the components that take it. ApplyHit picks a route by the kind of hit, and
 * the route then decides by the target's layer, except that a blast treats every layer other than
 * enemy parts and the player's body as props. The routes call the receivers' damage methods
 * directly and count them in the HitResult, which the caller gets back by value.
 */
#include "game/combat/HitRouting.h"

#include "engine/core/GameObject.h"
#include "game/combat/EnemyTarget.h"
#include "game/combat/Layers.h"
#include "game/level/BreakableObject.h"
#include "game/level/ExplosiveObject.h"
#include "game/level/MineExplosion.h"
#include "game/player/FPSPlayer.h"
#include "game/weapons/AppleFall.h"

namespace game {

namespace {

struct EnemyParts {
  EnemyTarget* root = nullptr;
  EnemyTarget* part = nullptr;
};

EnemyParts EnemyPartsOf(const engine::GameObject& target) {
  EnemyParts p;
  for (const auto& c : target.components())
    if (auto* t = dynamic_cast<EnemyTarget*>(c.get())) {
      // The role chooses the slot and the first component of each role wins, so a second root or
      // part on the same object gets nothing.
      EnemyTarget*& slot = t->targetRole() == EnemyTarget::Role::Root ? p.root : p.part;
      if (!slot) slot = t;
    }
  return p;
}

// The apple, then the first prop entry; `byEnemy` marks a prop broken by an enemy's attack.
void DamageProps(engine::GameObject& target, const Hit& hit, bool byEnemy, HitResult& r) {
  if (auto* apple = target.GetComponent<AppleFall>()) {
    apple->ApplyDamage(hit.amount);
    ++r.props;
  }
  if (auto* b = target.GetComponent<BreakableObject>()) {
    b->ApplyDamage(hit.amount, byEnemy);
    ++r.props;
  } else if (auto* e = target.GetComponent<ExplosiveObject>()) {
    e->ApplyDamage(hit.amount);
    ++r.props;
  } else if (auto* m = target.GetComponent<MineExplosion>()) {
    m->ApplyDamage(hit.amount);
    ++r.props;
  }
}

void PlayerHit(engine::GameObject& target, const Hit& hit, HitResult& r) {
  switch (target.layer()) {
    case kPropLayer: DamageProps(target, hit, false, r); break;
    case kBreakableLayer:
      if (auto* b = target.GetComponent<BreakableObject>()) {
        b->ApplyDamage(hit.amount, false);
        ++r.props;
      }
      break;
    case kEnemyPartLayer: {
      const EnemyParts p = EnemyPartsOf(target);
      // Worked out before either test because a brian part shields the root as well: neither takes
      // the hit, and the caller finds the part in r.brianPart.
      const bool brian = p.part && p.part->brianPart();
      if (brian) r.brianPart = p.part;
      // The root and part tests are independent, so an object with both can count two characters
      // from a single hit.
      if (p.root && p.root->TakesDirectHits() && !brian) {
        p.root->TakeHit(hit);
        ++r.characters;
      }
      if (p.part && p.part->TakesDirectHits() && !brian) {
        p.part->TakeHit(hit);
        ++r.characters;
      }
      break;
    }
    default: break;  // other layers take effects only
  }
  // One credit for each receiver: an apple that is also breakable gives a total of 2 and so two
  // calls. A hit that nothing took gives none.
  if (hit.player)
    for (int i = 0; i < r.total(); ++i) hit.player->UpdateHitTime();
}

void BlastHit(engine::GameObject& target, const Hit& hit, HitResult& r) {
  if (target.layer() == kEnemyPartLayer) {
    // A body part takes located damage; an enemy without parts its whole damage.
    const EnemyParts p = EnemyPartsOf(target);
    // Unlike a player's hit, a blast asks neither TakesDirectHits nor brianPart, so TakeHit is
    // called whatever they would answer.
    if (EnemyTarget* t = p.part ? p.part : p.root) {
      t->TakeHit(hit);
      ++r.characters;
    }
    return;
  }
  if (target.layer() == kPlayerLayer) {
    if (auto* player = target.GetComponent<FPSPlayer>()) {
      player->ApplyDamage(hit.amount, hit.attacker, false);
      ++r.characters;
    }
    return;
  }
  // Chain reactions: every prop entry the object carries.
  if (auto* b = target.GetComponent<BreakableObject>()) b->ApplyDamage(hit.amount, false), ++r.props;
  if (auto* e = target.GetComponent<ExplosiveObject>()) e->ApplyDamage(hit.amount), ++r.props;
  if (auto* m = target.GetComponent<MineExplosion>()) m->ApplyDamage(hit.amount), ++r.props;
  if (auto* apple = target.GetComponent<AppleFall>()) apple->ApplyDamage(hit.amount), ++r.props;
}

void EnemyShotHit(engine::GameObject& target, const Hit& hit, HitResult& r) {
  switch (target.layer()) {
    case kPlayerLayer:
    case kPlayerViewLayer:
      if (auto* player = target.GetComponent<FPSPlayer>()) {
        player->ApplyDamage(hit.amount, hit.attacker, hit.melee);
        ++r.characters;
      }
      break;
    case kEnemyPartLayer:
      // Only the part is considered, so an enemy without one takes nothing from another enemy's
      // shot.
      if (EnemyTarget* part = EnemyPartsOf(target).part; part && !part->brianPart()) {
        part->TakeHit(hit);
        ++r.characters;
      }
      break;
    case kPropLayer: DamageProps(target, hit, true, r); break;
    default: break;
  }
}

}  // namespace

HitResult ApplyHit(engine::GameObject& target, const Hit& hit) {
  HitResult r;
  switch (hit.kind) {
    case HitKind::Blast: BlastHit(target, hit, r); break;
    case HitKind::EnemyShot: EnemyShotHit(target, hit, r); break;
    default: PlayerHit(target, hit, r); break;
  }
  return r;
}

}  // namespace game
