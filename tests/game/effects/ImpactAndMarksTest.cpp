// Impact effects by tag, their loudness by weapon, the calls out to the progress bar and
// the "Brian" body parts, and bullet marks: which kind, where they may not go, and that a
// mark keeps its size on a scaled object and across reuses.
#include <glm/geometric.hpp>

#include "engine/prefs/Prefs.h"
#include "tests/game/effects/EffectsRig.h"

namespace game::effects_test {
namespace {

using engine::Vector3;

// Gives each kind of impact its own object and each sound list its own clip, so comparing pointers
// shows exactly which one was chosen. Glass and water get one sound list each, used for bullets
// and blows alike.
class ImpactTest : public EffectsRig {
 protected:
  struct Surfaces {
    engine::GameObject *dirt, *metal, *wood, *water, *glass, *flesh, *stone;
  } s{};
  engine::AudioClipRef stone = Clip("stone"), stoneMelee = Clip("stoneMelee"), flesh = Clip("flesh"),
                       fleshMelee = Clip("fleshMelee"), def = Clip("default"), defMelee = Clip("defaultMelee"),
                       wood = Clip("wood"), woodMelee = Clip("woodMelee"), metal = Clip("metal"),
                       metalMelee = Clip("metalMelee"), glass = Clip("glass"), water = Clip("water");
  ImpactTest() {
    auto impact = [this](const char* n) { return game.CreateObject(n); };
    // The order must follow the declaration in Surfaces: dirt, metal, wood, water, glass, flesh,
    // stone. All are the same pointer type, so a swap would compile.
    s = {impact("DirtImpact"), impact("MetalImpact"), impact("WoodImpact"), impact("WaterImpact"),
         impact("GlassImpact"), impact("FleshImpact"), impact("StoneImpact")};
    fx->dirtImpact = s.dirt;
    fx->metalImpact = s.metal;
    fx->woodImpact = s.wood;
    fx->waterImpact = s.water;
    fx->glassImpact = s.glass;
    fx->fleshImpact = s.flesh;
    fx->stoneImpact = s.stone;
    fx->stoneImpactSounds = {stone};
    fx->stoneImpactSoundsMelee = {stoneMelee};
    fx->fleshImpactSounds = {flesh};
    // The second clip makes the choice within this list visible: the "Brian" test expects the
    // first one.
    fx->fleshImpactSoundsMelee = {fleshMelee, Clip("fleshMelee2")};
    fx->defaultImpactSounds = {def};
    fx->defaultImpactSoundsMelee = {defMelee};
    fx->woodImpactSounds = {wood};
    fx->woodImpactSoundsMelee = {woodMelee};
    fx->metalImpactSounds = {metal};
    fx->metalImpactSoundsMelee = {metalMelee};
    fx->glassImpactSounds = {glass};
    fx->waterImpactSounds = {water};
    // Gives the effects component its first frame with all of its fields already set.
    Step(1);
  }
};

// Several tags share results: "kid" and "Slender" count as flesh, and dirt has its own effect but
// the default sounds. Tags without an effect of their own, here "Concrete" and "Untagged", fall
// back to the metal effect with the default sounds.
TEST_F(ImpactTest, TheTagChoosesTheEffectObjectAndTheSoundList) {
  struct Case {
    const char* tag;
    bool melee;
    engine::GameObject* effect;
    engine::AudioClipRef sound;
  } cases[] = {
      {"Stone", false, s.stone, stone},  {"Stone", true, s.stone, stoneMelee},   {"Flesh", false, s.flesh, flesh},
      {"kid", false, s.flesh, flesh},    {"Slender", false, s.flesh, flesh},     {"Dirt", false, s.dirt, def},
      {"Dirt", true, s.dirt, defMelee},  {"Wood", false, s.wood, wood},          {"Wood", true, s.wood, woodMelee},
      {"Metal", false, s.metal, metal},  {"Metal", true, s.metal, metalMelee},   {"Glass", false, s.glass, glass},
      {"Glass", true, s.glass, glass},   {"Water", true, s.water, water},        {"Concrete", false, s.metal, def},
      {"Untagged", true, s.metal, defMelee},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.melee ? " melee" : " bullet"));
    engine::GameObject* target = Surface("Target", c.tag, {0, 0, 5});
    // The point lies away from the target on purpose: the effect must go where the caller says,
    // not to the collider's position.
    const Vector3 point(1, 2, 3), normal(0, 0, -1);
    fx->ImpactEffects(Col(target), point, false, c.melee, normal);
    EXPECT_EQ(fx->impactObj.get(), c.effect);
    EXPECT_EQ(fx->hitSound, c.sound);
    EXPECT_TRUE(c.effect->activeSelf());
    EXPECT_LT(glm::distance(c.effect->transform()->position(), point), 1e-5f);
    EXPECT_LT(glm::distance(c.effect->transform()->up(), normal), 1e-4f) << "the effect faces along the normal";
    game.Destroy(target);
  }
}

