/*
 * Hands out one scratch folder per target name and remembers it in a function-local static, whose
 * destructor deletes them at normal exit.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <system_error>

namespace fuzz {
namespace {
struct Folders {
  std::map<std::string, std::filesystem::path, std::less<>> made;
  ~Folders() {
    std::error_code ec;
    for (auto& [name, path] : made) std::filesystem::remove_all(path, ec);
  }
};
Folders& folders() {
  static Folders f;
  return f;
}
}  // namespace

std::filesystem::path Scratch(std::string_view target) {
  Folders& f = folders();
  if (auto it = f.made.find(target); it != f.made.end()) return it->second;
  std::string name = "tovak-fuzz-";
  name += target;
  name += "-" + std::to_string(::getpid());
  std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::error_code ec;
  // Process ids are reused, so an earlier run may have left this name behind. Failing to clear it
  // is ignored; failing to create it throws.
  std::filesystem::remove_all(p, ec);
  std::filesystem::create_directories(p);
  f.made.emplace(std::string(target), p);
  return p;
}

}  // namespace fuzz
