// The prefab loader on any prefab file, in a copy of the shipped content (so it may nest
// real prefabs): the template loads or is refused, and an instance of it runs a frame.
#include <filesystem>
#include <fstream>

#include "engine/content/ContentLibrary.h"
#include "engine/runtime/Game.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
const std::filesystem::path& Content() {
  static const std::filesystem::path root = [] {
    std::filesystem::path r = fuzz::Scratch("prefab") / "content";
    std::filesystem::copy(fuzz::ContentRoot(), r, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(r / "prefabs" / "Fuzz");
    return r;
  }();
  return root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  {
    std::ofstream out(Content() / "prefabs" / "Fuzz" / "Input.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::GameConfig config;
  config.contentRoot = Content();
  engine::Game game(config);
  if (engine::GameObject* tmpl = game.content().LoadPrefab("Fuzz/Input")) {
    game.Instantiate(*tmpl);
    game.Frame(1.0f / 60.0f);
  }
  game.content().TakeErrors();
  return 0;
}
