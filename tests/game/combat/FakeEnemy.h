#pragma once
// Enemy doubles for the hit path: a behaviour, a root and a body part that record every hit
// they take, with its values.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/combat/EnemyTarget.h"
#include "game/combat/Hit.h"

namespace game::combat_test {

struct FakeAI : engine::Component, EnemyBehaviour {
  bool brian = false, morvek = false;
  engine::Component& behaviourComponent() override { return *this; }
  void MarkBrian() override { brian = true; }
};

// What both doubles keep of the hits they took. A hit's pointers are valid for the call only:
// tests compare them, and never follow them once the frame has moved on.
struct HitLog {
  std::vector<float> hits;  // amounts
  std::vector<Hit> taken;
  void Take(const Hit& h) {
    hits.push_back(h.amount);
    taken.push_back(h);
  }
};

// The root: takes direct hits while its behaviour (on the same object) is on and it is not the Morvek.
struct FakeEnemyRoot : engine::Component, EnemyTarget, HitLog {
  Role targetRole() const override { return Role::Root; }
  bool TakesDirectHits() const override {
    const FakeAI* ai = gameObject()->GetComponent<FakeAI>();
    return ai && ai->enabled() && !ai->morvek;
  }
  void TakeHit(const Hit& h) override { Take(h); }
};

// A body part: takes direct hits while its owner's behaviour is on.
struct FakeEnemyPart : engine::Component, EnemyTarget, HitLog {
  engine::Ref<engine::Component> AIComponent;
  bool brian = false;
  int brianHits = 0;
  Role targetRole() const override { return Role::BodyPart; }
  bool TakesDirectHits() const override { return AIComponent && AIComponent->enabled(); }
  bool brianPart() const override { return brian; }
  void TakeHit(const Hit& h) override { Take(h); }
  void HitBrian() override { ++brianHits; }
};

}  // namespace game::combat_test
