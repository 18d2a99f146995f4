// The player: input mapping, angle folding, blocking, the use action, jumping and the
// physics step across level loads, checked through the game loop.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/GuiText.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HealthText.h"
#include "game/player/InputControl.h"
#include "game/player/SmoothMouseLook.h"
#include "game/progress/ProgressKeys.h"
#include "game/weapons/PlayerWeapons.h"

namespace game {

// Records what the use action sends to an item.
class UseRecorder : public engine::Component {
 public:
  std::vector<std::string> calls;
  // Keeps the user's name, so a test can tell who was passed along; a null user is recorded as
  // "none".
  void PickUpItem(engine::GameObject* user) { calls.push_back("PickUpItem:" + (user ? user->name() : "none")); }
  void ActivateObject() { calls.push_back("ActivateObject"); }
};
// The use action reaches these by name, so the registered strings must match the messages it
// sends.
TOVAK_REGISTER(UseRecorder, engine::Component) {
  t.Method("PickUpItem", &UseRecorder::PickUpItem);
  t.Method("ActivateObject", &UseRecorder::ActivateObject);
}

namespace {
using engine::GameObject;
using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;

// Rounds up to whole frames: 0.11 s is 6.6 frames and runs 7.
void Step(engine::Game& g, float seconds) {
  for (int i = 0, n = static_cast<int>(std::ceil(seconds / kDt)); i < n; ++i) g.Frame(kDt);
}

// Sets a field by its registered name, for components held only as the base type. The set call
// returns an error text, empty on success. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void SetField(engine::Component* c, const char* field, const engine::Value& v) {
  ASSERT_NE(c, nullptr);
  const engine::FieldInfo* f = c->type().FindField(field);
  ASSERT_NE(f, nullptr) << field;
  EXPECT_EQ(f->set(*c, v, {}), "") << field;
}

// The player rig of the game's content, standing on a floor (and whatever else is given).
engine::GameObject* LoadRig(engine::Game& g, const std::string& extraObjects = "") {
  // The extra objects are pasted straight after the rig's closing brace, so a non-empty string
  // must begin with a comma. The floor is 1 thick and centred at -0.5, which puts its top at y =
  // 0.
  const std::string json = R"({"name": "RigTest", "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"prefab": "player/PlayerRig", "name": "PlayerRig", "position": [0, 1, 0]})" +
                           extraObjects + "]}";
  auto scene = engine::ParseJson(json);
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
  EXPECT_TRUE(scene.has_value());
  EXPECT_TRUE(g.LoadSceneValueNow(*scene, "RigTest", "PlayerTest"));
  // Content problems met during the load fail the test here instead of surfacing later as odd
  // behaviour.
  EXPECT_TRUE(g.content().TakeErrors().empty());
  return g.Find("PlayerRig/Player");
}

// Points at the real content folder, since the rig is a prefab loaded from there.
engine::GameConfig ContentConfig() {
  engine::GameConfig c;
  c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  return c;
}

// With a zone of 0.25, an input of 0.625 becomes (0.625 - 0.25) / 0.75 = 0.5, so output rises from
// 0 at the zone's edge to 1 at full tilt. The sign is kept, 1.5 is capped at 1, and NaN or
// infinity gives 0.
TEST(InputControl, JoystickDeadZoneIsCutOutAndTheRestRescaled) {
  struct Case {
    float in, out;
  };
  for (Case c : std::vector<Case>{{0, 0},
                                  {0.2f, 0},
                                  {0.25f, 0},
                                  {0.625f, 0.5f},
                                  {1, 1},
                                  {-0.625f, -0.5f},
                                  {-1, -1},
                                  {1.5f, 1},
                                  {NAN, 0},
                                  {INFINITY, 0}})
    EXPECT_FLOAT_EQ(InputControl::ApplyDeadzone(c.in, 0.25f), c.out) << c.in;

  engine::Game g;
  auto* in = g.CreateObject("Player")->AddComponent<InputControl>();
  // The same figures through the component: 0.625 gives 0.5 and 0.1 falls inside its own dead
  // zone.
  g.input().SetAxis("Joystick Move X", 0.625f);
  g.input().SetAxis("Joystick Move Y", 0.1f);
  g.Frame(kDt);
  EXPECT_FLOAT_EQ(in->moveX, 0.5f);
  EXPECT_FLOAT_EQ(in->moveY, 0.0f);
  g.input().SetButton("Left", true);  // the digital buttons win over the stick
  g.Frame(kDt);
  EXPECT_FLOAT_EQ(in->moveX, -1.0f);
  // Left is still held, so the two buttons cancel to 0, and the stick's 0.5 does not come back
  // while they are down.
  g.input().SetButton("Right", true);
  g.Frame(kDt);
  EXPECT_FLOAT_EQ(in->moveX, 0.0f);
}

