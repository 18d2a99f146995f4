#pragma once
// A loaded scene: owns its objects in creation order and lists its root transforms.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class GameObject;
class Transform;

class Scene {
 public:
  Scene(World& world, std::string name, int buildIndex, bool running = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Game& game() const { return world_->game(); }
  World& world() const { return *world_; }
  // Objects of a scene that is not running (prefab templates) are never active.
  bool running() const { return running_; }

  const std::vector<Transform*>& roots() const { return roots_; }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::size_t objectCount() const { return objects_.size(); }

  // A root object by name, or an object by path from a root ("Player/Main Camera"); the first
  // match in child order; inactive objects included.
  GameObject* FindPath(std::string_view path) const;

 private:
  friend class Game;
  friend class GameObject;
  friend class Transform;
  friend class ContentLibrary;

  GameObject* NewObject(std::string name);
  void AddRoot(Transform* t, int index = -1);
  void RemoveRoot(Transform* t);
  std::unique_ptr<GameObject> TakeObject(GameObject* go);  // removes ownership, keeps order of others

  World* world_;
  std::string name_;
  int buildIndex_;
  bool running_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
};

}  // namespace engine
