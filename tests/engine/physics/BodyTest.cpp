// Bodies under gravity, forces, explosions, kinematic motion, compounds, joints, determinism.
#include <cmath>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine::physics_test {
namespace {

// Runs small physics scenes and checks the resulting motion against values worked out by hand. The
// tests build a fresh Game, add objects through the support helpers, advance it with Frame or
// Step, and read back velocities, positions, contacts or the counts of PhysicsWorld. Where a force
// acts matters: some effects show in the velocity right after the call, others only after the next
// 0.02 s frame, so the order of calls, frames and checks is part of what is tested. One scene is
// also run twice to compare exact results.
TEST(PhysicsBody, DroppedBallLandsWithinAFrameOfTheAnalyticTime) {
  Game game;
  MakeFloor(game);
  GameObject* ball = MakeSphere(game, "Ball", {0, 5.5f, 0});  // 5 m above the floor
  AddBody(ball);
  auto* log = ball->AddComponent<ContactLog>();
  // Time to fall d from rest is sqrt(2d / g): sqrt(10 / 9.81) is about 1.01 s. Landing is only
  // noticed at the end of a frame, hence the tolerance of one frame below. If no contact comes
  // within 100 frames, landed stays -1 and the comparison fails.
  const float expected = std::sqrt(2 * 5.0f / 9.81f);
  float landed = -1;
  for (int frame = 1; frame <= 100 && landed < 0; ++frame) {
    game.Frame(0.02f);
    if (log->Count("CollisionEnter:Floor") > 0) landed = frame * 0.02f;
  }
  EXPECT_NEAR(landed, expected, 0.02f + 1e-4f);
  // Free fall for 1.01 s gives about 9.9 m/s, so -9 leaves room for the step size.
  EXPECT_LT(log->lastEnter.relativeVelocity.y, -9.0f);  // ball minus floor, just before the hit
  EXPECT_GT(log->lastEnter.impulse.y, 0.0f);
  ASSERT_FALSE(log->lastEnter.contacts.empty());
  EXPECT_TRUE(Near(log->lastEnter.contacts[0].normal, {0, 1, 0}, 1e-3f));
  Step(game, 150);
  // At rest the ball's centre is one radius, 0.5, above the floor's top at y = 0.
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
  EXPECT_LT(Magnitude(ball->GetComponent<Rigidbody>()->velocity()), 0.05f);
}

TEST(PhysicsBody, ForceModesChangeVelocityAsDocumented) {
  // The two speeds tell the modes apart: an impulse or velocity change shows at once, while a
  // force or acceleration waits for the step to integrate it.
  struct Case {
    ForceMode mode;
    float afterCall;  // velocity along x at once
    float afterStep;
  };
  // mass 2, push 10 along x, one 0.02 s step
  const Case cases[] = {{ForceMode::Force, 0, 0.1f},
                        {ForceMode::Acceleration, 0, 0.2f},
                        {ForceMode::Impulse, 5, 5},
                        {ForceMode::VelocityChange, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Game game;
    GameObject* go = MakeBox(game, "Box", Vector3(0));
    Rigidbody* rb = AddBody(go, 2);
    rb->useGravity = false;
    game.Frame(0.02f);
    // For a push of 10 on mass 2, Force gives 10 / 2 * 0.02 = 0.1 and Acceleration ignores the
    // mass, 10 * 0.02 = 0.2. Impulse gives 10 / 2 = 5 and VelocityChange the full 10.
    rb->AddForce({10, 0, 0}, c.mode);
    EXPECT_NEAR(rb->velocity().x, c.afterCall, 1e-4f);
    game.Frame(0.02f);
    EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-4f);
    game.Frame(0.02f);  // a continuous force is spent after one step
    EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-4f);
  }
}

