// Ray, line, sphere casts and overlap tests against every shape, with masks and triggers.
#include <functional>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine::physics_test {
namespace {

// The two distances have no default but follow members that do, so an entry of the table has to
// spell out mask, triggers and the global flag before it can give them.
struct CastCase {
  const char* name;
  std::function<void(Game&)> build;  // one target somewhere along +Z from the origin
  int mask = Physics::kAllLayers;
  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
  // Copied into the world before the casts; it matters only where triggers is UseGlobal.
  bool globalHitsTriggers = true;
  float rayDistance;     // < 0: no hit
  float sphereDistance;  // 0.25 m sphere; < 0: no hit
  // Points back at the origin, as for any face met head on; the turned box is the entry that
  // replaces it.
  Vector3 normal{0, 0, -1};
};

// The test finds the object to be hit by this name, so each entry has to create one called Target.
GameObject* Target(Game& g) { return g.CreateObject("Target"); }

// Distances are worked out by hand. A 1 m box at z = 5 has its face at 4.5, and a 0.25 m sphere
// stops that much earlier, at 4.25. On the box turned by 30 degrees the ray meets the slanted face
// 0.5 / cos 30° = 0.577 m before the centre, at 4.423. The sphere's centre stops 0.75 / cos 30° =
// 0.866 m before it, at 4.134.
std::vector<CastCase> CastCases() {
  const float kMiss = -1;
  return {
      {"box", [](Game& g) { MakeBox(g, "Target", {0, 0, 5}); }, Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 4.5f, 4.25f},
      {"sphere", [](Game& g) { MakeSphere(g, "Target", {0, 0, 5}); }, Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 4.5f, 4.25f},
      {"capsule along z",
       [](Game& g) {
         auto* c = Target(g)->AddComponent<CapsuleCollider>();
         c->transform()->SetPosition({0, 0, 5});
         // Direction 2 lays the capsule along z, so the ray meets its tip 1 m before the centre: 5
         // - 1 = 4.
         c->direction = 2;
       },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 4.0f, 3.75f},
      {"capsule along y",
       [](Game& g) {
         auto* c = Target(g)->AddComponent<CapsuleCollider>();
         // The direction is left at its default, along y, so the ray meets the side at the radius
         // of 0.5 m.
         c->transform()->SetPosition({0, 0, 5});
       },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 4.5f, 4.25f},
      {"mesh box",
       [](Game& g) { Target(g)->AddComponent<MeshCollider>()->AddBox({0, 0, 5}, Vector3(1)); },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 4.5f, 4.25f},
      {"scaled box",
       [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->transform()->SetLocalScale(Vector3(2)); },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 4.0f, 3.75f},
      {"box under a scaled parent, centre offset",
       [](Game& g) {
         GameObject* parent = g.CreateObject("Parent");
         // The scale reaches the child's offset as well as its size: the centre goes to 2 × 3 = 6
         // and the near face to 6 - 1.5 = 4.5.
         parent->transform()->SetLocalScale({1, 1, 3});
         GameObject* t = g.CreateObject("Target", parent->transform());
         auto* b = t->AddComponent<BoxCollider>();
         b->center = {0, 0, 2};  // 6 m out once scaled; 3 m deep
         b->size = {1, 1, 1};
       },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 4.5f, 4.25f},
      {"box turned 30 degrees",
       [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->transform()->SetEulerAngles({0, 30, 0}); },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 5 - 0.5f / std::cos(kPi / 6), 5 - 0.75f / std::cos(kPi / 6),
       Vector3(-0.5f, 0, -std::cos(kPi / 6))},
      {"sphere on a body, child collider",
       [](Game& g) {
         GameObject* body = g.CreateObject("Body");
         body->transform()->SetPosition({0, 0, 5});
         AddBody(body)->isKinematic = true;
         GameObject* t = g.CreateObject("Target", body->transform());
         // The centre is offset from an object that itself sits on the body at z = 5, so the
         // sphere lies at 6 and its surface starts at 5.5.
         t->AddComponent<SphereCollider>()->center = {0, 0, 1};
       },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 5.5f, 5.25f},
      {"masked out", [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->SetLayer(8); }, ~(1 << 8), QueryTriggerInteraction::UseGlobal, true, kMiss, kMiss},
      {"masked in", [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->SetLayer(8); }, 1 << 8, QueryTriggerInteraction::UseGlobal, true, 4.5f, 4.25f},
      {"trigger, default", [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->GetComponent<BoxCollider>()->isTrigger = true; },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, 4.5f, 4.25f},
      {"trigger, ignored", [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->GetComponent<BoxCollider>()->isTrigger = true; },
       Physics::kAllLayers, QueryTriggerInteraction::Ignore, true, kMiss, kMiss},
      {"trigger, global off", [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->GetComponent<BoxCollider>()->isTrigger = true; },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, false, kMiss, kMiss},
      {"trigger, collide despite global off",
       [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->GetComponent<BoxCollider>()->isTrigger = true; },
       Physics::kAllLayers, QueryTriggerInteraction::Collide, false, 4.5f, 4.25f},
      {"disabled collider", [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->GetComponent<BoxCollider>()->SetEnabled(false); },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, kMiss, kMiss},
      {"inactive object", [](Game& g) { MakeBox(g, "Target", {0, 0, 5})->SetActive(false); },
       Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, kMiss, kMiss},
      {"beyond max distance", [](Game& g) { MakeBox(g, "Target", {0, 0, 50}); }, Physics::kAllLayers,
       QueryTriggerInteraction::UseGlobal, true, kMiss, kMiss},
      {"behind the origin", [](Game& g) { MakeBox(g, "Target", {0, 0, -5}); }, Physics::kAllLayers,
       QueryTriggerInteraction::UseGlobal, true, kMiss, kMiss},
  };
}

TEST(PhysicsQuery, RayAndSphereCastsAgainstEachShape) {
  for (const CastCase& c : CastCases()) {
    SCOPED_TRACE(c.name);
    Game game;
    c.build(game);
    // Set on the world of this Game, before the first cast, since UseGlobal looks here.
    game.Find<PhysicsWorld>()->queriesHitTriggers = c.globalHitsTriggers;
    GameObject* target = nullptr;
    // Walking the scene's own list also reaches the target that was switched off, so the check
    // below holds for that entry too.
    for (const auto& o : game.activeScene().objects())
      if (o->name() == "Target") target = o.get();
    ASSERT_NE(target, nullptr);

    RaycastHit hit;
    const bool rayHit = Physics::Raycast(Vector3(0), {0, 0, 1}, hit, 20, c.mask, c.triggers);
    EXPECT_EQ(rayHit, c.rayDistance >= 0);
    // The details are compared only when a hit was both wanted and found; a wrong outcome has
    // already failed above.
    if (rayHit && c.rayDistance >= 0) {
      EXPECT_NEAR(hit.distance, c.rayDistance, 2e-3f);
      // The ray starts at the origin with a unit direction, so the hit's z is the distance itself.
      EXPECT_TRUE(Near(hit.point, {0, 0, c.rayDistance}, 2e-3f));
      EXPECT_TRUE(Near(hit.normal, c.normal, 1e-2f));
      EXPECT_EQ(hit.collider->gameObject(), target);
      EXPECT_EQ(hit.rigidbody, hit.collider->attachedRigidbody());
      // A collider on a body reports the body's transform, which for the child collider is the
      // parent's and not the target's.
      EXPECT_EQ(hit.transform, hit.rigidbody ? hit.rigidbody->transform() : target->transform());
    }
    EXPECT_EQ(Physics::Raycast(Vector3(0), {0, 0, 1}, 20, c.mask, c.triggers), rayHit);
    // Each scene holds a single collider, so the list has one entry or none.
    EXPECT_EQ(Physics::RaycastAll(Vector3(0), {0, 0, 1}, 20, c.mask, c.triggers).size(), rayHit ? 1u : 0u);
    // The segment ends at z = 20, the same reach as the rays above, so the answers must agree.
    EXPECT_EQ(Physics::Linecast(Vector3(0), {0, 0, 20}, c.mask, c.triggers), rayHit);

    RaycastHit sphereHit;
    const bool swept = Physics::SphereCast(Vector3(0), 0.25f, {0, 0, 1}, sphereHit, 20, c.mask, c.triggers);
    EXPECT_EQ(swept, c.sphereDistance >= 0);
    if (swept && c.sphereDistance >= 0) {
      // The distance is how far the sphere's centre travels, not where it touches. Sweeps get ten
      // times the tolerance of rays.
      EXPECT_NEAR(sphereHit.distance, c.sphereDistance, 0.02f);
      EXPECT_EQ(sphereHit.collider->gameObject(), target);
      // A dot product above 0.95 lets the normal lean by up to about 18 degrees.
      EXPECT_GT(Dot(sphereHit.normal, c.normal), 0.95f);
    }
    EXPECT_EQ(Physics::SphereCastAll(Vector3(0), 0.25f, {0, 0, 1}, 20, c.mask, c.triggers).size(), swept ? 1u : 0u);
  }
}

TEST(PhysicsQuery, AllHitsComeNearestFirstOncePerCollider) {
  Game game;
  // The farthest box is created first, so an answer in order of creation would fail the check
  // below.
  MakeBox(game, "Far", {0, 0, 9});
  MakeBox(game, "Near", {0, 0, 3});
  MakeBox(game, "Zone", {0, 0, 4.5f}, Vector3(1, 1, 0.2f))->GetComponent<BoxCollider>()->isTrigger = true;
  game.CreateObject("Wall")->AddComponent<MeshCollider>()->AddBox({0, 0, 6}, Vector3(1));  // a mesh has two faces in the way
  // Spans x = 2.5 to 3.5, clear of the ray and of the 0.3 m sphere.
  MakeBox(game, "Aside", {3, 0, 6});

  std::vector<std::string> names;
  std::vector<float> distances;
  for (const RaycastHit& h : Physics::RaycastAll(Vector3(0), {0, 0, 1})) {
    names.push_back(h.collider->gameObject()->name());
    distances.push_back(h.distance);
  }
  // The faces lie at z = 2.5, 4.4, 5.5 and 8.5. The default arguments let the trigger in, and the
  // wall is listed once although the ray passes through two of its faces.
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Zone", "Wall", "Far"}));
  EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));

  names.clear();
  for (const RaycastHit& h : Physics::SphereCastAll(Vector3(0), 0.3f, {0, 0, 1}, kInfinity, Physics::kAllLayers,
                                                   QueryTriggerInteraction::Ignore))
    names.push_back(h.collider->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Wall", "Far"}));
}

