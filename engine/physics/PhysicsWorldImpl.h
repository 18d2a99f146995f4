#pragma once
// Internals of the physics world shared by its .cpp files (it pulls in Bullet; never
// include it from a public header). By concern: PhysicsWorld.cpp (the facade, setup and
// the per-step driver), PhysicsFilters.cpp (pair rules), PhysicsBodies.cpp (membership,
// mass, syncs, write-back, joints), PhysicsQueries.cpp (queries and their trees),
// PhysicsContacts.cpp (the contact pass); RayPrimitives.h holds the pure ray tests.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/BulletUtil.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/QueryTree.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

struct BodyProxy;

// The local poses along a transform chain, to tell cheaply whether anything moved.
struct TransformStamp {
  struct Link {
    const Transform* t;
    const Transform* parent;
    Vector3 p;
    Quaternion r;
    Vector3 s;
  };
  std::vector<Link> links;
  // Chain from `from` up to (not including) `stopAt`, or to the root when null.
  void Capture(const Transform* from, const Transform* stopAt);
  bool Same(const Transform* from, const Transform* stopAt) const;
};

// btCollisionObject user index: which proxy its user pointer is.
enum : int { kTagCollider = 1, kTagBody = 2 };

struct ColliderProxy {
  Collider* collider = nullptr;
  Ref<Collider> ref;
  std::uint64_t order = 0;  // registration order: fixes the order of pairs and results
  PhysicsWorld::Impl* impl = nullptr;
  BodyProxy* body = nullptr;  // the body it rides or is part of; null: static
  std::unique_ptr<btCollisionShape> shape;
  // Own object: static colliders and triggers (a trigger rides its body as its own object,
  // since Bullet cannot mark single children of a compound as non-solid).
  std::unique_ptr<btCollisionObject> object;
  bool trigger = false;
  bool builtForDynamic = false;
  Vector3 builtScale{1, 1, 1};
  std::vector<float> shapeKey;
  TransformStamp stamp;      // own object: to the root; compound part: up to the body
  btTransform localInBody;   // part pose in the body object's frame (before the mass centre)
  float volume = 1;
  // Built at the first sync after registration, so that fields set right after
  // AddComponent are part of it.
  bool built = false;
  // Static colliders that moved lately are checked by every query; the rest once a phase.
  std::uint64_t movedAt = 0;
  bool inHot = false;
  // Static colliders in the query tree, or on the short list of those added or moved since.
  bool inTree = false;
  bool inLoose = false;
  int treeSlot = -1;
  bool isPart() const { return body && !object; }
};

struct BodyProxy {
  Rigidbody* rb = nullptr;
  Ref<Rigidbody> ref;
  std::uint64_t order = 0;
  int depth = 0;  // hierarchy depth: parents are written before children
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderProxy*> parts;
  std::vector<ColliderProxy*> riders;  // triggers moving with the body
  Vector3 com{0, 0, 0};                // mass centre in the body object's frame
  // The Bullet body's frame in the object's frame: at the mass centre; for a single
  // collider, that collider's own frame (its shape then stands in without a compound).
  btTransform frame = btTransform::getIdentity();
  TransformStamp stamp;
  // What the Bullet body was last set up with.
  bool kinematic = false;
  float mass = 1;
  bool useGravity = true;
  int freeze = 0;
  float drag = -1, angularDrag = -1, dampingDt = 0;
  bool massDirty = true;
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition{0, 0, 0};
  Quaternion moveRotation{1, 0, 0, 0};
  Vector3 preStepVelocity{0, 0, 0};
  bool dynamic() const { return !kinematic; }
};

struct JointProxy {
  CharacterJoint* joint = nullptr;
  Ref<CharacterJoint> ref;
  std::unique_ptr<btConeTwistConstraint> constraint;
  BodyProxy* a = nullptr;
  BodyProxy* b = nullptr;
  bool framesKnown = false;
  btTransform frameA, frameB;  // in each body object's frame (world frame for no body B)
};

