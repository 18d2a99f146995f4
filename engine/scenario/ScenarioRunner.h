#pragma once
// Runs scenario files: a scene, preference values and a list of steps (frames, inputs,
// calls, sets, host answers, expectations) driven through the real game loop, headless
// and deterministic. Prints one JSON line per expectation.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Value.h"

namespace engine {

class Game;

// How the `click` step reaches the UI module (which registers these; the runner does not
// depend on it).
struct ScenarioClickHooks {
  std::string (*clickUi)(Game&, std::string_view path) = nullptr;
  std::string (*clickGui)(Game&, std::string_view label) = nullptr;
  std::vector<std::string> (*takeMissed)(Game&) = nullptr;
};
void SetScenarioClickHooks(const ScenarioClickHooks& hooks);
ScenarioClickHooks& ClickHooks();

struct ScenarioOutcome {
  int expectations = 0;
  int failures = 0;
  bool malformed = false;  // a step could not be understood: the scenario stopped there
  bool ok() const { return failures == 0 && !malformed; }
};

class ScenarioRunner {
 public:
  ScenarioRunner(std::filesystem::path contentRoot, std::ostream& out);
  ScenarioOutcome RunFile(const std::filesystem::path& file);
  ScenarioOutcome Run(const Value& scenario, const std::string& source);

 private:
  std::filesystem::path contentRoot_;
  std::ostream& out_;
};

}  // namespace engine
