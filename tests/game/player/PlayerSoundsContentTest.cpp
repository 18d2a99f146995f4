// What the House player hears and feels of their own body: pain, jump and landing sounds
// of their own (not a footstep or another voice standing in), the camera's jump and landing
// nods taken from content rather than the camera's built-in fallback, and the prize box's
// opening sound present where the box looks for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Game.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"

namespace game {
namespace {

constexpr float kDt = 1.0f / 60.0f;

engine::GameConfig ContentConfig() {
  engine::GameConfig c;
  c.contentRoot = std::filesystem::path(TOVAK_SOURCE_DIR) / "content";
  c.seed = 1;
  return c;
}

template <typename T>
T* OnlyOne(const engine::Scene& scene) {
  T* found = nullptr;
  int count = 0;
  for (const auto& go : scene.objects())
    if (T* c = go->GetComponent<T>()) {
      found = c;
      ++count;
    }
  return count == 1 ? found : nullptr;
}

class HousePlayer : public ::testing::Test {
 protected:
  engine::Game g{ContentConfig()};
  void SetUp() override {
    ASSERT_TRUE(g.LoadSceneNow("House"));
    g.Frame(kDt);
  }
};

TEST_F(HousePlayer, VoiceJumpAndLandingAreSoundsOfTheirOwn) {
  auto* walker = OnlyOne<FPSRigidBodyWalker>(g.activeScene());
  auto* player = OnlyOne<FPSPlayer>(g.activeScene());
  ASSERT_NE(walker, nullptr);
  ASSERT_NE(player, nullptr);
  struct Named {
    const char* field;
    const engine::AudioClipRef& clip;
  };
  // Each of these says something the others do not: no two share a sound.
  const std::vector<Named> own = {
      {"FPSRigidBodyWalker.jumpfx", walker->jumpfx},   {"FPSRigidBodyWalker.landfx", walker->landfx},
      {"FPSPlayer.painLittle", player->painLittle},     {"FPSPlayer.painBig", player->painBig},
      {"FPSPlayer.painDrown", player->painDrown},       {"FPSPlayer.die", player->die},
  };
  // Sounds made for something else: the steps on each surface and the enemies' voices.
  std::set<std::string> borrowed;
  for (const auto* c : {&walker->landDirt, &walker->landWood, &walker->landMetal, &walker->landStone, &walker->landWater})
    if (*c) borrowed.insert((*c)->resourcePath());
  for (const char* other : {"Sounds/Pain", "Sounds/Zombie_Groan", "Sounds/Morvek_Roar"}) borrowed.insert(other);
  std::set<std::string> seen;
  for (const Named& n : own) {
    SCOPED_TRACE(n.field);
    ASSERT_TRUE(n.clip);
    const std::string& path = n.clip->resourcePath();
    EXPECT_GT(n.clip->samples(), 0);
    EXPECT_EQ(borrowed.count(path), 0u) << path << " is a sound made for something else";
    EXPECT_TRUE(seen.insert(path).second) << path << " already says something else";
  }
  ASSERT_TRUE(player->gasp);
  ASSERT_TRUE(walker->catchBreath);
  EXPECT_EQ(borrowed.count(player->gasp->resourcePath()), 0u);
  EXPECT_EQ(seen.count(player->gasp->resourcePath()), 0u) << "the gasp is not a pain cry";
}

TEST_F(HousePlayer, CameraNodsComeFromContent) {
  auto* camera = OnlyOne<CameraControl>(g.activeScene());
  ASSERT_NE(camera, nullptr);
  auto* anim = camera->gameObject()->GetComponent<engine::Animation>();
  ASSERT_NE(anim, nullptr);
  auto& clips = g.Require<engine::AnimationSystem>();
  for (const char* name : {"CameraJump", "CameraLand"}) {
    SCOPED_TRACE(name);
    std::string path = "Anim/Camera/";
    path += name;
    const auto shipped = clips.LoadClip(path);
    ASSERT_NE(shipped, nullptr) << path << " is not shipped";
    engine::AnimationState* state = anim->state(name);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(&state->clip(), shipped.get()) << "the camera plays its built-in stand-in";
  }
}

TEST(PrizeBoxSound, OpeningSoundIsShipped) {
  engine::Game g{ContentConfig()};
  std::string error;
  engine::AudioClipRef clip = engine::AudioClip::TryLoad("Sounds/boxopen", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_GT(clip->length(), 0.1f);
}

}  // namespace
}  // namespace game