// A contact between two colliders as one step saw it; `a` is the one registered first.
// Plain data, so that the lists below keep their storage from step to step.
struct PairState {
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  std::uint64_t orderA = 0, orderB = 0;
  bool trigger = false;
  bool entered = false;  // its Enter went out (an Exit only follows an Enter)
  // Its contact points (as seen from a): a range of the owning list's `points`.
  std::uint32_t firstPoint = 0, pointCount = 0;
  Vector3 impulse{0, 0, 0};            // on a
  Vector3 relativeVelocity{0, 0, 0};   // a minus b
  std::pair<std::uint64_t, std::uint64_t> key() const { return {orderA, orderB}; }
};

// The pairs of one step, sorted by (orderA, orderB), and their contact points.
struct PairList {
  std::vector<PairState> pairs;
  std::vector<ContactPoint> points;
  void Clear() {
    pairs.clear();
    points.clear();
  }
  // Index of the pair with that key, or -1.
  std::ptrdiff_t Find(std::pair<std::uint64_t, std::uint64_t> key) const;
};

struct PhysicsWorld::Impl {
  explicit Impl(Game& game);
  ~Impl();

  Game& game;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btOverlapFilterCallback> pairFilter;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<std::unique_ptr<ColliderProxy>> colliders;  // registration order
  std::vector<std::unique_ptr<BodyProxy>> bodies;         // by depth, then order
  std::vector<std::unique_ptr<JointProxy>> joints;
  std::uint64_t nextOrder = 1;
  std::array<std::uint32_t, 32> layerIgnore{};  // bit b of [a]: layers a and b ignore each other
  bool anyLayerIgnored = false;
  std::set<std::pair<std::uint64_t, std::uint64_t>> ignoredPairs;  // by object handle, low first
  // Each collider in an ignored pair, by its handle key, with the keys of its partners: a
  // destroyed collider takes its pairs along.
  struct Ignoring {
    Ref<const Collider> collider;
    std::vector<std::uint64_t> partners;
  };
  std::unordered_map<std::uint64_t, Ignoring> ignoring;
  PairList contacts;  // as of the last step, less those ended since
  // Scratch of the contact pass, kept so that steps do not allocate.
  // A run of touching points of one collider pair, as met in the manifolds.
  struct GatheredRun {
    std::pair<std::uint64_t, std::uint64_t> key;
    std::uint32_t seq;  // encounter order: runs of one pair keep it
    ColliderProxy* lo;
    ColliderProxy* hi;
    bool trigger;
    std::uint32_t firstPoint, pointCount;  // into gatheredPoints
    Vector3 impulse;
  };
  enum class Phase { Enter, Stay, Exit };
  // What the contact pass delivers, one per pair that began, lasted or ended this step,
  // in pair order.
  struct PairEvent {
    Phase phase;
    std::uint32_t index;  // Exit: into `previous`; Enter and Stay: into `contacts` when gathered
    std::pair<std::uint64_t, std::uint64_t> key;
  };
  PairList previous;
  std::vector<GatheredRun> gathered;
  std::vector<ContactPoint> gatheredPoints;
  std::vector<PairEvent> events;
  std::vector<float> shapeKeyScratch;
  // One Collision per nesting level of contact callbacks (a callback may end other
  // contacts, whose exits are delivered inside it).
  std::vector<std::unique_ptr<Collision>> collisionScratch;
  int deliverDepth = 0;
  Vector3 gravity{0, -9.81f, 0};
  float lastDt = 0.02f;
  bool pendingBuild = false;
  std::uint64_t stepCounter = 0;
  // Ray queries walk trees of their own: one of static colliders (plus a short list of
  // those added or moved since it was built) and one of bodies and their triggers.
  QueryTree staticTree, movingTree;
  std::vector<ColliderProxy*> loose;
  std::vector<QueryTree::Item> treeItems;  // scratch of tree builds
  // Dirty: bodies or riders came or went (rebuild). Stale: only their boxes moved (refit,
  // with a rebuild now and then so that the tree does not degrade as they wander).
  bool staticTreeDirty = true, movingTreeDirty = true, movingTreeStale = false;
  int movingTreeRefits = 0;
  // Transform::changeCount() as of the last sync of every body and trigger plus the
  // recently moved static colliders (hot), and of the last sync of every static collider
  // too (all); a query with nothing moved since skips its sync.
  std::uint64_t syncedHotAt = ~std::uint64_t{0}, syncedAllAt = ~std::uint64_t{0};
  std::vector<ColliderProxy*> hot;  // static colliders moved or built in the last kHotSteps steps

