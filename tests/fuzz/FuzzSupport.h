#pragma once
// What the fuzz targets share: the input as text, quiet logs, the repository's content
// folder and a scratch folder of the process's own.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Log lines stay in the bounded history but are not echoed: a run logs millions of them.
inline void Quiet() { engine::Log::SetEcho(false); }

inline std::filesystem::path ContentRoot() { return TOVAK_FUZZ_CONTENT; }

// An empty folder under the temporary directory, named after the target and the process,
// made once and removed when the process ends.
std::filesystem::path Scratch(std::string_view target);

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