TEST(PhysicsBody, TorqueFreezingAndKinematicBodiesIgnoringForces) {
  Game game;
  Rigidbody* spinner = AddBody(MakeSphere(game, "Spinner", {0, 0, 0}), 1);
  spinner->useGravity = false;
  // Without angular drag the spin is not slowed during the step, so the limit can be compared
  // closely below.
  spinner->angularDrag = 0;
  Rigidbody* frozen = AddBody(MakeBox(game, "Frozen", {5, 0, 0}), 1);
  frozen->useGravity = false;
  frozen->constraints = RigidbodyConstraints::FreezePositionX;
  frozen->freezeRotation = true;
  Rigidbody* kinematic = AddBody(MakeBox(game, "Kinematic", {-5, 0, 0}), 1);
  kinematic->isKinematic = true;
  game.Frame(0.02f);

  spinner->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  EXPECT_TRUE(Near(spinner->angularVelocity(), {0, 2, 0}, 1e-3f));
  // Added to the 2 already there this asks for 102 rad/s, which the step must cut to
  // maxAngularVelocity.
  spinner->AddTorque({0, 100, 0}, ForceMode::VelocityChange);
  game.Frame(0.02f);
  EXPECT_NEAR(Magnitude(spinner->angularVelocity()), spinner->maxAngularVelocity, 1e-3f);

  // The same push goes along x and y, so the free axis proves that the force arrived: y gains
  // about 10 * 0.02 = 0.2 m while x stays at 5.
  frozen->AddForce({10, 10, 0}, ForceMode::VelocityChange);
  frozen->AddTorque({5, 5, 5}, ForceMode::VelocityChange);
  game.Frame(0.02f);
  EXPECT_NEAR(frozen->transform()->position().x, 5, 1e-5f);
  EXPECT_GT(frozen->transform()->position().y, 0.1f);
  EXPECT_LT(Angle(frozen->transform()->rotation(), IdentityQuaternion()), 1e-3f);

  kinematic->AddForce({100, 0, 0}, ForceMode::VelocityChange);
  game.Frame(0.02f);
  EXPECT_TRUE(Near(kinematic->transform()->position(), {-5, 0, 0}));

  spinner->Sleep();
  EXPECT_TRUE(spinner->IsSleeping());
  // No frame runs between the force and the check, so the force itself must wake the body.
  spinner->AddForce({1, 0, 0}, ForceMode::Impulse);
  EXPECT_FALSE(spinner->IsSleeping());
}

TEST(PhysicsBody, ExplosionPushesOutwardWithLinearFalloff) {
  Game game;
  const Vector3 centre(0, 0, 0);
  struct Probe {
    Vector3 position;
    float expectedSpeed;  // impulse 12 over mass 1, scaled by 1 - distance / 3
  };
  // Distance is measured to the body's centre, not its surface: at 1 m the speed is 12 * (1 - 1/3)
  // = 8, at 2 m it is 4, at 1.5 m it is 6. The last probe, 4 m away, is outside the radius of 3
  // and must stay still.
  const Probe probes[] = {{{1, 0, 0}, 8}, {{0, 0, -2}, 4}, {{0, 1.5f, 0}, 6}, {{4, 0, 0}, 0}};
  std::vector<Rigidbody*> bodies;
  for (const Probe& p : probes) {
    Rigidbody* rb = AddBody(MakeSphere(game, "Probe", p.position, 0.2f));
    rb->useGravity = false;
    bodies.push_back(rb);
  }
  game.Frame(0.02f);
  for (Rigidbody* rb : bodies) rb->AddExplosionForce(12, centre, 3, 0, ForceMode::Impulse);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(i);
    const Vector3 v = bodies[i]->velocity();
    EXPECT_NEAR(Magnitude(v), probes[i].expectedSpeed, 1e-3f);
    // A body that was not pushed has no direction to compare.
    if (probes[i].expectedSpeed > 0) {
      EXPECT_GT(Dot(Normalized(v), Normalized(probes[i].position - centre)), 0.999f);
    }
  }
  // An upwards modifier lifts a body level with the blast.
  Rigidbody* side = bodies[0];
  // Clears the 8 m/s of the first blast, so that both components checked below come from the
  // second one alone. Without the modifier the push on this body would be purely along x.
  side->SetVelocity(Vector3(0));
  side->AddExplosionForce(12, centre, 3, 1, ForceMode::Impulse);
  EXPECT_GT(side->velocity().y, 0.5f);
  EXPECT_GT(side->velocity().x, 0.5f);
}