TEST_F(ImpactTest, AZeroNormalGivesTheFixedTurnAndAnEmptyListKeepsTheLastSound) {
  engine::GameObject* wall = Surface("Wall", "Wood", {0, 0, 5});
  // A zero normal gives no direction to face, so the effect must end with a set angle instead of
  // an undefined rotation.
  fx->ImpactEffects(Col(wall), {0, 0, 4.5f}, false, false, Vector3(0));
  EXPECT_NEAR(s.wood->transform()->eulerAngles().y, 1, 1e-3);
  fx->woodImpactSounds.clear();
  fx->woodImpactSounds.push_back(nullptr);  // a list whose first entry is unset
  fx->ImpactEffects(Col(wall), {0, 0, 4.5f}, false, false, {0, 0, -1});
  // The first call left the wood clip in hitSound, and the null entry must not replace it.
  EXPECT_EQ(fx->hitSound, wood);
}

// The rows also fix which rule wins. An enemy's hit and an off-hand blow stay at full volume
// although the weapon fires 8 projectiles, and a pellet is quiet although the weapon is
// semi-automatic. The fire mode decides between 1.0 and 0.8 when there is a single projectile.
TEST_F(ImpactTest, LoudnessFollowsWhoHitAndWithWhat) {
  struct Case {
    const char* what;
    bool npc, offhand, semiAuto;
    int projectiles;
    float volume;
  } cases[] = {
      {"an enemy's hit", true, false, false, 8, 1.0f},   {"an off-hand blow", false, true, false, 8, 1.0f},
      {"a pellet", false, false, true, 8, 0.2f},         {"a semi-automatic shot", false, false, true, 1, 1.0f},
      {"an automatic shot", false, false, false, 1, 0.8f},
  };
  engine::GameObject* wall = Surface("Wall", "Wood", {0, 0, 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The off-hand case comes from the weapon's own state; the melee argument below stays false in
    // every row.
    weapon->meleeActive = c.offhand;
    weapon->fireMode.semiAuto = c.semiAuto;
    weapon->firing.projectileCount = c.projectiles;
    fx->ImpactEffects(Col(wall), {0, 0, 4.5f}, c.npc, false, {0, 0, -1});
    EXPECT_FLOAT_EQ(fx->hitVolumeAmt, c.volume);
    // The sound went out through pool 0 at that volume.
    int k = pool->objRegistry[0].nextActive - 1;
    // nextActive names the copy to be used next, so the one just played is the one before it. When
    // nextActive has wrapped to 0, k is -1 and becomes 3 in this pool of 4.
    if (k < 0) k += pool->objRegistry[0].poolSize;
    auto* src = pool->objRegistry[0].pooledObjs[k]->GetComponent<engine::AudioSource>();
    EXPECT_FLOAT_EQ(src->volume, c.volume);
    EXPECT_FLOAT_EQ(src->minDistance, 3);
    EXPECT_EQ(src->clip, wood);
  }
}

// With damage 10 the bar gains damage / 1000 at levels 1 and 10, damage / 10000 at 11 and 15, and
// damage / 100000 at 21 and 40. At level 0 it must not be called at all, which the empty list
// checks.
TEST_F(ImpactTest, TheSlenderBarFillsByDamageScaledByHowFarThePlayerHasCome) {
  struct Case {
    int levelUnlock;
    std::vector<float> added;
  } cases[] = {{0, {}}, {1, {0.01f}}, {10, {0.01f}}, {11, {0.001f}}, {15, {0.001f}}, {21, {0.0001f}}, {40, {0.0001f}}};
  weapon->firing.damage = 10;
  engine::GameObject* target = Surface("Slender", "Slender", {0, 0, 5}, {1, 1, 1}, 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelUnlock);
    engine::Prefs::SetInt("LevelUnlock", c.levelUnlock);
    // Cleared for each row, so the size check counts the calls of one hit.
    bar->values.clear();
    fx->ImpactEffects(Col(target), {0, 0, 4.5f}, false, false, {0, 0, -1});
    ASSERT_EQ(bar->values.size(), c.added.size());
    for (std::size_t k = 0; k < c.added.size(); ++k) EXPECT_NEAR(bar->values[k], c.added[k], 1e-7);
  }
  // None of the Slender hits may reach the kid bar. The kid hit then adds 10 / 100 = 0.1 even
  // though LevelUnlock is still 40 from the last row, so the Slender scaling does not apply to it.
  EXPECT_TRUE(bar->kidValues.empty());
  fx->ImpactEffects(Col(Surface("Kid", "kid", {0, 0, 5})), {0, 0, 4.5f}, false, false, {0, 0, -1});
  ASSERT_EQ(bar->kidValues.size(), 1u);
  EXPECT_NEAR(bar->kidValues[0], 0.1f, 1e-7);
}

