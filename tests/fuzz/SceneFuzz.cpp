// The scene loader on any scene document, with the shipped content behind it (prefab
// instances, resources): it loads what it can, reports the rest, and the scene then runs
// a frame.
#include "engine/content/ContentLibrary.h"
#include "engine/content/Json.h"
#include "engine/runtime/Game.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  engine::JsonError error;
  std::optional<engine::Value> doc = engine::ParseJson(fuzz::Text(data, size), &error);
  if (!doc) return 0;
  engine::GameConfig config;
  config.contentRoot = fuzz::ContentRoot();
  engine::Game game(config);
  game.LoadSceneValueNow(*doc, "Fuzz", "fuzz scene");
  game.Frame(1.0f / 60.0f);
  game.content().TakeErrors();
  return 0;
}