// Folding comes first, then the clamp: -450 folds to -90 and is clamped to -85, while 440 folds to
// 80 and passes under the limit of 82. A full 360 folds to 0 even though the limit would allow it,
// and NaN gives 0.
TEST(SmoothMouseLook, ClampAngleFoldsByThreeSixtyKeepingTheSignThenClamps) {
  struct Case {
    float angle, min, max, out;
  };
  for (Case c : std::vector<Case>{{370, -360, 360, 10},
                                  {-370, -360, 360, -10},
                                  {725, -360, 360, 5},
                                  {360, -360, 360, 0},
                                  {100, -85, 85, 85},
                                  {-450, -85, 85, -85},
                                  {440, -85, 82, 80},
                                  {NAN, -85, 85, 0}}) {
    EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(c.angle, c.min, c.max), c.out) << c.angle;
    // The camera has its own ClampAngle, held to the same table.
    EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.out) << c.angle;
  }
}

// A player with a held blocking weapon and an attacker in front or behind.
class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written before the player is created, so it starts in this mode.
    Set(keys::SurvivalMode, 1);
    GameObject* cam = g.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 1.9f, 0});
    GameObject* p = g.CreateObject("Player");
    player = p->AddComponent<FPSPlayer>();
    player->removeTemplateRoot = false;
    GameObject* holder = g.CreateObject("Weapons");
    auto* weapons = holder->AddComponent<PlayerWeapons>();
    weapons->SetEnabled(false);  // only its order is read here
    shield = g.CreateObject("Shield", holder->transform());
    shield->SetActive(false);
    // Found by type name, so the test needs no weapon header; its fields go through SetField for
    // the same reason.
    weapon = shield->AddComponent(*engine::TypeRegistry::instance().Find("WeaponBehavior"));
    weapons->weaponOrder = {shield};
    SetField(weapon, "zoomIsBlock", true);
    // A defence of 0.75 lets a quarter of the damage through.
    SetField(weapon, "blockDefenseAmt", 0.75);
    SetField(weapon, "blockCoverage", 0.5);
    SetField(weapon, "hitCancelsBlock", false);
    SetField(weapon, "onlyBlockMelee", false);
    front = g.CreateObject("Front")->transform();
    // About 6 degrees off straight ahead as seen from the origin, which still has to count as
    // facing the attacker.
    front->SetPosition({0.3f, 1, 3});
    behind = g.CreateObject("Behind")->transform();
    behind->SetPosition({0, 1, -3});
    // The player takes its first frame here, before the tests overwrite its fields.
    g.Frame(kDt);
  }
  engine::Game g;
  FPSPlayer* player = nullptr;
  GameObject* shield = nullptr;
  engine::Component* weapon = nullptr;
  engine::Transform* front = nullptr;
  engine::Transform* behind = nullptr;
};

