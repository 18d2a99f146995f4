#pragma once
// Lenient, bounded reading of the JSON records the host hands over: a missing field keeps its
// zero value, a field of the wrong type is logged and keeps its zero value, and every string
// and list is capped so a hostile payload cannot grow without bound.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Value.h"

namespace game::HostPayload {

inline constexpr std::size_t kMaxText = 4096;  // bytes of one string field
inline constexpr std::size_t kMaxItems = 16;   // entries of one list field

// Cuts `text` to at most `maxBytes` without splitting a UTF-8 sequence; true when it cut.
bool TruncateUtf8(std::string& text, std::size_t maxBytes);

// Each reads `key` of the map `from` (`where` names the record in log lines).
void ReadString(const engine::Value& from, std::string_view key, std::string& out, std::string_view where);
void ReadBool(const engine::Value& from, std::string_view key, bool& out, std::string_view where);
void ReadInt(const engine::Value& from, std::string_view key, int& out, std::string_view where);
void ReadStrings(const engine::Value& from, std::string_view key, std::vector<std::string>& out,
                 std::string_view where);

engine::Value Strings(const std::vector<std::string>& list);

}  // namespace game::HostPayload
