/*
 * Stores only local values and works out world poses by walking the parent chain on each call, so
 * moving a parent carries its descendants along with nothing to update. World setters convert into
 * the parent's space, store the local value and call Changed(), which bumps the shared counter and
 * lists watched transforms. SetParent keeps the child lists, the scene's roots and the ownership
 * of objects in agreement. The registration at the end exposes the pose properties by name.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

Transform::~Transform() {
  // A listed transform must leave moved_ before it goes, or TakeMoved would follow a dangling
  // pointer.
  if (listed_) std::erase(moved_, this);
}

void Transform::SetLocalRotation(const Quaternion& q) {
  float len = glm::length(q);
  // Stored rotations are kept at unit length; a zero quaternion has no direction to keep and
  // becomes the identity, written w first.
  localRotation_ = len > 0 ? q / len : Quaternion(1, 0, 0, 0);
  Changed();
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Changed();
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent times local, so local is the parent's inverse times world.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::lossyScale() const {
  // Multiplies axis by axis and ignores rotation, so a rotated child under an unevenly scaled
  // parent gets only an approximation; localToWorldMatrix() carries the skew.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = glm::translate(Matrix4x4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4x4(1), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
  // Scale, then rotate, then move: with scale 2, no rotation and local position (1,0,0), the point
  // (3,0,0) becomes (7,0,0).
  Vector3 local = localRotation_ * (localScale_ * p) + localPosition_;
  return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  // Undoes TransformPoint in reverse order, outermost ancestor first: (7,0,0) gives back
  // ((7-1)/2,0,0). An axis with scale 0 has lost its coordinate and yields 0 instead of infinity.
  Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  Vector3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  auto safeDiv = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y), safeDiv(unrotated.z, localScale_.z)};
}

Vector3 Transform::TransformVector(const Vector3& v) const {
  Vector3 local = localRotation_ * (localScale_ * v);
  return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
  Vector3 unrotated = glm::inverse(localRotation_) * inParent;
  auto safeDiv = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y), safeDiv(unrotated.z, localScale_.z)};
}

void Transform::Translate(const Vector3& delta, Space space) {
  // The delta counts in world units even for Space::Self, since TransformDirection applies
  // rotation without scale.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  Quaternion q = Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  Quaternion q = AngleAxis(degrees, axis);
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // A target closer than 1e-6 units gives no usable direction, so the rotation is left alone.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[index] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  std::string_view first = path.substr(0, path.find('/'));
  std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
  for (Transform* c : children_) {
    if (c->gameObject()->name() != first) continue;
    if (rest.empty()) return c;
    // A same-named child whose subtree lacks the rest does not end the search; the next match is
    // tried.
    if (Transform* t = c->Find(rest)) return t;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : gameObject()->scene()->roots();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : gameObject()->scene()->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the erase, so index is the final place: moving A to 2 in A B C D first leaves B
  // C D, then gives B C A D.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    Log::Error(Str("cannot parent \"", gameObject()->path(), "\" under its own descendant \"",
                   parent->gameObject()->path(), "\""));
    return;
  }
  // The world pose must be read before parent_ changes, since it is computed through the old
  // chain.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  Scene* oldScene = gameObject()->scene();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else {
    oldScene->RemoveRoot(this);
  }
  parent_ = parent;
  Scene* newScene = parent ? parent->gameObject()->scene() : oldScene;
  if (newScene != oldScene) {
    // The object and its subtree change owner with the hierarchy.
    std::vector<GameObject*> subtree;
    gameObject()->Collect(subtree, true);
    for (GameObject* o : subtree) {
      // Each object leaves the old owning list and joins the end of the new one.
      newScene->objects_.push_back(oldScene->TakeObject(o));
      o->scene_ = newScene;
    }
  }
  if (parent) parent->children_.push_back(this);
  else newScene->AddRoot(this);
  Changed();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // Scale is divided by the new parent's: a world scale of 6 under a parent of 2 is stored as 3.
    // Where the parent's axis is 0, the world value itself is stored.
    Vector3 ps = parent ? parent->lossyScale() : Vector3(1);
    auto safeDiv = [](float a, float s) { return s != 0 ? a / s : a; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  gameObject()->RefreshActive();
}

// Taking from the back works because SetParent removes the child from children_; the children join
// the scene roots in reverse order.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

TOVAK_REGISTER(Transform, Component) {
  t.Property("position", &Transform::position, &Transform::SetPosition);
  t.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition);
  t.Property("rotation", &Transform::rotation, &Transform::SetRotation);
  t.Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles);
  t.Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation);
  t.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles);
  t.Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
  t.ReadOnly("lossyScale", &Transform::lossyScale);
  t.ReadOnly("forward", &Transform::forward);
  t.ReadOnly("right", &Transform::right);
  t.ReadOnly("up", &Transform::up);
  t.ReadOnly("childCount", &Transform::childCount);
}

}  // namespace engine