TEST(PhysicsQuery, CastsStartingInsideIgnoreTheColliderTheyStartIn) {
  Game game;
  // Three shapes lie round the start, a box, a sphere and a mesh room with walls 4 m away, and one
  // box stands outside them all.
  MakeBox(game, "Around", {0, 0, 0}, Vector3(2));
  MakeSphere(game, "Ball", {0, 0, 0}, 3);
  game.CreateObject("Room")->AddComponent<MeshCollider>()->AddBox({0, 0, 0}, Vector3(8));
  MakeBox(game, "Ahead", {0, 0, 10});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0), {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Ahead");  // the room's inner faces are back faces
  // Sphere casts meet mesh triangles from either side.
  ASSERT_TRUE(Physics::SphereCast(Vector3(0), 0.5f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Room");
  // The room's inner face is at z = 4, and a sphere of radius 0.5 stops with its centre at 3.5.
  EXPECT_NEAR(hit.distance, 3.5f, 0.02f);
  // This start is outside the room. The sphere's front is at 8.9 and the box begins at 9.5, which
  // leaves 0.6 m. From 9.05, as tried last, the front would be at 9.55, already 0.05 m inside.
  ASSERT_TRUE(Physics::SphereCast({0, 0, 8.4f}, 0.5f, {0, 0, 1}, hit, 5));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Ahead");
  EXPECT_NEAR(hit.distance, 0.6f, 0.02f);
  // Overlapping at the start counts as inside.
  EXPECT_FALSE(Physics::SphereCast({0, 0, 9.05f}, 0.5f, {0, 0, 1}, hit, 5));
}

TEST(PhysicsQuery, MovedStaticAndKinematicCollidersAreSeenAtOnce) {
  Game game;
  GameObject* wall = MakeBox(game, "Wall", {0, 0, 5});
  GameObject* parent = game.CreateObject("Parent");
  GameObject* child = MakeBox(game, "Child", {0, 0, 0});
  child->transform()->SetParent(parent->transform());
  GameObject* mover = MakeBox(game, "Mover", {0, 0, -20});
  AddBody(mover)->isKinematic = true;
  // One frame settles everything in the world first, so that the checks below are about later
  // moves and not about the first placing.
  game.Frame(0.02f);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  // The ray starts at z = -10, with the mover behind it at -20, and meets the child at the origin
  // before the wall at 5.
  EXPECT_EQ(hit.collider->gameObject(), child);
  parent->transform()->SetPosition({0, 3, 0});  // moves the child with it
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  // Lifted by 3 m the child spans y = 2.5 to 3.5 and clears the line. No frame has run since the
  // move, so the query has to notice it alone.
  EXPECT_EQ(hit.collider->gameObject(), wall);
  wall->transform()->SetPosition({10, 0, 5});
  // The wall now spans x = 9.5 to 10.5, so nothing is left on the line.
  EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  mover->transform()->SetPosition({0, 0, 2});
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject(), mover);
  // The mover's near face is at z = 1.5, and 1.5 + 10 = 11.5.
  EXPECT_NEAR(hit.distance, 11.5f, 1e-3f);

  // Shape fields are read at the next step.
  wall->GetComponent<BoxCollider>()->size = {30, 1, 1};
  // Centred at x = 10 and 30 m wide, the wall reaches from -5 to 25 and so crosses the line again
  // once this frame has read the size.
  game.Frame(0.02f);
  // The mover stands in front of the wall and has to go before the ray can reach it.
  mover->SetActive(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject(), wall);
}

TEST(PhysicsQuery, OverlapsFindWhatTouchesTheVolume) {
  Game game;
  MakeBox(game, "A", {0, 0, 0});
  MakeSphere(game, "B", {2, 0, 0});
  MakeBox(game, "Zone", {0, 0, 2})->GetComponent<BoxCollider>()->isTrigger = true;
  MakeBox(game, "Far", {10, 0, 0})->SetLayer(3);

  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject()->name());
    return out;
  };
  // The sphere reaches from x = 0.4 to 1.6, which is 0.1 m into A (face at 0.5) and 0.1 m into B
  // (surface at 1.5). The lists are compared in order, so the order of the result counts as well.
  EXPECT_EQ(names(Physics::OverlapSphere({1, 0, 0}, 0.6f)), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 1}, 0.6f)), (std::vector<std::string>{"A", "Zone"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 1}, 0.6f, Physics::kAllLayers, QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"A"}));
  // The scene has nothing above y = 0.5, and this sphere ends at y = 4.
  EXPECT_TRUE(Physics::OverlapSphere({0, 5, 0}, 1).empty());

  // The sphere's lowest point is at 0.4, just under A's top at 0.5. At a height of 1.1 it is at
  // 0.6 and misses by 0.1.
  EXPECT_TRUE(Physics::CheckSphere({0, 0.9f, 0}, 0.5f));
  EXPECT_FALSE(Physics::CheckSphere({0, 1.1f, 0}, 0.5f));
  // Far is the only shape near x = 10 and is on layer 3, so the two masks must give opposite
  // answers.
  EXPECT_TRUE(Physics::CheckSphere({10, 0, 0}, 1, 1 << 3));
  EXPECT_FALSE(Physics::CheckSphere({10, 0, 0}, 1, ~(1 << 3)));
  // A capsule from above A to above Far dips into neither; lowered, it reaches both ends.
  EXPECT_FALSE(Physics::CheckCapsule({0, 2, 0}, {10, 2, 0}, 0.4f));
  // At y = 0.8 a radius of 0.4 hangs down to 0.4, below A's top, and the end at x = -0.2 lies over
  // A.
  EXPECT_TRUE(Physics::CheckCapsule({-3, 0.8f, 0}, {-0.2f, 0.8f, 0}, 0.4f));
  // The end cap reaches x = -1.0 + 0.4 = -0.6, short of A's side at -0.5.
  EXPECT_FALSE(Physics::CheckCapsule({-3, 0.8f, 0}, {-1.0f, 0.8f, 0}, 0.4f));
}

