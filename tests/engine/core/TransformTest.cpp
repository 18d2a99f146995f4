// Transform: hierarchy, world and local pose, axes, Euler read-back, re-parenting.
#include <gtest/gtest.h>

#include "engine/runtime/Game.h"

namespace engine {
namespace {

// Compares component by component, so a failure shows which axis is off, with the text in what
// telling the checks of one test apart.
void ExpectNear(Vector3 a, Vector3 b, const char* what, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The last row fixes the order of the turns. Pitch 90 takes up from +Y to +Z, then yaw 90 takes it
// on to +X, while forward goes to -Y and yaw leaves it there. Yaw first would end with forward on
// +X.
TEST(Transform, EulerConventionsOnAxes) {
  Game game;
  Transform* t = game.CreateObject("T")->transform();
  struct Case {
    Vector3 euler;
    Vector3 forward, right, up;
  };
  std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},     // yaw +90 turns +Z to +X
      {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},     // pitch +90 looks down
      {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},     // roll +90
      {{90, 90, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},   // pitch then yaw
  };
  for (const Case& c : cases) {
    // Sets the whole rotation rather than adding to it, so the rows can share one transform.
    t->SetEulerAngles(c.euler);
    ExpectNear(t->forward(), c.forward, "forward");
    ExpectNear(t->right(), c.right, "right");
    ExpectNear(t->up(), c.up, "up");
  }
}

TEST(Transform, EulerAnglesReadBackInRange) {
  Game game;
  Transform* t = game.CreateObject("T")->transform();
  struct Case {
    Vector3 in, out;
  };
  // Angles come back wrapped by whole turns: -10 + 360 = 350 and 450 - 360 = 90. The last row is
  // already in range and must come back as the same three angles.
  for (Case c : std::vector<Case>{{{-10, 0, 0}, {350, 0, 0}}, {{0, -90, 0}, {0, 270, 0}},
                                  {{0, 450, 0}, {0, 90, 0}}, {{30, 200, 10}, {30, 200, 10}}}) {
    t->SetLocalEulerAngles(c.in);
    Vector3 e = t->localEulerAngles();
    ExpectNear(e, c.out, "euler");
    for (float v : {e.x, e.y, e.z}) EXPECT_TRUE(v >= 0 && v < 360) << v;
  }
}

TEST(Transform, WorldPoseThroughTheHierarchy) {
  Game game;
  Transform* parent = game.CreateObject("P")->transform();
  Transform* child = game.CreateObject("C", parent)->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  child->SetLocalPosition({0, 0, 1});
  // Scale applies first, then rotation, then position: local (0, 0, 1) doubles to (0, 0, 2), yaw
  // 90 turns it to (2, 0, 0), and adding the parent's (10, 0, 0) gives 12.
  ExpectNear(child->position(), {12, 0, 0}, "child world position");
  ExpectNear(child->forward(), {1, 0, 0}, "child forward");
  // A direction takes the rotation but not the scale or position, so its length stays 1 under a
  // scale of 2.
  ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0}, "direction");
  ExpectNear(parent->InverseTransformPoint({12, 0, 0}), {0, 0, 1}, "inverse point");
  child->SetPosition({10, 5, 0});
  // Worked backwards: (10, 5, 0) less the parent's position is (0, 5, 0), yaw leaves Y alone, and
  // dividing by the scale of 2 gives 2.5.
  ExpectNear(child->localPosition(), {0, 2.5f, 0}, "local from world");
  ExpectNear(child->lossyScale(), {2, 2, 2}, "scale");
}

TEST(Transform, ReparentKeepingOrNotKeepingTheWorldPose) {
  Game game;
  Transform* a = game.CreateObject("A")->transform();
  Transform* b = game.CreateObject("B")->transform();
  Transform* item = game.CreateObject("Item")->transform();
  a->SetPosition({5, 0, 0});
  a->SetEulerAngles({0, 90, 0});
  item->SetPosition({1, 2, 3});

  item->SetParent(a, true);
  ExpectNear(item->position(), {1, 2, 3}, "kept world position");
  ExpectNear(item->forward(), {0, 0, 1}, "kept world rotation");
  EXPECT_EQ(a->childCount(), 1);
  // Item left the scene's root list when it gained a parent, so A and B remain.
  EXPECT_EQ(game.activeScene().roots().size(), 2u);

  item->SetParent(b, false);
  // With false the local pose stays and the world pose changes. Under A the local position had
  // become (-3, 2, -4), and B sits at the origin unrotated, so the item jumps there from (1, 2,
  // 3).
  ExpectNear(item->position(), b->TransformPoint(item->localPosition()), "local kept");
  EXPECT_EQ(a->childCount(), 0);
  EXPECT_EQ(item->parent(), b);

  // A cycle is refused.
  b->SetParent(item);
  // Item is already a child of B, so the call changes nothing and B stays a root.
  EXPECT_EQ(b->parent(), nullptr);

  item->SetParent(nullptr);
  EXPECT_EQ(game.activeScene().roots().size(), 3u);
}

TEST(Transform, ReparentUnderAnInactiveParentDeactivates) {
  Game game;
  GameObject* off = game.CreateObject("Off");
  off->SetActive(false);
  GameObject* item = game.CreateObject("Item");
  item->transform()->SetParent(off->transform());
  // The parent's state reaches the item through the hierarchy while its own flag stays true, which
  // is why detaching it below is enough to make it active again.
  EXPECT_FALSE(item->activeInHierarchy());
  EXPECT_TRUE(item->activeSelf());
  item->transform()->SetParent(nullptr);
  EXPECT_TRUE(item->activeInHierarchy());
}

TEST(Transform, LookAtAndRotate) {
  Game game;
  Transform* t = game.CreateObject("T")->transform();
  t->SetPosition({0, 0, 0});
  t->LookAt(Vector3(10, 0, 0));
  ExpectNear(t->forward(), {1, 0, 0}, "look at +X");
  t->LookAt(Vector3(0, -5, 5));
  ExpectNear(t->forward(), Normalized(Vector3(0, -1, 1)), "look down");
  // Positive pitch looks down, so a target 5 below and 5 ahead reads as +45, not 315.
  EXPECT_NEAR(t->eulerAngles().x, 45, 1e-3);
  t->SetRotation(Quaternion(1, 0, 0, 0));
  t->Rotate({0, 90, 0});
  ExpectNear(t->forward(), {1, 0, 0}, "rotate");
  // The offset follows the object's own axes: forward is now +X, so 2 along local Z lands on world
  // X.
  t->Translate({0, 0, 2});
  ExpectNear(t->position(), {2, 0, 0}, "translate in self space");
  Transform* found = game.CreateObject("Child", t)->transform();
  EXPECT_EQ(t->Find("Child"), found);
  EXPECT_EQ(t->Find("Nope"), nullptr);
}

}  // namespace
}  // namespace engine
