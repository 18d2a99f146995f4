// Breakable props, barrels and mines: breaking, who pays and on which pop-up, blast
// damage with fall-off, chain reactions, and spent scene barrels staying spent.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Game.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/level/Blast.h"
#include "game/level/BreakableObject.h"
#include "game/level/DebrisPiece.h"
#include "game/level/DebrisPool.h"
#include "game/level/ExplosiveObject.h"
#include "game/level/FractureEffect.h"
#include "game/level/MineExplosion.h"
#include "game/progress/ProgressKeys.h"
#include "game/player/FPSPlayer.h"
#include "tests/game/combat/FakeEnemy.h"

namespace game::level_test {
namespace {

// Builds small scenes in a Game, advances them in frames of 1/60 s and checks hit points, gold and
// pop-up text. The fixture puts a stub player far from the origin, so a blast reaches it only in
// the test that moves it closer. Results that come at once are read straight after ApplyDamage;
// removal, blast damage and pooling are read after stepping. Gold and mode keys are set through
// free functions rather than the Game, so tests that check gold zero it first.
constexpr float kDt = 1.0f / 60.0f;

// The player's vitals without their frame, counting what the props ask of them.
struct PropPlayer : FPSPlayer {
  int destroySounds = 0, bulletTimes = 0;
  // Damage amounts in order of arrival. The override records them and leaves hitPoints alone, so
  // the stub can take any number of hits.
  std::vector<float> hits;
  // Empty overrides keep the base class's start and frame code out of these tests.
  void Start() override {}
  void Update() override {}
  void Destroysound() override { ++destroySounds; }
  // The co_return makes this a coroutine that ends at once. WhoPaysAndOnWhichPopup reads the count
  // without stepping, so the body has to run inside the ApplyDamage call that starts it.
  engine::Routine ActivateBulletTime(float) override {
    ++bulletTimes;
    co_return;
  }
  void ApplyDamage(float d, engine::Transform*, bool) override { hits.push_back(d); }
};
TOVAK_REGISTER(PropPlayer, FPSPlayer) {}
using BlastEnemy = combat_test::FakeEnemyPart;

class Props : public ::testing::Test {
 protected:
  engine::Game game;
  PropPlayer* player = nullptr;
  engine::Text* playerText = nullptr;
  engine::Text* enemyText = nullptr;

  Props() {
    engine::GameObject* p = game.CreateObject("Player");
    p->SetLayer(11);
    p->transform()->SetPosition({0, 0, -50});
    player = p->AddComponent<PropPlayer>();
    player->Score = Popup("PlayerPopup", playerText);
    player->ScoreMorvek = Popup("EnemyPopup", enemyText);
    // Gives the player its first frame before any prop exists.
    Step(1);
  }

