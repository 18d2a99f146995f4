#pragma once
// The host platform; the host names it by its member name.
#include <cstdint>

#include "engine/reflect/Reflect.h"

namespace game {

enum class Platform : std::int32_t { Android = 0, Ios = 1, WebGL = 2, Rpk = 3, Ohter = 4, Pc = 5, Null = 6 };

}  // namespace game

TOVAK_ENUM(game::Platform, {game::Platform::Android, "Android"}, {game::Platform::Ios, "Ios"},
           {game::Platform::WebGL, "WebGL"}, {game::Platform::Rpk, "Rpk"}, {game::Platform::Ohter, "Ohter"},
           {game::Platform::Pc, "Pc"}, {game::Platform::Null, "Null"});
