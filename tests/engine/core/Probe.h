#pragma once
// A component that records every hook it receives, for lifecycle tests.
#include <string>
#include <vector>

#include "engine/runtime/Game.h"
#include "engine/reflect/Reflect.h"

namespace engine::test {

inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

class Probe : public Component {
 public:
  std::string label = "p";
  int hits = 0;
  float speed = 1.5f;
  Vector3 offset{0, 0, 0};
  Ref<Transform> target;
  Ref<GameObject> other;
  std::vector<int> numbers;
  // What to do from inside a hook, to test re-entrancy.
  std::function<void(Probe&)> onUpdate;
  std::function<void(Probe&)> onAwake;
  std::function<void(Probe&)> onStart;

  void Awake() override {
    Log("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override {
    Log("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    Log("Update");
    if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

  void Hit(int n) {
    hits += n;
    Log("Hit");
  }
  void Ping() { Log("Ping"); }
  void Named(std::string s) { label = s; }

  void Log(const char* hook) { Events().push_back(label + "." + hook); }
};

// Never overrides Update: it must not cost a place in the dispatch list.
class Quiet : public Component {};

}  // namespace engine::test
