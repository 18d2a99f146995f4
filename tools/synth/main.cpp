// tovak-synth: writes the game's sounds. Same build, same bytes: every random choice
// comes from a fixed seed.
//
//   tovak-synth [--out DIR] [--list] [NAME...]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Sounds.h"
#include "WavWriter.h"

// Returns 0 on success, 1 when a file can't be written and 2 for a bad argument or unknown name.
int main(int argc, char** argv) {
  std::filesystem::path out = "content/resources/Sounds";
  std::vector<std::string> only;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // With no directory after it, --out falls through to the unknown option branch.
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--list") list = true;
    else if (a == "--help" || a == "-h") {
      std::printf("usage: tovak-synth [--out DIR] [--list] [NAME...]\n");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "tovak-synth: unknown option %s\n", a.c_str());
      return 2;
    } else only.push_back(a);
  }
  const auto& sounds = synth::AllSounds();
  if (list) {
    for (const auto& s : sounds) std::printf("%-16s %s\n", s.name.c_str(), s.description.c_str());
    return 0;
  }
  // Names are all checked before anything is created, so a mistyped one leaves the disk untouched.
  for (const auto& name : only) {
    bool known = false;
    for (const auto& s : sounds) known |= s.name == name;
    if (!known) {
      std::fprintf(stderr, "tovak-synth: no sound named %s (see --list)\n", name.c_str());
      return 2;
    }
  }
  std::error_code ec;
  // An error here does not stop the run; if the directory is unusable, WriteWav16 fails and
  // reports the file.
  std::filesystem::create_directories(out, ec);
  std::uintmax_t total = 0;
  for (const auto& s : sounds) {
    // No names means every sound. Output follows the order of AllSounds, and a name given twice is
    // still written once.
    if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end()) continue;
    synth::Track t = s.make();
    std::string error;
    const auto file = out / (s.name + ".wav");
    if (!synth::WriteWav16(file, t.samples(), t.rate(), &error)) {
      std::fprintf(stderr, "tovak-synth: %s\n", error.c_str());
      // Stops at the first failure; files already written stay.
      return 1;
    }
    // Mirrors the size WriteWav16 produces: header plus two bytes per sample.
    total += 44 + t.size() * 2;
    std::printf("%s  %.2f s\n", file.string().c_str(), t.seconds());
  }
  std::printf("%.1f KiB written\n", static_cast<double>(total) / 1024.0);
  return 0;
}
