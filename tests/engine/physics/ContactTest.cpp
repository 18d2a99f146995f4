// Trigger and collision callbacks, ignores and the layer matrix, and what happens when
// colliders go away while touching.
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine::physics_test {
namespace {

// A ball without gravity sliding along x through whatever sits at the origin.
Rigidbody* Slider(Game& g, const char* name = "Ball", float speed = 3) {
  // The ball's surface starts at x = -2.75, so at the default 3 m/s it reaches a 1 m box at the
  // origin (face at -0.5) after 2.25 m, or 0.75 s.
  GameObject* go = MakeSphere(g, name, {-3, 0, 0}, 0.25f);
  Rigidbody* rb = AddBody(go);
  rb->useGravity = false;
  // A speed of 0 is allowed too and leaves a ball at rest, which a test can then place by hand.
  rb->SetVelocity({speed, 0, 0});
  return rb;
}

TEST(PhysicsContacts, BodyPassingThroughATriggerEntersAndLeavesOnce) {
  Game game;
  GameObject* zone = MakeBox(game, "Zone", Vector3(0), Vector3(1));
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  Rigidbody* ball = Slider(game);
  // Both sides carry a log, because each is told about the other and the names differ.
  auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
  Step(game, 100);  // 6 m at 3 m/s
  // Unhindered the ball ends near x = 3, so the bound leaves half a metre of slack.
  EXPECT_GT(ball->transform()->position().x, 2.5f);  // a trigger does not stop it
  EXPECT_EQ(zoneLog->calls, (std::vector<std::string>{"TriggerEnter:Ball", "TriggerExit:Ball"}));
  EXPECT_EQ(ballLog->calls, (std::vector<std::string>{"TriggerEnter:Zone", "TriggerExit:Zone"}));
  // The two overlap while the ball's centre is between -0.75 and 0.75. That is 0.5 s or about 25
  // steps, so more than 5 stays is a loose bound.
  EXPECT_GT(zoneLog->stays.size(), 5u);
}

TEST(PhysicsContacts, TriggerEventsNeedABodyOnOneSide) {
  // zoneKinematic counts only when zoneBody is set. A body on the other object is made kinematic
  // in any case, so nothing here moves by itself.
  struct Case {
    const char* name;
    bool zoneBody, zoneKinematic, otherBody;
    bool expectEvents;
  };
  const Case cases[] = {
      {"static trigger, static collider", false, false, false, false},
      {"kinematic trigger, static collider", true, true, false, true},
      {"static trigger, kinematic collider", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    GameObject* zone = MakeBox(game, "Zone", Vector3(0), Vector3(2));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    if (c.zoneBody) AddBody(zone)->isKinematic = c.zoneKinematic;
    auto* log = zone->AddComponent<ContactLog>();
    // The post spans x = 0 to 1, wholly inside the zone's -1 to 1, so the pair overlaps from the
    // start and no motion is needed for an event.
    GameObject* other = MakeBox(game, "Post", {0.5f, 0, 0});
    if (c.otherBody) AddBody(other)->isKinematic = true;
    Step(game, 3);
    EXPECT_EQ(log->Count("TriggerEnter:Post"), c.expectEvents ? 1 : 0);
    // Stays go into another list, so a second entry here would mean a repeated Enter or an Exit
    // while the overlap still lasts.
    EXPECT_TRUE(log->calls.size() <= 1u);
  }
}

TEST(PhysicsContacts, CollisionCallbacksReachBothSidesAndTheBodyObject) {
  Game game;
  GameObject* floor = MakeFloor(game);
  auto* floorLog = floor->AddComponent<ContactLog>();
  // The body's object has no collider of its own; its shape sits on a child. That makes the
  // collider's object (Shell) and the body's object (Crate) tell apart in the checks below.
  GameObject* crate = game.CreateObject("Crate");
  crate->transform()->SetPosition({0, 1, 0});
  Rigidbody* rb = AddBody(crate);
  GameObject* shell = MakeBox(game, "Shell", Vector3(0));
  // With false the shell's zero position is taken as local, so it lands on the crate's centre at y
  // = 1 instead of staying at the world origin.
  shell->transform()->SetParent(crate->transform(), false);
  auto* crateLog = crate->AddComponent<ContactLog>();
  auto* shellLog = shell->AddComponent<ContactLog>();
  // The crate's underside falls 0.5 m, which takes about 0.32 s of this one second. The rest is
  // spent lying on the floor and yields the stays checked below.
  Step(game, 50);

  // The log writes the name of the collider's object, hence Shell here, while the fields checked
  // next lead to the crate.
  EXPECT_EQ(floorLog->calls, (std::vector<std::string>{"CollisionEnter:Shell"}));
  EXPECT_EQ(floorLog->lastEnter.rigidbody, rb);
  EXPECT_EQ(floorLog->lastEnter.gameObject, crate);  // the body's object
  EXPECT_EQ(floorLog->lastEnter.transform, crate->transform());
  ASSERT_FALSE(floorLog->lastEnter.contacts.empty());
  EXPECT_LT(floorLog->lastEnter.contacts[0].normal.y, -0.99f);  // from the crate towards the floor
  EXPECT_LT(floorLog->lastEnter.impulse.y, 0);
  EXPECT_EQ(crateLog->calls, (std::vector<std::string>{"CollisionEnter:Floor"}));
  EXPECT_EQ(shellLog->calls, (std::vector<std::string>{"CollisionEnter:Floor"}));
  // The floor has no body, so seen from the crate the other side's rigidbody is null.
  EXPECT_EQ(crateLog->lastEnter.rigidbody, nullptr);
  // The crate hears the callback on behalf of its child, and thisCollider still names the child's
  // shape that really touched.
  EXPECT_EQ(crateLog->lastEnter.contacts[0].thisCollider, shell->GetComponent<Collider>());
  EXPECT_GT(crateLog->stays.size(), 10u);

  // Turning the collider off ends the contact at once, on both sides.
  shell->GetComponent<Collider>()->SetEnabled(false);
  // No step runs between the switch and these counts, so the Exit has to be sent from within
  // SetEnabled.
  EXPECT_EQ(floorLog->Count("CollisionExit:Shell"), 1);
  EXPECT_EQ(crateLog->Count("CollisionExit:Floor"), 1);
  Step(game, 20);
  // One Enter and one Exit: the steps after the switch must add neither a second Exit nor a new
  // Enter.
  EXPECT_EQ(floorLog->calls.size(), 2u);
  EXPECT_LT(crate->transform()->position().y, 0.0f);  // no collider left: it falls through
}

// Contacts are gathered only where a component of a side (or of its body's object) has a
// contact hook; the bodies collide all the same.
TEST(PhysicsContacts, PairsAreKeptOnlyWhereSomeoneListens) {
  enum class Listener { Nobody, Floor, Body, Part };
  for (Listener where : {Listener::Nobody, Listener::Floor, Listener::Body, Listener::Part}) {
    Game game;
    GameObject* floor = MakeFloor(game);
    GameObject* crate = game.CreateObject("Crate");
    crate->transform()->SetPosition({0, 1, 0});
    AddBody(crate);
    GameObject* shell = MakeBox(game, "Shell", Vector3(0));
    shell->transform()->SetParent(crate->transform(), false);
    // Nobody also ends up with the shell here, but the next line then adds no log to it.
    GameObject* on = where == Listener::Floor ? floor : where == Listener::Body ? crate : shell;
    ContactLog* log = where == Listener::Nobody ? nullptr : on->AddComponent<ContactLog>();
    Step(game, 50);
    const int which = static_cast<int>(where);
    // A 1 m box resting on a floor at y = 0 has its centre at 0.5, whether or not someone listens.
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f) << which;
    // With no listener the world must hold no pair at all; with one, just the pair of shell and
    // floor.
    EXPECT_EQ(game.Find<PhysicsWorld>()->bookkeeping().contactPairs, log ? 1 : 0) << which;
    if (!log) continue;
    // A log on the crate or on the shell hears the floor, and a log on the floor hears the shell
    // by the name of its collider's object.
    EXPECT_EQ(log->calls, (std::vector<std::string>{where == Listener::Floor ? "CollisionEnter:Shell" : "CollisionEnter:Floor"}))
        << which;
    EXPECT_GT(log->stays.size(), 10u) << which;
  }
  // A listener that arrives while the crate already rests hears the contact begin, then last.
  Game game;
  MakeFloor(game);
  GameObject* crate = MakeBox(game, "Crate", {0, 1, 0});
  AddBody(crate);
  Step(game, 50);
  auto* late = crate->AddComponent<ContactLog>();
  // Three steps leave room for the Enter and at least one Stay after it.
  Step(game, 3);
  EXPECT_EQ(late->calls, (std::vector<std::string>{"CollisionEnter:Floor"}));
  EXPECT_FALSE(late->stays.empty());
}

TEST(PhysicsContacts, DeactivatingAnObjectInsideATriggerSendsExit) {
  Game game;
  GameObject* zone = MakeBox(game, "Zone", Vector3(0), Vector3(4));
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* log = zone->AddComponent<ContactLog>();
  // The ball is created at x = -3, outside the 4 m zone, and then put at its centre without any
  // speed, so it stays inside until it is switched off.
  Rigidbody* ball = Slider(game, "Ball", 0);
  ball->transform()->SetPosition(Vector3(0));
  Step(game, 2);
  ASSERT_EQ(log->calls, (std::vector<std::string>{"TriggerEnter:Ball"}));
  ball->gameObject()->SetActive(false);
  // The Exit is expected before any further step, so SetActive itself must send it.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"TriggerEnter:Ball", "TriggerExit:Ball"}));
  ball->gameObject()->SetActive(true);
  Step(game, 2);
  // The Exit closed the first contact, so the ball coming back in the same place counts as a fresh
  // Enter.
  EXPECT_EQ(log->Count("TriggerEnter:Ball"), 2);
}

// Destroys the other side (or itself) from inside a callback.
class Smasher final : public Component {
 public:
  bool destroySelf = false;
  bool disableSelf = false;
  int calls = 0;
  void OnCollisionEnter(const Collision& c) override {
    ++calls;
    // Switching a collider off ends its contacts at once, so this can bring an Exit in the middle
    // of the round of Enters.
    if (disableSelf) GetComponent<Collider>()->SetEnabled(false);
    // Two Smashers that meet can both ask for the same object to be destroyed, as the floor and a
    // self-destroying ball do below.
    game().Destroy(destroySelf ? gameObject() : c.gameObject);
  }
  // A Stay counts and destroys just like an Enter, so an object that outlived its first contact
  // would show up as an extra call.
  void OnCollisionStay(const Collision& c) override { OnCollisionEnter(c); }
  void OnTriggerEnter(Collider& c) override {
    ++calls;
    game().Destroy(c.gameObject());
  }
};

TEST(PhysicsContacts, DestroyingDuringContactsIsSafe) {
  Game game;
  GameObject* floor = MakeFloor(game);
  auto* floorLog = floor->AddComponent<ContactLog>();
  auto* smasher = floor->AddComponent<Smasher>();
  std::vector<GameObject*> balls;
  for (int i = 0; i < 4; ++i) {
    // At y = 0.45 a ball of radius 0.5 is 0.05 m deep in the floor, so contact begins with the
    // first step. Centres 1.5 m apart keep the balls from touching each other.
    GameObject* b = MakeSphere(game, "Ball" + std::to_string(i), {i * 1.5f, 0.45f, 0});
    AddBody(b);
    b->AddComponent<ContactLog>();
    balls.push_back(b);
  }
  // One destroys itself as well, another turns its collider off in the middle of the calls.
  balls[1]->AddComponent<Smasher>()->destroySelf = true;
  auto* quitter = balls[2]->AddComponent<Smasher>();
  quitter->destroySelf = true;
  quitter->disableSelf = true;
  Step(game, 5);
  // One call for each ball: a fifth would mean that a destroyed ball came round again as a Stay or
  // a second Enter.
  EXPECT_EQ(smasher->calls, 4);
  int enters = 0, exits = 0;
  for (const std::string& c : floorLog->calls) {
    // rfind from position 0 can match only at the very start, so this is a prefix test whose
    // result adds 0 or 1.
    enters += c.rfind("CollisionEnter", 0) == 0;
    exits += c.rfind("CollisionExit", 0) == 0;
  }
  EXPECT_EQ(enters, exits);  // every Enter got its Exit, none without one
  EXPECT_EQ(game.Find("Ball0"), nullptr);
  // The floor has no body, so once the four balls are gone the world must count none.
  EXPECT_EQ(game.Find<PhysicsWorld>()->bodyCount(), 0);

  // A trigger destroying what enters it, while a body is destroyed outside the callbacks.
  GameObject* zone = MakeBox(game, "Zone", {0, 5, 0}, Vector3(3));
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  zone->AddComponent<Smasher>();
  // The balls start 0.3 m above the zone's top at y = 6.5 and 0.1 m apart. They fall in after
  // about 0.25 s, well within the 30 steps.
  for (int i = 0; i < 3; ++i) AddBody(MakeSphere(game, "Falling", {i * 0.5f - 0.5f, 7, 0}, 0.2f));
  Step(game, 30);
  EXPECT_EQ(game.FindGameObjectsWithTag("Untagged").size(), 2u);  // the floor and the zone remain
  // More steps over the emptied scene, with no check of their own: they must simply run through.
  Step(game, 10);
}

TEST(PhysicsContacts, IgnoredPairsAndLayersDoNotCollide) {
  struct Case {
    const char* name;
    // The setup gets both colliders when they are already in the running scene, so each rule has
    // to work on live objects.
    std::function<void(Collider& ball, Collider& floor)> setup;
    bool fallsThrough;
  };
  const Case cases[] = {
      {"nothing ignored", [](Collider&, Collider&) {}, false},
      {"pair ignored", [](Collider& a, Collider& b) { Physics::IgnoreCollision(a, b); }, true},
      {"pair ignored, then not", [](Collider& a, Collider& b) {
         Physics::IgnoreCollision(a, b);
         // The arguments are swapped on purpose: undoing a pair must not depend on their order.
         Physics::IgnoreCollision(b, a, false);
       }, false},
      {"pair ignored, kept over deactivation", [](Collider& a, Collider& b) {
         Physics::IgnoreCollision(a, b);
         // Going off and on again must not make the ball forget the ignored pair.
         a.gameObject()->SetActive(false);
         a.gameObject()->SetActive(true);
       }, true},
      {"layers ignored", [](Collider& a, Collider& b) {
         a.gameObject()->SetLayer(9);
         b.gameObject()->SetLayer(10);
         // The ball is on 9 and the floor on 10, so the matrix is given the pair the other way
         // round.
         Physics::IgnoreLayerCollision(10, 9);
       }, true},
      {"other layers ignored", [](Collider& a, Collider& b) {
         a.gameObject()->SetLayer(9);
         b.gameObject()->SetLayer(10);
         // Layer 9 ignores itself here, which says nothing about 9 against 10, so the ball still
         // lands.
         Physics::IgnoreLayerCollision(9, 9);
       }, false},
      {"layer changed after the matrix", [](Collider& a, Collider&) {
         Physics::IgnoreLayerCollision(0, 4);
         // The rule for 0 and 4 exists before the ball is on layer 4, so the change of layer alone
         // has to bring it into force; the floor stays on layer 0.
         a.gameObject()->SetLayer(4);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    GameObject* floor = MakeFloor(game);
    auto* log = floor->AddComponent<ContactLog>();
    GameObject* ball = MakeSphere(game, "Ball", {0, 1, 0});
    AddBody(ball);
    game.Frame(0.02f);
    c.setup(*ball->GetComponent<Collider>(), *floor->GetComponent<Collider>());
    Step(game, 60);
    // After 1.2 s of free fall from y = 1 the ball is near -6, while a landed one rests at 0.5, so
    // -1 tells the two apart clearly.
    EXPECT_EQ(ball->transform()->position().y < -1, c.fallsThrough);
    EXPECT_EQ(log->calls.empty(), c.fallsThrough);
  }
}

TEST(PhysicsContacts, LayerMatrixIsSymmetricAndChecksItsInput) {
  Game game;
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
  Physics::IgnoreLayerCollision(3, 7);
  // Set as (3, 7) and read as (7, 3): one call must fill both halves of the matrix.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 3));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
  Physics::IgnoreLayerCollision(7, 3, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
  // The errors below are provoked, so the echo is off meanwhile; they are still counted.
  Log::SetEcho(false);
  const std::size_t before = Log::errorCount();
  // Layers run from 0 to 31, one for each bit of a mask, so 32 and -1 are the nearest values
  // outside. Each bad call must log one error and change nothing.
  Physics::IgnoreLayerCollision(3, 32);
  Physics::IgnoreLayerCollision(-1, 0);
  Log::SetEcho(true);
  EXPECT_EQ(Log::errorCount(), before + 2);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 32));
  EXPECT_TRUE(Near(Physics::gravity(), {0, -9.81f, 0}, 1e-6f));
  // At the default gravity ten steps would drop the ball by roughly 0.2 m, far beyond the
  // tolerance below, so standing still shows that the new value is used.
  Physics::SetGravity({0, 0, 0});
  Rigidbody* rb = AddBody(MakeSphere(game, "Floater", Vector3(0)));
  Step(game, 10);
  EXPECT_TRUE(Near(rb->transform()->position(), Vector3(0), 1e-6f));
}

}  // namespace
}  // namespace engine::physics_test
