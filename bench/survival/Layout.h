#pragma once
// The survival level as data: a floor, walls and obstacles (boxes), the dynamic box
// positions and the agent spawn points, read from a JSON layout file.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace bench {

struct LayoutBox {
  engine::Vector3 center{0, 0, 0};
  engine::Vector3 size{1, 1, 1};
};

struct Layout {
  std::uint64_t seed = 1;
  LayoutBox floor;
  std::vector<LayoutBox> walls;
  std::vector<LayoutBox> obstacles;
  std::vector<engine::Vector3> dynamicBoxes;
  std::vector<engine::Vector3> agentSpawns;
};

// Parses and checks a layout document. False with *error set when it is not valid JSON,
// misses a part, or holds a non-finite number or a box without positive extents.
bool ParseLayout(const std::string& text, Layout& out, std::string* error);
bool LoadLayout(const std::filesystem::path& file, Layout& out, std::string* error);

}  // namespace bench