  // Nests the Text two levels down, under popup and panel, and hands it back through the
  // reference. The root starts inactive, yet the pointer stays usable for reading what was
  // written.
  engine::GameObject* Popup(const char* name, engine::Text*& text) {
    engine::GameObject* popup = game.CreateObject(name);
    engine::GameObject* panel = game.CreateObject("Panel", popup->transform());
    text = game.CreateObject("Text", panel->transform())->AddComponent<engine::Text>();
    popup->SetActive(false);
    return popup;
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) game.Frame(kDt);
  }
  engine::GameObject* Solid(const char* name, engine::Vector3 at, int layer = 0) {
    engine::GameObject* go = game.CreateObject(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>();
    return go;
  }
  // Steps the whole scene, not just the new prop, so anything placed earlier also advances one
  // frame. Slow motion is off here; a test that wants it sets the chance afterwards.
  BreakableObject* Prop(engine::Vector3 at = {0, 0, 0}) {
    auto* b = Solid("Prop", at)->AddComponent<BreakableObject>();
    b->sloMoKillChance = 0;
    Step(1);  // its first frame sets the 50 hit points
    return b;
  }
  // Does not step, unlike Prop. With no damage delay the blast follows within the next frames
  // after the hit.
  ExplosiveObject* Barrel(engine::Vector3 at, const char* name = "Barrel") {
    engine::GameObject* go = Solid(name, at);
    go->AddComponent<engine::MeshRenderer>();
    auto* e = go->AddComponent<ExplosiveObject>();
    e->damageDelay = 0;
    return e;
  }
};

TEST_F(Props, APropBreaksOnTheSecondHitOfThirty) {
  BreakableObject* b = Prop();
  engine::GameObject* go = b->gameObject();
  b->ApplyDamage(30, false);
  EXPECT_FALSE(b->broken);
  EXPECT_FLOAT_EQ(b->hitPoints, 20);
  // 20 - 30 goes below zero, which breaks the prop within the call.
  b->ApplyDamage(30, false);
  EXPECT_TRUE(b->broken);
  EXPECT_EQ(player->destroySounds, 1);
  // Taken while the prop still exists; after the step the raw pointers must not be used, but the
  // Ref turns false.
  engine::Ref<engine::GameObject> ref(go);
  Step(1);
  EXPECT_FALSE(ref) << "the prop leaves the scene";
}

TEST_F(Props, WhoPaysAndOnWhichPopup) {
  struct Case {
    const char* what;
    int freeMode, survival, endLevel;
    bool robot, byEnemy;
    bool pays;
  };
  const Case cases[] = {
      {"numbered level, player", 0, 0, 0, false, false, true},
      {"numbered level, enemy attack", 0, 0, 0, false, true, true},
      {"survival", 0, 1, 0, false, false, false},
      {"free play", 1, 0, 0, false, false, false},
      {"after the end", 0, 0, 1, false, false, false},
      {"robot part", 0, 0, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row writes all three mode keys, so no mode carries over from the row before.
    Set(keys::FREEMODE, c.freeMode);
    Set(keys::SurvivalMode, c.survival);
    Set(keys::EndLevel, c.endLevel);
    Set(keys::GoldLevel, 0);
    playerText->text = enemyText->text = "";
    player->bulletTimes = 0;
    // destroySounds runs on across the rows, so the check is on the difference.
    const int sounds = player->destroySounds;
    BreakableObject* b = Prop();
    b->robot = c.robot;
    b->sloMoKillChance = 1;  // always, unless broken by an enemy
    // Exactly the prop's 50 hit points: reaching zero is enough to break it.
    b->ApplyDamage(50, c.byEnemy);
    EXPECT_EQ(player->destroySounds, sounds + 1) << "every break sounds";
    const int gold = Get(keys::GoldLevel);
    if (!c.pays) {
      EXPECT_EQ(gold, 0);
    } else {
      EXPECT_TRUE(gold == 50 || gold == 100 || gold == 150) << gold;
      engine::Text* shown = c.byEnemy ? enemyText : playerText;
      engine::Text* other = c.byEnemy ? playerText : enemyText;
      EXPECT_EQ(shown->text, "+" + std::to_string(gold));
      EXPECT_EQ(other->text, "");
    }
    EXPECT_EQ(player->bulletTimes, c.byEnemy ? 0 : 1);
    // Lets the broken prop leave before the next row puts one in the same place.
    Step(1);
  }
}

TEST_F(Props, AwardsAreFiftyHundredOrHundredFiftyEachSeen) {
  std::set<int> seen;
  // If the three awards are equally likely, 40 draws miss a given one with a chance of (2/3)^40,
  // about 1 in 10 million.
  for (int i = 0; i < 40; ++i) {
    Set(keys::GoldLevel, 0);
    Prop()->ApplyDamage(100, false);
    seen.insert(Get(keys::GoldLevel));
  }
  EXPECT_EQ(seen, (std::set<int>{50, 100, 150}));
}

// The expected damage is 200 × (1 − d/7): 3.5 gives 100, 0.7 gives 180, and at 7 nothing is left,
// so the edge counts as a miss rather than a hit of zero.
TEST_F(Props, BarrelBlastFallsOffWithDistance) {
  struct Case {
    float distance, damage;
  };
  for (Case c : {Case{3.5f, 100}, Case{7, 0}, Case{8, 0}, Case{0.7f, 180}}) {
    SCOPED_TRACE(c.distance);
    engine::GameObject* enemy = Solid("Enemy", {c.distance, 0, 20}, 13);
    auto* e = enemy->AddComponent<BlastEnemy>();
    ExplosiveObject* barrel = Barrel({0, 0, 20});
    const engine::Transform* barrelAt = barrel->transform();  // a spent barrel may be gone after the blast
    barrel->ApplyDamage(100);
    EXPECT_TRUE(barrel->detonated);
    Step(2);
    if (c.damage == 0) {
      EXPECT_TRUE(e->hits.empty());
    } else {
      // Exactly one hit per blast; the assert also guards the indexing below.
      ASSERT_EQ(e->hits.size(), 1u);
      EXPECT_NEAR(e->hits[0], c.damage, 0.01f);
      // The barrel reaches the body part as an explosion of its own, not as the player's.
      const Hit& h = e->taken[0];
      EXPECT_TRUE(h.isExplosion());
      EXPECT_FALSE(h.byPlayer());
      EXPECT_EQ(h.attacker, barrelAt);
      EXPECT_NEAR(h.direction.x, 1, 1e-4) << "away from the blast";
    }
    // Otherwise the next row's barrel, at the same spot, would hit this enemy too.
    game.Destroy(enemy);
    Step(1);
  }
}

TEST_F(Props, BlastReachesPropsThePlayerAndWallsShield) {
  ExplosiveObject* barrel = Barrel({0, 0, 0});
  // Layers 0, 1, 11 and 13: props lie on 0 and the player on 11. The wall's layer 10 is only in
  // the obstruction mask.
  barrel->blastMask = 1 | 2 | (1 << 11) | (1 << 13);
  barrel->obstructionMask = 1 << 10;
  engine::Ref<engine::GameObject> near(Prop({2, 0, 0})->gameObject());
  // Unshielded, 200 × (1 − 3/7) is about 114, more than its 50 hit points, so only the wall can
  // keep it whole.
  BreakableObject* behind = Prop({0, 0, 3});
  Solid("Wall", {0, 0, 1.5f}, 10);
  engine::GameObject* p = player->gameObject();
  // The fixture's player has no collider; this one gives the blast something to find.
  p->AddComponent<engine::BoxCollider>();
  p->transform()->SetPosition({-2, 0, 0});
  Set(keys::GoldLevel, 0);
  barrel->ApplyDamage(100);
  Step(2);
  EXPECT_FALSE(near) << "200 × (1 − 2/7) breaks a prop";
  EXPECT_GT(Get(keys::GoldLevel), 0) << "a barrel's victims pay on the player pop-up";
  EXPECT_FALSE(behind->broken) << "the wall shields it";
  ASSERT_EQ(player->hits.size(), 1u);
  EXPECT_NEAR(player->hits[0], 200 * (1 - 2.0f / 7), 0.01f);
}

TEST_F(Props, SceneBarrelsStaySpentAndChainsEnd) {
  ExplosiveObject* a = Barrel({0, 0, 0}, "A");
  // At 2 units B takes 200 × (1 − 2/7), about 143, more than the 100 that sets off A.
  ExplosiveObject* b = Barrel({2, 0, 0}, "B");
  engine::Ref<engine::GameObject> refA(a->gameObject()), refB(b->gameObject());
  a->gameObject()->AddComponent<engine::AudioSource>()->playOnAwake = false;
  a->ApplyDamage(100);
  Step(30);
  // B leaves only by detonating: A's blast set it off, and B's blast found A spent.
  EXPECT_FALSE(refB) << "the blast set the other barrel off";
  EXPECT_FALSE(refA) << "spent scene barrels leave; nothing re-arms in place";
}

TEST_F(Props, PooledBarrelResetsAndGoesBackToItsPool) {
  ExplosiveObject* e = Barrel({0, 0, 0});
  e->returnToPool = true;
  // Both values are set, so the 100 read at the end shows the points were restored after the hit
  // used them up.
  e->hitPoints = e->initialHitPoints = 100;
  e->ApplyDamage(100);
  Step(3);
  EXPECT_FALSE(e->detonated);
  EXPECT_FLOAT_EQ(e->hitPoints, 100);
  // Returning to the pool deactivates the barrel instead of destroying it, which is why it can
  // still be read here.
  EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(Props, MinesArmOnceOnPlayersEnemiesAndBodiesButNotDebris) {
  auto mine = [&](engine::Vector3 at) {
    engine::GameObject* go = game.CreateObject("Mine");
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<engine::SphereCollider>();
    s->isTrigger = true;
    s->radius = 1;
    auto* m = go->AddComponent<MineExplosion>();
    m->damageDelay = 0;
    return m;
  };
  MineExplosion* m = mine({0, 0, 0});
  Step(1);
  // The mine takes its radius from the trigger sphere on its first frame.
  EXPECT_FLOAT_EQ(m->radius, 1);
  // Its centre is beyond the trigger's radius of 1 but inside the full-damage reach of 1.5.
  engine::Ref<engine::GameObject> prop(Prop({1.2f, 0, 0})->gameObject());
  // Debris dropping into the trigger does not set it off.
  DebrisPool& pool = DebrisPool::Of(game);
  pool.Spawn({0, 0.2f, 0}, engine::IdentityQuaternion(), 0.2f, {1, 1, 1, 1}, {0, 0, 0}, 1);
  Step(5);
  EXPECT_FALSE(m->triggered);
  // A body does.
  engine::GameObject* ball = game.CreateObject("Ball");
  ball->transform()->SetPosition({0, 0.5f, 0});
  ball->AddComponent<engine::SphereCollider>()->radius = 0.2f;
  // Without gravity the ball stays inside the trigger, 0.5 above its centre.
  ball->AddComponent<engine::Rigidbody>()->useGravity = false;
  Step(3);
  EXPECT_TRUE(m->triggered);
  EXPECT_TRUE(m->detonated);
  EXPECT_FALSE(prop) << "full damage within 1.5 × radius";

  MineExplosion* shot = mine({0, 0, 30});
  // The second mine gets its first frame before it is hit.
  Step(1);
  shot->ApplyDamage(10);
  Step(1);
  EXPECT_TRUE(shot->detonated) << "a hit sets a mine off";
}

TEST_F(Props, ExplodeShattersIntoPooledDebrisThatFadesOut) {
  BreakableObject* b = Prop();
  b->gameObject()->AddComponent<FractureEffect>()->pieces = 5;
  b->ApplyDamage(60, false);
  Step(1);
  // Nothing in the test makes a pool, so finding one shows that the break created it.
  DebrisPool* pool = game.FindObjectOfType<DebrisPool>();
  ASSERT_NE(pool, nullptr);
  int flying = 0;
  // Entries can be empty, so each is tested before its active state is read.
  for (const auto& p : pool->pieces) flying += p && p->activeSelf();
  EXPECT_EQ(flying, 5);
  for (int i = 0; i < 120; ++i) Step(1);
  flying = 0;
  for (const auto& p : pool->pieces) flying += p && p->activeSelf();
  EXPECT_EQ(flying, 0) << "pieces go back after their lifetime";
  const std::size_t made = pool->pieces.size();
  for (int i = 0; i < 3; ++i) {
    BreakableObject* again = Prop({0, 0, 5.0f * (i + 1)});
    again->gameObject()->AddComponent<FractureEffect>()->pieces = 5;
    again->ApplyDamage(60, false);
    // About 1.7 s, enough for the five pieces to come back before the next break needs them; if
    // they were still flying, the pool would have to grow.
    Step(100);
  }
  EXPECT_EQ(pool->pieces.size(), made) << "reused, not made again";
}

}  // namespace
}  // namespace game::level_test