// In this setup an unblocked hit of 40 costs 20 points, leaving 80. A block takes 75% off that, so
// it costs 5 and leaves 95, and the pain kick drops from 0.15 to 0.025. A hit that cancels the
// block also ends the aim and sets blockState.
TEST_F(BlockTest, AnAimedBlockFacingTheAttackerTakesAQuarterAndKicksLightly) {
  struct Case {
    const char* name;
    bool aimed, fromFront, melee, onlyMelee, cancels;
    float hpAfter, kick;
    bool zoomedAfter, blockStateAfter;
  };
  const std::vector<Case> cases = {
      {"blocked", true, true, true, false, false, 95, 0.025f, true, false},
      {"blocked, the hit cancels the block", true, true, false, false, true, 95, 0.025f, false, true},
      {"attacker behind", true, false, true, false, false, 80, 0.15f, true, false},
      {"not aiming", false, true, true, false, false, 80, 0.15f, false, false},
      {"ranged hit on a melee-only block", true, true, false, true, false, 80, 0.15f, true, false},
  };
  for (const Case& c : cases) {
    // Each row restores what the row before may have changed: hit points, blockState and the aim.
    player->hitPoints = 100;
    player->blockState = false;
    player->zoomed = c.aimed;
    SetField(weapon, "onlyBlockMelee", c.onlyMelee);
    SetField(weapon, "hitCancelsBlock", c.cancels);
    player->ApplyDamage(40, c.fromFront ? front : behind, c.melee);
    EXPECT_FLOAT_EQ(player->hitPoints, c.hpAfter) << c.name;
    EXPECT_FLOAT_EQ(player->painKickFraction, c.kick) << c.name;
    EXPECT_EQ(player->zoomed, c.zoomedAfter) << c.name;
    EXPECT_EQ(player->blockState, c.blockStateAfter) << c.name;
  }
  // The last row leaves onlyBlockMelee on, and this hit is melee, so the missing attacker is the
  // one reason the block fails.
  player->zoomed = true;
  player->hitPoints = 100;
  player->ApplyDamage(40, nullptr, true);  // no attacker: nothing to block against
  EXPECT_FLOAT_EQ(player->hitPoints, 80);
}

TEST_F(BlockTest, HitsOnADeadPlayerChangeNothingUnlessNegativeHitPointsAreHidden) {
  // Half a point already counts as dead, so the hit is ignored and the value stays as it was.
  player->hitPoints = 0.5f;
  player->ApplyDamage(40, nullptr, false);
  EXPECT_FLOAT_EQ(player->hitPoints, 0.5f);
  player->hitPoints = -3;
  // With negative values hidden, a hit on a dead player lifts -3 to 0, the one change such a hit
  // makes.
  player->showHpUnderZero = false;
  player->ApplyDamage(40, nullptr, false);
  EXPECT_FLOAT_EQ(player->hitPoints, 0);
  player->hitPoints = 50;
  player->ApplyDamage(NAN, nullptr, false);
  EXPECT_FLOAT_EQ(player->hitPoints, 50) << "a broken hit leaves the vitals alone";
}

// Halves go to the even neighbour: 65.5 shows 66 but 64.5 shows 64. The colour follows the
// unrounded value: 40.5 reads "40" in the text's own colour, while a true 40 is yellow. Both
// limits are inclusive, so exactly 25 is red.
TEST(FPSPlayer, HealthDisplayRoundsHalfToEvenAndColoursByThreshold) {
  struct Case {
    float hp;
    const char* text;
    engine::Color color;
  };
  const engine::Color own(0.2f, 0.9f, 0.2f, 1);
  engine::Game g(ContentConfig());
  // Set before the rig loads, so the player starts in this mode.
  Set(keys::SurvivalMode, 1);
  GameObject* p = LoadRig(g);
  ASSERT_NE(p, nullptr);
  Step(g, 0.1f);
  auto* player = p->GetComponent<FPSPlayer>();
  auto* text = g.FindObjectOfType<HealthText>();
  ASSERT_NE(text, nullptr);
  // A colour unlike the yellow and red of the thresholds, so the checks can tell them apart.
  text->textColor = own;
  for (Case c : std::vector<Case>{{65.5f, "Health : 66", own},
                                  {64.5f, "Health : 64", own},
                                  {40.5f, "Health : 40", own},
                                  {40, "Health : 40", {1, 1, 0, 1}},
                                  {25.5f, "Health : 26", {1, 1, 0, 1}},
                                  {25, "Health : 25", {1, 0, 0, 1}}}) {
    player->hitPoints = 100;
    // A negative heal brings the points down to the wanted value: 65.5 - 100 = -34.5. The text is
    // read after the next frame.
    player->HealPlayer(c.hp - 100, false);
    g.Frame(kDt);
    auto* gui = text->GetComponent<engine::GuiText>();
    EXPECT_EQ(gui->text, c.text) << c.hp;
    EXPECT_EQ(gui->color, c.color) << c.hp;
  }
  player->hitPoints = 190;
  player->HealPlayer(25, false);
  EXPECT_FLOAT_EQ(player->hitPoints, 200) << "healing stops at maximumHitPoints";
}