TEST(PhysicsQuery, BadArgumentsFindNothing) {
  Game game;
  MakeBox(game, "A", {0, 0, 5});
  RaycastHit hit;
  // The box is on the path or at the place of the calls below, so a miss comes from the argument
  // and not from an empty scene. In turn: no direction, a NaN origin, a negative reach, a zero
  // radius, a segment without length and a negative radius.
  EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(NAN), {0, 0, 1}, hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(0), {0, 0, 1}, hit, -1));
  EXPECT_FALSE(Physics::SphereCast(Vector3(0), 0, {0, 0, 1}, hit));
  EXPECT_FALSE(Physics::Linecast({0, 0, 5}, {0, 0, 5}));
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 5}, -1));
  // Infinite distance is allowed.
  EXPECT_TRUE(Physics::Raycast(Vector3(0), {0, 0, 1}, hit, kInfinity));
}

TEST(PhysicsQuery, WorldTrianglesFaceOutAndFollowTheTransform) {
  Game game;
  GameObject* box = MakeBox(game, "Box", {1, 2, 3}, {2, 1, 1});
  box->transform()->SetEulerAngles({0, 90, 0});
  GameObject* ball = MakeSphere(game, "Ball", {0, 5, 0}, 1);
  auto* capsule = game.CreateObject("Capsule")->AddComponent<CapsuleCollider>();
  capsule->direction = 0;
  auto* mesh = game.CreateObject("Mesh")->AddComponent<MeshCollider>();
  mesh->AddQuad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0});

  struct Shape {
    Collider* c;
    Vector3 inside;
    // 0 means that the number of triangles is left open, as for the round shapes; the box must
    // give two for each of its 6 faces.
    std::size_t triangles;
  };
  for (const Shape& s : {Shape{box->GetComponent<Collider>(), {1, 2, 3}, 12}, Shape{ball->GetComponent<Collider>(), {0, 5, 0}, 0},
                         Shape{capsule, Vector3(0), 0}}) {
    SCOPED_TRACE(s.c->gameObject()->name());
    std::vector<Vector3> v{Vector3(99)};  // indices must skip what was there
    std::vector<int> idx;
    s.c->AppendWorldTriangles(v, idx);
    ASSERT_EQ(idx.size() % 3, 0u);
    if (s.triangles) {
      EXPECT_EQ(idx.size() / 3, s.triangles);
    }
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      // Index 0 belongs to the point already in the list, so an index that ignored the offset
      // would show up here.
      ASSERT_GE(idx[i], 1);
      const Vector3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
      // The cross product gives the side a triangle faces by its winding. Its dot with the way
      // from an inner point to the triangle's centre is positive when it faces out. This works
      // because the shapes are convex, and a triangle without area fails too, as it gives 0.
      EXPECT_GT(Dot(Cross(b - a, c - a), (a + b + c) / 3.0f - s.inside), 0) << "triangle " << i / 3;
    }
  }
  std::vector<Vector3> v;
  std::vector<int> idx;
  box->GetComponent<Collider>()->AppendWorldTriangles(v, idx);
  // The bounds start inside out, so the first point replaces both.
  Vector3 lo(1e9f), hi(-1e9f);
  for (const Vector3& p : v) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Half sizes of 1, 0.5 and 0.5 become 0.5, 0.5 and 1 after the quarter turn. Around (1, 2, 3)
  // that gives x from 0.5 to 1.5 and z from 2 to 4.
  EXPECT_TRUE(Near(lo, {0.5f, 1.5f, 2.0f}));  // 2 m along x turned onto z
  EXPECT_TRUE(Near(hi, {1.5f, 2.5f, 4.0f}));
  // The call appends, so without clearing both lists the box's triangles would still be there and
  // the count of 6 would not hold.
  v.clear();
  idx.clear();
  mesh->AppendWorldTriangles(v, idx);
  ASSERT_EQ(idx.size(), 6u);
  EXPECT_GT(Cross(v[idx[1]] - v[idx[0]], v[idx[2]] - v[idx[0]]).y, 0);  // a floor quad faces up

  // Static geometry here means enabled, not a trigger and without a body. The checks below take
  // away one of these at a time.
  EXPECT_TRUE(box->GetComponent<Collider>()->isStaticGeometry());
  ball->GetComponent<Collider>()->isTrigger = true;
  EXPECT_FALSE(ball->GetComponent<Collider>()->isStaticGeometry());
  AddBody(capsule->gameObject());
  EXPECT_FALSE(capsule->isStaticGeometry());
  mesh->SetEnabled(false);
  EXPECT_FALSE(mesh->isStaticGeometry());
}

