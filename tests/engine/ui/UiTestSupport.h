#pragma once
// A game with an inline scene, and a receiver component whose methods UI bindings call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine::test {

class Receiver : public Component {
 public:
  int hits = 0;
  int total = 0;
  bool flag = false;
  float level = -1;
  std::vector<std::string> events;  // pointer messages received, in order
  void Hit() { ++hits; }
  void Add(int n) { total += n; }
  void SetFlag(bool b) { flag = b; }
  void SetLevel(float f) { level = f; }
  void Pair(int, int) {}
  // Replaces the scene at once, destroying the widget that called it.
  void Leave() { game().ResetScene("Menu"); }
};

// A game component that hears pointer events as engine messages.
class PointerListener : public Component {
 public:
  std::vector<std::string> events;
  Vector2 lastPosition{-1, -1};
  void OnPointerClick(Vector2 p) {
    events.push_back("click");
    lastPosition = p;
  }
  void OnPointerDown() { events.push_back("down"); }
  void OnPointerUp() { events.push_back("up"); }
  void OnPointerEnter() { events.push_back("enter"); }
  void OnPointerExit() { events.push_back("exit"); }
  void OnBeginDrag() { events.push_back("begindrag"); }
  void OnDrag() { events.push_back("drag"); }
  void OnEndDrag() { events.push_back("enddrag"); }
};

class UiTest : public ::testing::Test {
 protected:
  void Load(const std::string& json, bool expectClean = true) {
    Scene& s = game.ResetScene("T");
    auto v = ParseJson(json);
    ASSERT_TRUE(v) << json;
    ASSERT_TRUE(game.content().LoadSceneValue(s, *v, "test"));
    if (expectClean) {
      ASSERT_EQ(game.content().TakeErrors(), std::vector<std::string>{});
    }
  }
  template <typename T>
  T* Get(const char* path) {
    GameObject* go = game.Find(path);
    EXPECT_TRUE(go) << path;
    return go ? go->GetComponent<T>() : nullptr;
  }
  Game game;
};

// "Canvas" spanning a 1280×720 screen at scale 1, for widgets placed by absolute boxes:
// each child sits with its bottom-left corner at (x, y) and the given size.
inline std::string Box(float x, float y, float w, float h) {
  return Str(
      R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)",
      x, ", ", y, R"(], "sizeDelta": [)", w, ", ", h, "]}");
}

}  // namespace engine::test
