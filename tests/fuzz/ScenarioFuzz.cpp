// The scenario reader on any scenario document, against the shipped content: a bad step
// stops the scenario with its message, never the process. Scenarios that would run for
// long (over kMaxFrames frames in all) are passed over: their length is not what is tested.
#include <cmath>
#include <sstream>

#include "engine/content/Json.h"
#include "engine/scenario/ScenarioRunner.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr double kMaxFrames = 1200;

// Frames the scenario's steps ask for, at its dt (infinite when a count cannot be known).
double FramesAsked(const engine::Value& s) {
  if (!s.isMap()) return 0;
  double dt = 1.0 / 60.0;
  if (const engine::Value* d = s.find("dt"); d && d->isNumber() && d->asNumber() > 0) dt = d->asNumber();
  const engine::Value* steps = s.find("steps");
  if (!steps || !steps->isList()) return 0;
  double frames = 0;
  for (const engine::Value& step : steps->asList()) {
    if (!step.isMap()) continue;
    if (const engine::Value* f = step.find("frames"); f && f->isNumber()) frames += std::fabs(f->asNumber());
    if (const engine::Value* sec = step.find("seconds"); sec && sec->isNumber()) frames += std::fabs(sec->asNumber()) / dt + 1;
    if (step.find("click")) frames += 1;
    if (!std::isfinite(frames)) return INFINITY;
  }
  return frames;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  engine::JsonError error;
  std::optional<engine::Value> doc = engine::ParseJson(fuzz::Text(data, size), &error);
  if (!doc || FramesAsked(*doc) > kMaxFrames) return 0;
  std::ostringstream out;
  engine::ScenarioRunner runner(fuzz::ContentRoot(), out);
  runner.Run(*doc, "fuzz scenario");
  return 0;
}