TEST(PhysicsQuery, BadMeshIndicesAreReportedAndLeftOut) {
  Game game;
  Log::SetEcho(false);
  const std::size_t before = Log::errorCount();
  auto* mesh = game.CreateObject("Mesh")->AddComponent<MeshCollider>();
  // The collider is off while its arrays are filled and comes back on once both are complete, so
  // the mesh is taken as a whole.
  mesh->SetEnabled(false);
  mesh->vertices = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
  // The first triple is good, the second names vertex 7 of a mesh that has three, and the last
  // index stands alone without a full triple.
  mesh->triangles = {0, 1, 2, 0, 2, 7, 1};
  mesh->SetEnabled(true);
  RaycastHit hit;
  // Seen from above the good triangle covers the half where z is at least x. This point lies in
  // it, the next one in the other half, where no valid triangle is.
  EXPECT_TRUE(Physics::Raycast({-0.5f, 1, 0.5f}, {0, -1, 0}, hit));
  EXPECT_FALSE(Physics::Raycast({0.5f, 1, -0.5f}, {0, -1, 0}, hit));
  Log::SetEcho(true);
  // The number of messages is left open; there has to be at least one.
  EXPECT_GT(Log::errorCount(), before);
}

}  // namespace
}  // namespace engine::physics_test