TEST(PhysicsBody, KinematicBodyFollowsItsTransformAndPushes) {
  Game game;
  MakeFloor(game);
  GameObject* pusher = MakeBox(game, "Pusher", {-3, 0.5f, 0});
  Rigidbody* kin = AddBody(pusher, 10);
  kin->isKinematic = true;
  GameObject* crate = MakeBox(game, "Crate", {0, 0.5f, 0});
  AddBody(crate, 1);
  Step(game, 10);
  // 100 moves of 0.04 m take the pusher from x = -3 to 1. Its front face then stands at 1.5, so a
  // crate pushed ahead of it has its centre near x = 2.
  for (int i = 0; i < 100; ++i) {
    pusher->transform()->Translate({0.04f, 0, 0}, Space::World);  // 2 m/s
    game.Frame(0.02f);
  }
  EXPECT_TRUE(Near(pusher->transform()->position(), {1, 0.5f, 0}, 1e-4f));  // never pushed back or dropped
  EXPECT_GT(crate->transform()->position().x, 1.4f);

  kin->MovePosition({5, 3, 5});
  EXPECT_TRUE(Near(pusher->transform()->position(), {1, 0.5f, 0}, 1e-4f));  // moves during the step
  game.Frame(0.02f);
  EXPECT_TRUE(Near(pusher->transform()->position(), {5, 3, 5}, 1e-4f));
  RaycastHit hit;
  // Coming from above, the ray must meet the pusher first, which shows that queries find the
  // collider at its new place and not only that the transform moved.
  ASSERT_TRUE(Physics::Raycast({5, 10, 5}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject(), pusher);
}

TEST(PhysicsBody, ChildCollidersFormOneCompoundBody) {
  Game game;
  MakeFloor(game);
  GameObject* root = game.CreateObject("Dumbbell");
  root->transform()->SetPosition({0, 3, 0});
  Rigidbody* rb = AddBody(root, 2);
  // The root has the only Rigidbody and no collider of its own; its shape comes from the two
  // balls. As they are equal and sit at x = -1 and 1, the mass centre falls on the root.
  for (float x : {-1.0f, 1.0f}) {
    GameObject* end = MakeSphere(game, "End", Vector3(0), 0.5f);
    end->transform()->SetParent(root->transform(), false);
    end->transform()->SetLocalPosition({x, 0, 0});
  }
  auto* log = root->AddComponent<ContactLog>();
  game.Frame(0.02f);
  EXPECT_TRUE(Near(rb->worldCenterOfMass(), root->transform()->position(), 1e-4f));
  for (const RaycastHit& h : Physics::RaycastAll({-1, 10, 0}, {0, -1, 0}, 20)) {
    // The ray goes on through the left ball to the floor, which has no part in this check. For a
    // ball, the collider is the child's, but the body and transform reported are the root's.
    if (h.collider->gameObject()->name() != "End") continue;
    EXPECT_EQ(h.rigidbody, rb);
    EXPECT_EQ(h.transform, root->transform());
  }
  Step(game, 150);
  EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.03f);  // resting on both balls
  EXPECT_NEAR(root->transform()->position().x, 0, 0.05f);
  EXPECT_GE(log->Count("CollisionEnter:Floor"), 1);  // the body's object hears its children
  // Neither the child balls nor the static floor may add a body of their own.
  EXPECT_EQ(game.Find<PhysicsWorld>()->bodyCount(), 1);

  // An offset collider moves the mass centre with it.
  GameObject* lop = game.CreateObject("Lopsided");
  lop->transform()->SetPosition({10, 5, 0});
  lop->AddComponent<SphereCollider>()->center = {1, 0, 0};
  Rigidbody* lopBody = AddBody(lop);
  game.Frame(0.02f);
  // Measured from the transform's current position, because the body has already begun to fall.
  EXPECT_NEAR(lopBody->worldCenterOfMass().x - lop->transform()->position().x, 1, 1e-3f);
}

