#pragma once
// Writes mono 16-bit PCM WAVE files.
#include <filesystem>
#include <string>
#include <vector>

namespace synth {

// False (with *error) when the file cannot be written.
bool WriteWav16(const std::filesystem::path& file, const std::vector<double>& samples, int rate, std::string* error);

}  // namespace synth