// At one point per 0.1 s hunger reaches its cap of 5 in about half a second. Starving then takes 5
// hit points roughly every 3 s: 12, 7, 2, dead. Each step ends between two of these losses, so
// small shifts in timing do not matter.
TEST(FPSPlayer, HungerFillsByIntervalAndStarvingHurtsUntilDeath) {
  engine::Game g(ContentConfig());
  Set(keys::SurvivalMode, 1);
  GameObject* p = LoadRig(g);
  auto* player = p->GetComponent<FPSPlayer>();
  player->usePlayerHunger = true;
  player->hungerInterval = 0.1f;
  player->maxHungerPoints = 5;
  player->hitPoints = 12;
  Step(g, 0.75f);
  EXPECT_FLOAT_EQ(player->hungerPoints, 5);
  EXPECT_FLOAT_EQ(player->hitPoints, 12) << "no starving before the first starve interval";
  Step(g, 3.0f);
  EXPECT_FLOAT_EQ(player->hitPoints, 7);
  Step(g, 3.0f);
  EXPECT_FLOAT_EQ(player->hitPoints, 2);
  Step(g, 3.0f);
  EXPECT_TRUE(player->dead);
  // Both limits are exclusive: above 85 is red, above 65 yellow, and 65 itself keeps the given
  // colour.
  EXPECT_EQ(FPSPlayer::NeedColor(86, {1, 1, 1, 1}), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(FPSPlayer::NeedColor(85, {1, 1, 1, 1}), engine::Color(1, 1, 0, 1));
  EXPECT_EQ(FPSPlayer::NeedColor(65, {1, 1, 1, 1}), engine::Color(1, 1, 1, 1));
}

// A usable item whose receiver sits on its parent, in front of the camera.
class UseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* cam = g.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 1.9f, 0});
    GameObject* p = g.CreateObject("Player");
    p->SetLayer(11);
    p->AddComponent<InputControl>();
    player = p->AddComponent<FPSPlayer>();
    player->removeTemplateRoot = false;
    GameObject* box = g.CreateObject("Box");
    // The recorder sits on the parent while the tag and collider are on the lid, so a call arrives
    // only if it is passed up the hierarchy.
    recorder = box->AddComponent<UseRecorder>();
    GameObject* lid = g.CreateObject("Lid", box->transform());
    lid->SetTag("Usable");
    // At camera height and straight ahead; the near face is 1.5 - 0.25 = 1.25 from the camera.
    lid->transform()->SetPosition({0, 1.9f, 1.5f});
    lid->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    g.Frame(kDt);
  }
  engine::Game g;
  FPSPlayer* player = nullptr;
  UseRecorder* recorder = nullptr;
};

TEST_F(UseTest, ATapSendsPickUpItemThenActivateObjectUpwards) {
  // A tap is a press seen in one frame and a release seen in the next.
  g.input().SetButton("Use", true);
  g.Frame(kDt);
  g.input().SetButton("Use", false);
  g.Frame(kDt);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"PickUpItem:Player", "ActivateObject"}));
  g.Frame(kDt);
  EXPECT_EQ(recorder->calls.size(), 2u) << "one tap, one use";
}

TEST_F(UseTest, AHoldLongerThanTheTapWindowSendsNothing) {
  g.input().SetButton("Use", true);
  // 27 frames held, longer than a tap may last.
  Step(g, 0.45f);
  g.input().SetButton("Use", false);
  // The extra frames after the release would show a late call as well.
  Step(g, 0.1f);
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(UseTest, NothingIsUsedOutOfReach) {
  // Shorter than the 1.25 to the lid's near face.
  player->reachDistance = 1.0f;
  g.input().SetButton("Use", true);
  g.Frame(kDt);
  g.input().SetButton("Use", false);
  g.Frame(kDt);
  EXPECT_TRUE(recorder->calls.empty());
}

// A bare walker on a floor: no camera, the body's own heading.
class WalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* floor = g.CreateObject("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
    GameObject* p = g.CreateObject("Player");
    p->SetLayer(11);
    p->transform()->SetPosition({0, 1, 0});
    auto* rb = p->AddComponent<engine::Rigidbody>();
    rb->mass = 70;
    p->AddComponent<engine::CapsuleCollider>()->radius = 0.4f;
    p->AddComponent<InputControl>();
    walker = p->AddComponent<FPSRigidBodyWalker>();
    player = p->AddComponent<FPSPlayer>();
    player->removeTemplateRoot = false;
    body = p->transform();
    // Lets the body settle, so each test begins with the walker grounded.
    Step(g, 0.5f);
  }
  engine::Game g;
  FPSRigidBodyWalker* walker = nullptr;
  FPSPlayer* player = nullptr;
  engine::Transform* body = nullptr;
};