TEST_F(ImpactTest, ABrianPartStopsItsEnemyAndAlwaysTakesTheFirstMeleeFleshSound) {
  // The behaviour sits on the enemy and the tag on its child. The part's AIComponent is left
  // unset, so the parent link is what ties the two together here.
  engine::GameObject* enemy = game.CreateObject("Enemy");
  auto* ai = enemy->AddComponent<FxAI>();
  engine::GameObject* part = Surface("Head", "Brian", {0, 0, 5}, {1, 1, 1}, 13, enemy->transform());
  auto* location = part->AddComponent<FxLocation>();
  // These are bullet hits, yet the sound expected below comes from the melee flesh list. Each hit
  // must count on the part, also after the first one has switched the behaviour off.
  for (int k = 0; k < 4; ++k) fx->ImpactEffects(Col(part), {0, 0, 4.5f}, false, false, {0, 0, -1});
  EXPECT_FALSE(ai->enabled());
  EXPECT_TRUE(ai->brian);
  EXPECT_EQ(location->brianHits, 4);
  EXPECT_EQ(fx->impactObj.get(), s.dirt);
  EXPECT_EQ(fx->hitSound, fleshMelee);
}

// ---------------------------------------------------------------------------------------

using MarksTest = EffectsRig;

// The kind drawn last is kept in markObjID. The rig sets no melee marks for stone, so the blow
// finds nothing to choose and leaves a glass mark on the stone wall.
TEST_F(MarksTest, GlassAndStoneLeaveTheirMarksAndABlowOnStoneTheLastKind) {
  engine::GameObject* pane = Surface("Pane", "Glass", {0, 0, 5});
  engine::GameObject* wall = Surface("Wall", "Stone", {0, 0, 8});
  fx->BulletMarks(Col(pane), {0, 0, 4.5f}, {0, 0, -1}, false);
  EXPECT_EQ(fx->markObjID, 2);
  ASSERT_EQ(MarksOn(pane).size(), 1u);
  EXPECT_EQ(MarksOn(pane)[0]->name(), "GlassMark");
  fx->BulletMarks(Col(wall), {0, 0, 7.5f}, {0, 0, -1}, true);
  EXPECT_EQ(fx->markObjID, 2) << "no melee list for stone: the last kind stays";
  ASSERT_EQ(MarksOn(wall).size(), 1u);
  EXPECT_EQ(MarksOn(wall)[0]->name(), "GlassMark");
  fx->BulletMarks(Col(wall), {0, 0, 7.5f}, {0, 0, -1}, false);
  EXPECT_EQ(fx->markObjID, 1);
  // The newest mark is the last child; the glass mark from the blow is still there before it.
  EXPECT_EQ(MarksOn(wall).back()->name(), "StoneMark");
  // The mark sits just off the surface.
  EXPECT_NEAR(MarksOn(wall).back()->transform()->position().z, 7.5f - 0.025f, 1e-4);
}