TEST(PhysicsBody, TwoBodyRagdollStaysJoined) {
  Game game;
  MakeFloor(game);
  // Builds a 1 m capsule with a body of mass 3. With centres at y = 3 and y = 2, the ends of the
  // two limbs meet at y = 2.5, where the joint goes.
  auto limb = [&](const char* name, Vector3 pos) {
    GameObject* go = game.CreateObject(name);
    go->transform()->SetPosition(pos);
    auto* c = go->AddComponent<CapsuleCollider>();
    c->radius = 0.15f;
    c->height = 1;
    return AddBody(go, 3);
  };
  Rigidbody* upper = limb("Upper", {0, 3, 0});
  Rigidbody* lower = limb("Lower", {0, 2, 0});
  auto* joint = lower->gameObject()->AddComponent<CharacterJoint>();
  joint->connectedBody = upper;
  // In the lower limb's own space this is its top end, the same world point as the upper limb's
  // bottom end.
  joint->anchor = {0, 0.5f, 0};
  joint->axis = {0, 1, 0};
  joint->swingAxis = {1, 0, 0};
  // Pushing only the upper limb makes the joint drag the lower one along, so it is under load
  // during the fall.
  upper->AddForce({3, 0, 1}, ForceMode::VelocityChange);
  float worst = 0;
  for (int i = 0; i < 200; ++i) {
    game.Frame(0.02f);
    // Both local points start at the joint. Their largest distance over all 200 frames is kept, so
    // a brief separation counts even if the limbs come together again.
    const Vector3 a = upper->transform()->TransformPoint({0, -0.5f, 0});
    const Vector3 b = lower->transform()->TransformPoint({0, 0.5f, 0});
    worst = std::max(worst, Distance(a, b));
  }
  EXPECT_TRUE(joint->isJoined());
  EXPECT_EQ(game.Find<PhysicsWorld>()->jointCount(), 1);
  EXPECT_LT(worst, 0.05f);
  EXPECT_LT(upper->transform()->position().y, 1.0f);  // both fell to the floor

  joint->SetEnabled(false);
  // Disabling takes the joint out of the world at once, without a frame in between.
  EXPECT_EQ(game.Find<PhysicsWorld>()->jointCount(), 0);
  upper->gameObject()->SetActive(false);  // a joined body leaving must not leave a dangling constraint
  joint->SetEnabled(true);
  Step(game, 5);
  EXPECT_FALSE(joint->isJoined());
  // Only the body comes back here; the joint is left alone and must join again by itself within
  // the next steps.
  upper->gameObject()->SetActive(true);
  Step(game, 5);
  EXPECT_TRUE(joint->isJoined());
}

// Same scene and inputs: the same positions, bit for bit.
std::vector<Vector3> SimulatePile() {
  Game game;
  MakeFloor(game);
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 24; ++i) {
    // Six layers of four, where i / 4 is a whole-number division: box 5 stands at x = -0.4, y =
    // 1.55, z = 0.4. Columns are 0.6 m apart but boxes are 1 m wide, so neighbours start
    // overlapped and the solver has many contacts to resolve.
    GameObject* go = MakeBox(game, "Box", {(i % 4) * 0.6f - 1, 0.5f + (i / 4) * 1.05f, (i % 3) * 0.2f});
    go->transform()->SetEulerAngles({0, i * 7.0f, 0});
    AddBody(go, 1 + (i % 3));
    boxes.push_back(go);
  }
  Step(game, 30);
  // The blast comes after 30 steps, so the comparison covers both the settling pile and bodies
  // thrown about by an impulse.
  for (GameObject* b : boxes) b->GetComponent<Rigidbody>()->AddExplosionForce(40, {0, 0, -1}, 8, 1, ForceMode::Impulse);
  Step(game, 120);
  std::vector<Vector3> out;
  for (GameObject* b : boxes) out.push_back(b->transform()->position());
  return out;
}