namespace engine::physics_test {
namespace {

// A ray down +Z meets, in turn, a kinematic capsule on layer 9, a dynamic ball on layer
// 10 and a wall on layer 8; the mask picks which of them it may report.
TEST(PhysicsQuery, LayerMasksPickWhatARayMayHit) {
  Game game;
  GameObject* wall = MakeBox(game, "Wall", {0, 0, 10}, {4, 4, 1});
  wall->SetLayer(8);
  GameObject* agent = game.CreateObject("Agent");
  agent->SetLayer(9);
  agent->transform()->SetPosition({0, 0, 4});
  agent->AddComponent<CapsuleCollider>();
  AddBody(agent)->isKinematic = true;
  GameObject* ball = MakeSphere(game, "Ball", {0, 0, 7});
  ball->SetLayer(10);
  // Without gravity off the ball would start to drop from the ray's line during the frame.
  AddBody(ball)->useGravity = false;
  game.Frame(0.02f);

  struct Case {
    int mask;
    // The nearest object on an allowed layer. With layers 8 and 10 allowed that is the ball at z =
    // 7, not the wall at 10. Layer 3 holds nothing, and a mask of 0 lets nothing through.
    GameObject* first;  // null: nothing
  };
  const Case cases[] = {
      {Physics::kAllLayers, agent}, {1 << 8, wall},          {1 << 10, ball}, {(1 << 8) | (1 << 10), ball},
      {1 << 9, agent},              {1 << 3, nullptr},       {0, nullptr},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    // From z = -5 with a reach of 50 the ray passes all three, so the mask alone decides.
    const bool any = Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 50, c.mask);
    EXPECT_EQ(any, c.first != nullptr) << "mask " << c.mask;
    if (any && c.first) {
      EXPECT_EQ(hit.collider->gameObject(), c.first) << "mask " << c.mask;
    }
    // RaycastAll agrees with the nearest hit under the same mask.
    const auto all = Physics::RaycastAll({0, 0, -5}, {0, 0, 1}, 50, c.mask);
    // Stops this test when the two disagree, since front() on an empty list is undefined.
    ASSERT_EQ(all.empty(), !any) << "mask " << c.mask;
    if (any) {
      EXPECT_EQ(all.front().collider, hit.collider) << "mask " << c.mask;
    }
  }
}

// Sphere casts and overlaps leave out bodies on layers the mask excludes before testing
// their shapes; a compound body is kept when any of its parts may be reported, and only
// such a part is.
TEST(PhysicsQuery, SphereCastsAndOverlapsKeepToTheMaskOnEveryBodyPart) {
  Game game;
  GameObject* player = game.CreateObject("Player");  // the cast starts inside it
  player->SetLayer(11);
  player->AddComponent<CapsuleCollider>();
  AddBody(player)->isKinematic = true;
  MakeBox(game, "Wall", {0, 0, 10}, {4, 4, 1})->SetLayer(8);
  GameObject* enemy = game.CreateObject("Enemy");
  // The enemy has a body but no shape; the two parts below supply the shapes, each on a layer of
  // its own.
  AddBody(enemy)->isKinematic = true;
  auto part = [&](const char* name, float z, int layer) {
    GameObject* go = MakeBox(game, name, Vector3(0), Vector3(1));
    go->SetLayer(layer);
    go->transform()->SetParent(enemy->transform(), false);
    // The enemy stays at the origin, so a part's local z is also its world z.
    go->transform()->SetLocalPosition({0, 0, z});
  };
  part("Chest", 3, 12);
  part("Head", 5, 9);
  game.Frame(0.02f);

  struct Case {
    int mask;
    const char* first;  // null: nothing
    // How far the centre of a 0.5 m sphere travels: the chest's face is at 2.5, the head's at 4.5
    // and the wall's at 9.5, giving 2, 4 and 9. The player does not count even when its layer 11
    // is allowed, because the cast starts inside it.
    float distance;
  };
  const Case cases[] = {
      {1 << 8, "Wall", 9.0f},  {1 << 9, "Head", 4.0f},        {1 << 12, "Chest", 2.0f},
      {(1 << 8) | (1 << 11), "Wall", 9.0f}, {1 << 11, nullptr, 0}, {0, nullptr, 0},
      {Physics::kAllLayers, "Chest", 2.0f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool any = Physics::SphereCast(Vector3(0), 0.5f, {0, 0, 1}, hit, 50, c.mask);
    ASSERT_EQ(any, c.first != nullptr) << "mask " << c.mask;
    if (!any) continue;
    EXPECT_EQ(hit.collider->gameObject()->name(), c.first) << "mask " << c.mask;
    EXPECT_NEAR(hit.distance, c.distance, 0.05f) << "mask " << c.mask;
    const auto all = Physics::SphereCastAll(Vector3(0), 0.5f, {0, 0, 1}, 50, c.mask);
    // With both parts on one body, this catches a list that lets in the excluded part along with
    // the allowed one.
    for (const RaycastHit& h : all)
      EXPECT_TRUE((c.mask >> h.collider->gameObject()->layer()) & 1) << h.collider->gameObject()->name();
  }
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject()->name());
    return out;
  };
  // A sphere round the enemy touches both parts; the mask picks one.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 4}, 1.2f)), (std::vector<std::string>{"Chest", "Head"}));
  // The sphere reaches from z = 2.8 to 5.2, into the chest (up to 3.5) and the head (from 4.5), so
  // it is the mask that drops the chest.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 4}, 1.2f, 1 << 9)), (std::vector<std::string>{"Head"}));
  // Layer 8 holds only the wall, whose face at 9.5 is far out of reach.
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 4}, 1.2f, 1 << 8).empty());
  // Unlike a cast, an overlap test does report the shape it sits in. With the player's layer left
  // out, nothing else is near the origin.
  EXPECT_TRUE(Physics::CheckSphere(Vector3(0), 0.3f, 1 << 11));
  EXPECT_FALSE(Physics::CheckSphere(Vector3(0), 0.3f, ~(1 << 11)));
}