TEST_F(WalkerTest, AJumpLiftsJumpSpeedMetresAndTheNextWaitsForReleaseAndTheLandingPause) {
  ASSERT_TRUE(walker->grounded);
  const float start = body->position().y;
  g.input().SetButton("Jump", true);
  float top = start;
  // At first the walker is still grounded and not yet jumping, so the check that it rose more than
  // 1 keeps the loop from ending before the jump. The 240 frames, or 4 s, cap a jump that never
  // lands.
  for (int i = 0; i < 240 && !(walker->grounded && !walker->jumping && top > start + 1); ++i) {
    g.Frame(kDt);
    top = std::max(top, body->position().y);
  }
  // jumpSpeed is the height of the jump in metres, not a velocity.
  EXPECT_NEAR(top - start, walker->jumpSpeed, 0.15f);
  ASSERT_TRUE(walker->grounded);
  Step(g, 0.5f);
  EXPECT_FALSE(walker->jumping) << "still held since the last jump: not re-armed";

  g.input().SetButton("Jump", false);
  Step(g, 0.5f);
  g.input().SetButton("Jump", true);  // re-armed and long after landing
  g.Frame(kDt);
  EXPECT_TRUE(walker->jumping);

  // Land, release at once and press again inside the anti-bunny-hop pause.
  for (int i = 0; i < 240 && !(walker->grounded && !walker->jumping); ++i) g.Frame(kDt);
  ASSERT_FALSE(walker->jumping);
  g.input().SetButton("Jump", false);
  // This frame lets the walker see the release; without it the button would look held and the jump
  // would stay unarmed.
  g.Frame(kDt);
  g.input().SetButton("Jump", true);
  int refused = 0;
  // Counts the frames in which the held button is turned down. The limit of 60 ends the loop if
  // the jump never comes.
  while (!walker->jumping && refused < 60) {
    g.Frame(kDt);
    if (!walker->jumping) ++refused;
  }
  ASSERT_TRUE(walker->jumping);
  const float waited = engine::Time::time() - walker->landStartTime;
  EXPECT_GT(waited, walker->antiBunnyHopFactor);
  // The jump must follow within three frames of the pause's end.
  EXPECT_LT(waited, walker->antiBunnyHopFactor + 3 * kDt);
  // Shows that the pause really held the jump back for a stretch of frames.
  EXPECT_GT(refused, 10);
}

// Nothing is lost up to 5.4 m. Beyond the threshold the whole height counts, not just the excess:
// a fall of 6 costs 6 points and a fall of 8 costs 8.
TEST_F(WalkerTest, FallDamageIsTheMultiplierTimesTheHeightAboveTheThreshold) {
  Set(keys::SurvivalMode, 1);
  // The player started in SetUp, before the key was written, so the mode has to be applied again.
  player->ApplyMode();
  struct Case {
    float height, hpAfter;
  };
  for (Case c : std::vector<Case>{{5.0f, 100}, {5.4f, 100}, {6.0f, 94}, {8.0f, 92}}) {
    player->hitPoints = 100;
    // The body stands at y = 1, so raising it to 1 + height makes the fall exactly that height.
    body->SetPosition({0, 1 + c.height, 0});
    Step(g, 2.0f);
    EXPECT_NEAR(walker->lastFallHeight, c.height, 0.01f) << c.height;
    EXPECT_NEAR(player->hitPoints, c.hpAfter, 0.02f) << c.height;
  }
}