TEST(PhysicsBody, SameInputsGiveTheSameResults) {
  // Each run has its own Game, and the first is gone before the second starts, so anything left
  // over from it that affects the simulation would show up as a difference.
  const std::vector<Vector3> first = SimulatePile();
  const std::vector<Vector3> second = SimulatePile();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Compared exactly, without a tolerance: small differences in contact handling grow in a pile,
    // and a tolerance would hide where they begin.
    EXPECT_EQ(first[i].x, second[i].x) << i;
    EXPECT_EQ(first[i].y, second[i].y) << i;
    EXPECT_EQ(first[i].z, second[i].z) << i;
  }
}

TEST(PhysicsBody, ScenariosReachBodiesThroughReflection) {
  Game game;
  // Describes the scene as data, so component types, fields and the interpolation value are looked
  // up by name. Gravity is off and drag is 0 to leave the velocities below to the calls alone.
  std::optional<Value> scene = ParseJson(R"([
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Ball", "position": [0, 0.5, 0], "components": [
      {"type": "SphereCollider", "radius": 0.5},
      {"type": "Rigidbody", "mass": 2, "drag": 0, "useGravity": false, "interpolation": "Interpolate"}]},
    {"name": "Zone", "position": [5, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0]}]}
  ])");
  ASSERT_TRUE(scene.has_value());
  ASSERT_TRUE(game.content().LoadSceneValue(game.activeScene(), *scene, "inline"));
  EXPECT_EQ(game.content().errorCount(), 0u);
  game.Frame(0.02f);
  auto* rb = game.Find("Ball")->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 2);
  EXPECT_FALSE(rb->useGravity);
  EXPECT_TRUE(game.Find("Zone")->GetComponent<BoxCollider>()->isTrigger);

  // Arguments arrive as generic values: a list of three numbers stands for the vector and a text
  // for the force mode. VelocityChange acts at once, so mass 2 does not matter.
  EXPECT_TRUE(rb->Invoke("AddForce", {Value(Value::List{4, 0, 0}), Value("VelocityChange")}));
  EXPECT_NEAR(rb->velocity().x, 4, 1e-4f);
  EXPECT_TRUE(rb->Invoke("AddForce", {Value(Value::List{0, 0, 2})}));  // Force by default
  EXPECT_TRUE(rb->Invoke("AddExplosionForce", {Value(10), Value(Value::List{0, 0, -1}), Value(5)}));
  // The two calls below are meant to fail, one for a missing argument and one for text in place of
  // a vector. The echo is off only around them.
  Log::SetEcho(false);
  EXPECT_FALSE(rb->Invoke("AddForce", {}));
  EXPECT_FALSE(rb->Invoke("AddForce", {Value("sideways")}));
  Log::SetEcho(true);
  const FieldInfo* velocity = rb->type().FindField("velocity");
  ASSERT_NE(velocity, nullptr);
  // Setting the field replaces the whole velocity, so the x of 4 from the earlier call is gone
  // when it is read back as 0, 3, 0.
  EXPECT_EQ(velocity->set(*rb, Value(Value::List{0, 3, 0}), {}), "");
  EXPECT_NEAR(rb->velocity().y, 3, 1e-4f);
  EXPECT_EQ(rb->type().FindField("velocity")->get(*rb), Value(Value::List{0.0, 3.0, 0.0}));
  const FieldInfo* attached = game.Find("Ball")->GetComponent<SphereCollider>()->type().FindField("attachedRigidbody");
  ASSERT_NE(attached, nullptr);
  // The cast makes the expected value a reference to a Component, the form in which the field
  // hands out the body.
  EXPECT_EQ(attached->get(*game.Find("Ball")->GetComponent<SphereCollider>()), Value(static_cast<Component*>(rb)));
  // These methods are only looked up, not called; a renamed or unregistered one is reported by its
  // name.
  for (const char* m : {"AddForceAtPosition", "AddTorque", "AddRelativeTorque", "MovePosition", "MoveRotation", "Sleep", "WakeUp"})
    EXPECT_NE(rb->type().FindMethod(m), nullptr) << m;
}

}  // namespace
}  // namespace engine::physics_test