// A sphere meets what passes within its radius of the line (the ray goes by), and what a
// script moved just before the cast, body or static collider, where it is now.
TEST(PhysicsQuery, SphereCastsMeetWhatPassesWithinTheirRadiusAndWhatJustMoved) {
  Game game;
  MakeBox(game, "Post", {0.9f, 0, 6});  // its near edge 0.4 m beside the line
  GameObject* wall = MakeBox(game, "Wall", {0, 0, 12}, {6, 6, 1});
  // Parked behind the start, out of the way of the first casts, until it is moved onto the line.
  GameObject* crate = MakeBox(game, "Crate", {0, 0, -30});
  AddBody(crate)->isKinematic = true;
  game.Frame(0.02f);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0), {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Wall");
  struct Case {
    float radius;
    const char* first;
    float distance;
  };
  // 0.5 m: touches the post's edge when the centre is 0.3 m short of its face (the edge
  // is rounded by the collision margin, hence the looser bound).
  for (const Case& c : {Case{0.5f, "Post", 5.2f}, Case{0.3f, "Wall", 11.2f}}) {
    ASSERT_TRUE(Physics::SphereCast(Vector3(0), c.radius, {0, 0, 1}, hit)) << c.radius;
    EXPECT_EQ(hit.collider->gameObject()->name(), c.first) << c.radius;
    // The post's edge is at x = 0.4, z = 5.5. A radius of 0.5 meets it when the centre is
    // sqrt(0.25 - 0.16) = 0.3 m before it, at 5.2. A radius of 0.3 passes by and goes on to the
    // wall, 11.5 - 0.3 = 11.2.
    EXPECT_NEAR(hit.distance, c.distance, 0.05f) << c.radius;
  }
  std::vector<std::string> names;
  for (const RaycastHit& h : Physics::SphereCastAll(Vector3(0), 0.5f, {0, 0, 1}, 50)) names.push_back(h.collider->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Post", "Wall"}));

  crate->transform()->SetPosition({0, 0, 3});
  // No frame runs between the move and the cast. The crate's face is now at 2.5, and 2.5 - 0.3 =
  // 2.2.
  ASSERT_TRUE(Physics::SphereCast(Vector3(0), 0.3f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject(), crate);
  EXPECT_NEAR(hit.distance, 2.2f, 0.02f);
  // The crate goes back first, or it would hide the wall, whose face comes to lie at 3.5.
  crate->transform()->SetPosition({0, 0, -30});
  wall->transform()->SetPosition({0, 0, 4});
  ASSERT_TRUE(Physics::SphereCast(Vector3(0), 0.3f, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject(), wall);
  EXPECT_NEAR(hit.distance, 3.2f, 0.02f);
}

// A body and the trigger riding it, moved by a script just before a step, are met there by
// the step and by the overlap tests after it, for any step length (one too short for
// Bullet to take included).
TEST(PhysicsQuery, BodiesMovedRightBeforeAStepAreFoundWhereTheyWent) {
  for (float dt : {0.02f, 1e-9f}) {
    Game game;
    // The test calls FixedStep itself, so the step length is exactly dt.
    PhysicsWorld& world = *game.Find<PhysicsWorld>();
    GameObject* mover = MakeBox(game, "Mover", {0, 0, -20});
    AddBody(mover)->isKinematic = true;
    GameObject* sensor = MakeSphere(game, "Sensor", {0, 0, -20}, 0.3f);
    sensor->GetComponent<SphereCollider>()->isTrigger = true;
    // Both are at the same place when they are joined, so the sensor stays centred in the mover
    // and moves with it.
    sensor->transform()->SetParent(mover->transform());
    auto* log = MakeBox(game, "Zone", {0, 0, 5}, Vector3(2))->AddComponent<ContactLog>();
    log->gameObject()->GetComponent<BoxCollider>()->isTrigger = true;
    game.Frame(0.02f);
    // The first stop is the middle of the zone, which spans z = 4 to 6; the second lies 10 m
    // aside, outside it.
    for (Vector3 to : {Vector3(0, 0, 5), Vector3(10, 0, 0)}) {
      mover->transform()->SetPosition(to);
      world.FixedStep(dt);
      // A 0.1 m sphere at the new place fits inside both the mover and the sensor, so a shape left
      // at its old place would be absent from the list.
      auto names = Physics::OverlapSphere(to, 0.1f);
      std::vector<std::string> got;
      for (Collider* c : names) got.push_back(c->gameObject()->name());
      std::vector<std::string> want{"Mover", "Sensor"};
      // The zone stands still, so it belongs to the answer at the first stop alone.
      if (to.z == 5) want.push_back("Zone");
      EXPECT_EQ(got, want) << "dt " << dt << " at x " << to.x;
    }
    // Callbacks are checked for the normal step length alone; the overlap tests above hold for
    // both.
    if (dt > 0.01f) {
      EXPECT_EQ(log->Count("TriggerEnter:Mover"), 1);
    }
  }
}

// Queries skip their sync when no transform changed since the last one, and refit rather
// than rebuild the tree of bodies: neither may hide a move made between two queries.
TEST(PhysicsQuery, EveryMoveBetweenQueriesOfOneFrameIsSeen) {
  Game game;
  // Stands behind all the mover's places, so a query that missed a move past the ray would report
  // it or a wrong distance.
  MakeBox(game, "Wall", {0, 0, 20}, {4, 4, 1});
  GameObject* mover = MakeBox(game, "Mover", {0, 0, 5});
  AddBody(mover)->isKinematic = true;
  GameObject* other = MakeBox(game, "Other", {30, 0, 0});
  AddBody(other)->isKinematic = true;
  game.Frame(0.02f);

  RaycastHit hit;
  // Many rounds: past the refits a rebuild comes, and both must stay exact.
  for (int i = 0; i < 40; ++i) {
    // z runs from 2 to 11 and starts over, so the mover is at a new place in each round, with one
    // long jump back in every ten.
    const float z = 2.0f + static_cast<float>(i % 10);
    mover->transform()->SetPosition({0, 0, z});
    other->transform()->SetPosition({30, 0, z});  // a move elsewhere between the queries
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 50)) << i;
    ASSERT_EQ(hit.collider->gameObject(), mover) << i;
    // The near face is at z - 0.5 and the ray starts 5 m before the origin. In round 3 z is 5,
    // which gives 9.5.
    EXPECT_NEAR(hit.distance, z - 0.5f + 5.0f, 1e-3f) << i;
    // Nothing moved since: the same answer from the skipped sync.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 50)) << i;
    EXPECT_NEAR(hit.distance, z - 0.5f + 5.0f, 1e-3f) << i;
  }
  // Moved out of the way, then stepped and moved back within one frame's queries.
  mover->transform()->SetPosition({10, 0, 5});
  ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 50));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Wall");
  // The step settles the mover at its place aside, so the query after the next move must not
  // answer from that state.
  game.Frame(0.02f);
  mover->transform()->SetPosition({0, 0, 5});
  ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 50));
  // The mover is back in front of the wall, and no step has run since it returned.
  EXPECT_EQ(hit.collider->gameObject(), mover);
}

}  // namespace
}  // namespace engine::physics_test