  // ---- Filtering ----
  // Fixed rules of a pair of Bullet objects: not one body with itself, and a body on one
  // side (a dynamic one unless a trigger is involved).
  bool ObjectsMayPair(const btCollisionObject* a, const btCollisionObject* b) const;
  // Rules that may change any time: the layer matrix and ignored pairs.
  bool CollidersMayTouch(const ColliderProxy& a, const ColliderProxy& b) const;
  // The collider a Bullet object (and child index, for a compound) stands for.
  ColliderProxy* Resolve(const btCollisionObject* o, int childIndex, int shapePart = -1) const;
  void ForgetPairsOf(btCollisionObject* o);

  // ---- Membership ----
  void Build(ColliderProxy& p);      // shape and place in the world, by its attachment
  void Unbuild(ColliderProxy& p);    // out of the world and of its body
  void AddBody(BodyProxy& b);        // into the dynamics world with its current flags
  void RemoveBody(BodyProxy& b);
  BodyProxy* FindBodyFor(const Collider& c) const;
  void Reattach(ColliderProxy& p);
  void ReattachAll();
  void RemoveJointsOf(BodyProxy& b);
  void SortBodies();

  // ---- Sync ----
  btTransform ColliderWorldPose(const ColliderProxy& p) const;  // shape centre pose
  btTransform BodyObjectPose(const BodyProxy& b) const;         // from the transform
  void ApplySettings(BodyProxy& b);
  void RecomputeMass(BodyProxy& b);
  void PlaceOwnObject(ColliderProxy& p);
  void BuildPending();
  void PrepareRayTrees();
  void Loosen(ColliderProxy& p);
  void MarkHot(ColliderProxy& p);
  // Static colliders are read by a query only while hot. So that one which stood still
  // for long and is then moved by hand is seen by the next query, the transforms from it
  // up to the root are watched, and those moved since the last sync put the static
  // colliders at or below them on the hot list.
  void WatchChain(Transform* t);
  void TakeMovedStatics();
  bool MarkStaticsBelow(Transform& t);  // false: no static collider of this world there
  // Bodies, the triggers riding them, and static colliders (all of them, or only those
  // that moved lately).
  void SyncForQuery(bool allStatics);
  void SyncForStep(float dt);
  void WriteBack();
  void BuildJoints();
  void BuildJoint(JointProxy& j);

  // ---- Contacts ----
  // After a step: GatherPairs, DiffPairs against the last step's, DispatchEvents.
  void GatherAndDispatch();
  void GatherPairs(PairList& now);                         // the touching pairs of the step
  void DiffPairs(const PairList& before, PairList& now);   // fills `events`
  void DispatchEvents();                                   // `events` to Deliver, in order
  void DispatchExitsOf(std::uint64_t order);
  // The hooks of one event on every component of each side (see kContactHooks).
  void Deliver(const PairState& s, const ContactPoint* points, Phase phase);
};

// Shape user pointers name their collider proxy (compound children included).
inline ColliderProxy* ProxyOfShape(const btCollisionShape* s) {
  return s ? static_cast<ColliderProxy*>(s->getUserPointer()) : nullptr;
}

}  // namespace engine
