#pragma once
// Position, rotation and scale of an object, relative to its parent, and the hierarchy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

enum class Space { Self, World };

class Transform final : public Component {
 public:
  ~Transform() override;

  // ---- Local pose ----
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Changed();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Changed();
  }
  Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

  // ---- World pose ----
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }
  Vector3 lossyScale() const;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  // World axes of this transform: +Z, +X, +Y rotated by the world rotation.
  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  void SetForward(const Vector3& f) { SetRotation(LookRotation(f)); }

  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformVector(const Vector3& v) const;  // with scale, without translation
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  // Turns +Z toward the target, keeping `worldUp` as close to up as it can.
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0)) {
    LookAt(target.position(), worldUp);
  }

  // Bumped by every change of any transform's pose or parent (all games of the thread):
  // a system can skip re-reading transforms when it has not moved since it last looked.
  static std::uint64_t changeCount() { return changes_; }

  // ---- Watched transforms ----
  // For a system that keeps copies of particular world poses and cannot afford to compare
  // them all on every read: a change of a watched transform's own pose or parent puts it on
  // its thread's list of moved transforms (once, until taken off). A move of an ancestor
  // lists only the ancestor, so watch the whole chain and look below what is listed.
  void SetWatched(bool watched) { watched_ = watched; }
  bool watched() const { return watched_; }
  // Offers each listed transform to `take(Transform&)`, which returns false to leave it on
  // the list (it belongs to another game of the thread). Listed transforms are alive.
  template <typename F>
  static void TakeMoved(F&& take);

  // ---- Hierarchy ----
  Transform* parent() const { return parent_; }
  // Re-parents (null: to the scene root). With worldPositionStays the world pose is kept,
  // else the local values are kept. Refused (with a log line) when it would make a cycle.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // null outside 0..childCount-1
  const std::vector<Transform*>& children() const { return children_; }
  // A descendant by relative path ("Arm/Hand"); the first match in child order.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;  // true for self too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void DetachChildren();

 private:
  friend class GameObject;
  friend class Scene;
  friend class Game;

  void Changed() {
    ++changes_;
    if (watched_ && !listed_) {
      listed_ = true;
      moved_.push_back(this);
    }
  }

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  bool watched_ = false;
  bool listed_ = false;  // on moved_
  static inline thread_local std::uint64_t changes_ = 0;
  static inline thread_local std::vector<Transform*> moved_;
};

template <typename F>
void Transform::TakeMoved(F&& take) {
  if (moved_.empty()) return;
  std::size_t kept = 0;
  // Index loop: `take` may move watched transforms and so append to the list.
  for (std::size_t i = 0; i < moved_.size(); ++i) {
    Transform* t = moved_[i];
    t->listed_ = false;
    if (take(*t)) continue;
    t->listed_ = true;
    moved_[kept++] = t;
  }
  moved_.resize(kept);
}

}  // namespace engine