TEST(FPSPlayer, ALevelLoadedInBulletTimeStartsWithTheConfiguredPhysicsStep) {
  engine::Game g(ContentConfig());
  LoadRig(g);
  Step(g, 0.1f);
  g.input().SetButton("Bullet Time", true);
  g.Frame(kDt);
  g.input().SetButton("Bullet Time", false);
  // Gives the time scale a second to settle at 0.35.
  Step(g, 1.0f);
  ASSERT_NEAR(engine::Time::timeScale(), 0.35f, 1e-6f);
  // The physics step shrinks with the time scale: 0.02 × 0.35 = 0.007.
  EXPECT_NEAR(engine::Time::fixedDeltaTime(), 0.02f * 0.35f, 1e-6f);

  // Replaces the scene while time is still slowed, so the player must be taken from this second
  // load.
  GameObject* p = LoadRig(g);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f) << "restored by the load itself";
  g.Frame(kDt);
  auto* player = p->GetComponent<FPSPlayer>();
  // Had the new player recorded the shrunken 0.007 as its starting step, its later scaling would
  // build on the wrong base.
  EXPECT_FLOAT_EQ(player->initialFixedTime, 0.02f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  Step(g, 0.5f);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
}

TEST(SmoothMouseLook, PauseFreesTheCursorAndBulletTimeTurnsSlowerButSmoothsAtRealPace) {
  engine::Game g(ContentConfig());
  LoadRig(g);
  Step(g, 0.2f);
  EXPECT_EQ(g.input().lockState, engine::CursorLockMode::Locked);
  EXPECT_FALSE(g.input().cursorVisible);
  // Pause toggles on a press, so it is released again before the next press can count.
  g.input().SetButton("Pause", true);
  g.Frame(kDt);
  g.input().SetButton("Pause", false);
  g.Frame(kDt);
  EXPECT_EQ(g.input().lockState, engine::CursorLockMode::None);
  EXPECT_TRUE(g.input().cursorVisible);
  auto* look = g.FindObjectOfType<SmoothMouseLook>();
  g.input().SetAxis("Mouse X", 5);
  g.Frame(kDt);
  EXPECT_FLOAT_EQ(look->rotationX, 0) << "a paused view does not move";
  // Cleared before resuming, or the held axis would turn the view as soon as the pause ends.
  g.input().SetAxis("Mouse X", 0);
  g.input().SetButton("Pause", true);
  g.Frame(kDt);
  g.input().SetButton("Pause", false);
  g.Frame(kDt);
  EXPECT_EQ(g.input().lockState, engine::CursorLockMode::Locked);

  // The fraction of the turn the pivot makes in one frame, at a steady time scale.
  auto stepFraction = [&](float timeScale) {
    // Keeps the player from driving the time scale away from the value under test.
    g.FindObjectOfType<FPSPlayer>()->allowBulletTime = false;
    engine::Time::SetTimeScale(timeScale);
    // Lets the pivot catch up with its target, so rotationX also stands for where the pivot is.
    Step(g, 1.0f);
    const float before = look->rotationX;
    g.input().SetAxis("Mouse X", 1);
    g.Frame(kDt);
    g.input().SetAxis("Mouse X", 0);
    const float turned = look->rotationX - before;
    // DeltaAngle brings the 0 to 360 yaw into a signed angle that can be subtracted.
    const float pivotYaw = engine::DeltaAngle(0, look->transform()->eulerAngles().y);
    const float prevYaw = engine::DeltaAngle(0, before);
    return std::pair{turned, (pivotYaw - prevYaw) / turned};
  };
  const auto [normalTurn, normalFraction] = stepFraction(1);
  const auto [slowTurn, slowFraction] = stepFraction(0.35f);
  EXPECT_FLOAT_EQ(normalTurn, 4);
  // The turn scales with time: 4 degrees become 1.4.
  EXPECT_FLOAT_EQ(slowTurn, 4 * 0.35f);
  EXPECT_NEAR(normalFraction, 0.35f, 0.01f);
  // The pivot covers 35% of the turn in one frame at either speed: 1.4 of 4 degrees, or 0.49 of
  // 1.4. Smoothing by scaled time would make the slow share smaller. That this share equals the
  // 0.35 time scale is a coincidence of the numbers.
  EXPECT_NEAR(slowFraction, normalFraction, 0.01f);
}

}  // namespace
}  // namespace game
