#pragma once
// Every sound the game ships, each a recipe from fixed seeds.
#include <string>
#include <vector>

#include "Track.h"

namespace synth {

inline constexpr int kRate = 22050;

struct SoundRecipe {
  std::string name;         // file name without .wav
  std::string description;
  Track (*make)();
};

const std::vector<SoundRecipe>& AllSounds();

}  // namespace synth