TEST_F(MarksTest, SomeObjectsNeverTakeMarks) {
  // This leaves markObjID at 1. With no kind drawn yet, a mark could be missing for that reason
  // instead of the tag or layer under test.
  fx->BulletMarks(Col(Surface("Wall", "Stone", {0, 0, 8})), {0, 0, 7.5f}, {0, 0, -1}, false);  // a kind is drawn
  struct Case {
    const char* tag;
    // Layers 9 and 13 refuse a mark even on stone, which otherwise takes one. The other rows use
    // layer 10, where the stone wall above was marked, so there the tag alone decides.
    int layer;
  } cases[] = {{"Stone", 9},      {"Stone", 13},   {"NoHitMark", 10}, {"PickUp", 10}, {"Flesh", 10},
               {"Slender", 10},   {"kid", 10},     {"Water", 10},     {"Exploder", 10}, {"Brian", 10},
               {"Interactable", 10}, {"Untagged", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " on layer " + std::to_string(c.layer));
    engine::GameObject* target = Surface("Target", c.tag, {0, 0, 5}, {1, 1, 1}, c.layer);
    fx->BulletMarks(Col(target), {0, 0, 4.5f}, {0, 0, -1}, false);
    EXPECT_TRUE(MarksOn(target).empty());
  }
}

// Index 0 is the sound pool: before any mark kind was drawn, a blow on stone used to stick
// a sound object into the wall for good.
TEST_F(MarksTest, NoMarkBeforeAnyKindWasDrawn) {
  engine::GameObject* wall = Surface("Wall", "Stone", {0, 0, 8});
  fx->BulletMarks(Col(wall), {0, 0, 7.5f}, {0, 0, -1}, true);
  EXPECT_EQ(fx->markObjID, 0);
  EXPECT_TRUE(MarksOn(wall).empty());
  // The pool's position has not moved, so no sound object was taken from it, not even one that was
  // put back afterwards.
  EXPECT_EQ(pool->objRegistry[0].nextActive, 0);
}

TEST_F(MarksTest, AMarkKeepsItsSizeWhateverTheScaleOfWhatItSticksTo) {
  engine::GameObject* crate = Surface("Crate", "Stone", {0, 0, 5}, {2, 2, 2});
  fx->BulletMarks(Col(crate), {0, 0, 4}, {0, 0, -1}, false);
  ASSERT_EQ(MarksOn(crate).size(), 1u);
  engine::Transform* mark = MarksOn(crate)[0]->transform();
  // The crate doubles its children, so the mark needs a local scale of 0.5 to come out at 1 in the
  // world.
  EXPECT_LT(glm::distance(mark->localScale(), Vector3(0.5f)), 1e-6f);
  EXPECT_LT(glm::distance(mark->lossyScale(), Vector3(1)), 1e-5f);
  // A unit-scaled part of a doubled model: the mark cancels the whole chain.
  engine::GameObject* model = game.CreateObject("Model");
  // The part's own scale is 1 but its world scale is 2. A mark that cancelled just the local scale
  // of its parent would come out twice too large.
  model->transform()->SetLocalScale(Vector3(2));
  engine::GameObject* part = Surface("Part", "Stone", {0, 0, 9}, {1, 1, 1}, 10, model->transform());
  fx->BulletMarks(Col(part), {0, 0, 8}, {0, 0, -1}, false);
  ASSERT_EQ(MarksOn(part).size(), 1u);
  EXPECT_LT(glm::distance(MarksOn(part)[0]->transform()->lossyScale(), Vector3(1)), 1e-5f);
  // A wall flattened to nothing along one axis does not make the mark infinite.
  engine::GameObject* flat = Surface("Flat", "Stone", {0, 0, 12}, {3, 3, 0});
  // Cancelling a scale of 0 by division would give infinity on z. The check accepts a finite
  // scale, and also passes if no mark is placed.
  fx->BulletMarks(Col(flat), {0, 0, 11.9f}, {0, 0, -1}, false);
  for (engine::GameObject* m : MarksOn(flat)) EXPECT_TRUE(std::isfinite(m->transform()->localScale().z));
}

// One mark copy reused again and again, alternating between a doubled crate and a plain
// wall: the decal's stretch always starts from its own size, and the mark object from 1.
TEST_F(MarksTest, AReusedMarkNeitherGrowsNorShrinks) {
  fx->stoneMarksID = {3};  // the one-copy pool
  engine::GameObject* crate = Surface("Crate", "Stone", {0, 0, 5}, {2, 2, 2});
  engine::GameObject* wall = Surface("Wall", "Stone", {0, 0, 10});
  // Even placements go to the crate and odd ones to the wall, so the mark's local scale must
  // switch between 0.5 and 1 each time.
  for (int k = 0; k < 40; ++k) {
    engine::GameObject* target = k % 2 ? wall : crate;
    fx->BulletMarks(Col(target), {0, 0, target == wall ? 9.5f : 4}, {0, 0, -1}, false);
    // The pool holds one copy, so this is the same object in every round, moved from one parent to
    // the other.
    engine::Transform* mark = pool->objRegistry[3].pooledObjs[0]->transform();
    ASSERT_EQ(mark->parent(), target->transform());
    engine::Transform* decal = mark->GetChild(0);
    const Vector3 world = decal->lossyScale();
    // The width may vary by a quarter either way while the height stays at 1. If each stretch
    // built on the one before, or the crate's 0.5 were carried over to the wall, the size would
    // drift out of this range over the 40 placements.
    EXPECT_GE(world.x, 0.75f - 1e-4f) << "placement " << k;
    EXPECT_LE(world.x, 1.25f + 1e-4f) << "placement " << k;
    EXPECT_NEAR(world.y, 1, 1e-4) << "placement " << k;
  }
}

TEST_F(MarksTest, AMarkFadesAfterItsDurationAndThenGoesBackToThePool) {
  engine::GameObject* crate = Surface("Crate", "Stone", {0, 0, 5}, {2, 2, 2});
  fx->BulletMarks(Col(crate), {0, 0, 4}, {0, 0, -1}, false);
  // The pointer is kept because the mark leaves the crate when it goes back to the pool, and
  // MarksOn would no longer find it.
  engine::GameObject* mark = MarksOn(crate)[0];
  auto* fade = mark->transform()->GetChild(0)->GetComponent<FadeOutDecals>();
  // The template does not set this reference, so the component must have found the renderer on the
  // "Hole" child by itself. It is checked before the colour is read.
  auto* renderer = fade->RendererComponent.get();
  ASSERT_NE(renderer, nullptr);
  EXPECT_FLOAT_EQ(renderer->color().w, 1);
  StepSeconds(0.9f);
  EXPECT_FLOAT_EQ(renderer->color().w, 1) << "full strength for markDuration (1 s)";
  // The steps add up to 0.9 s, 1.5 s and 2.1 s since placement. The mark is at full strength at
  // the first, partly faded but still active at the second, and gone by the third.
  StepSeconds(0.6f);
  EXPECT_LT(renderer->color().w, 0.7f);
  EXPECT_TRUE(mark->activeSelf());
  StepSeconds(0.6f);
  EXPECT_FALSE(mark->activeSelf());
  // Going back means switched off, under the pool again, and at scale 1 instead of the 0.5 it had
  // on the crate, so the next placement starts clean.
  EXPECT_EQ(mark->transform()->parent(), pool->transform());
  EXPECT_LT(glm::distance(mark->transform()->localScale(), Vector3(1)), 1e-6f);
}

}  // namespace
}  // namespace game::effects_test
